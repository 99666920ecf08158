// Fuzzes replaying a recovery journal found beside a copy at start, whose bytes a kill may have
// cut anywhere. The first byte picks how the rest is taken: odd, as a journal's head and
// entries that the harness binds to its scratch copy (device, inode, checksum), so the
// entries themselves are reached; even, as a whole journal file as it is. Beyond not crashing:
// a journal that is not replayed leaves the copy byte for byte as it was, one that is leaves
// it as long as the journal says, and either way the journal is gone.
#include "RecoveryJournal.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where the copy's length before the update sits in a journal's head.
constexpr std::size_t OLD_LENGTH_AT = 24;
constexpr std::size_t NEW_LENGTH_AT = 32;
constexpr std::uint64_t LARGEST_COPY = 1 << 20;

// Memory-backed where there is one (every run syncs the copy), removed at exit.
struct CScratchFolder {
    fs::path m_path;
    CScratchFolder() {
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        m_path = base / ("tavimoro-journal-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(m_path);
    }
    ~CScratchFolder() {
        std::error_code error;
        fs::remove_all(m_path, error);
    }
};

std::uint64_t GetU64(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint64_t value = 0;
    if (bytes.size() >= at + sizeof value)
        std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CScratchFolder scratch;
    const fs::path& folder = scratch.m_path;
    if (size == 0)
        return 0;
    const bool bind = (data[0] & 1) != 0;
    std::vector<std::uint8_t> journal(data + 1, data + size);

    // A copy as long as the journal expects (within reason), of bytes no entry is likely to
    // repeat.
    std::uint64_t length = GetU64(journal, OLD_LENGTH_AT);
    if (length > LARGEST_COPY)
        length = 4096;
    std::vector<std::uint8_t> before(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < before.size(); ++i)
        before[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const fs::path copy = folder / "copy.tvm";
    const fs::path journalPath = folder / "copy.journal";
    {
        std::ofstream out(copy, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(before.data()),
                  static_cast<std::streamsize>(before.size()));
    }
    if (bind) {
        struct stat info {};
        if (::stat(copy.c_str(), &info) != 0)
            std::abort();
        SealJournalBytes(journal, static_cast<std::uint64_t>(info.st_dev),
                         static_cast<std::uint64_t>(info.st_ino));
    }
    {
        std::ofstream out(journalPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(journal.data()),
                  static_cast<std::streamsize>(journal.size()));
    }

    const EJournalReplay outcome = ReplayJournal(journalPath, copy);
    const std::vector<std::uint8_t> after = ReadAll(copy);
    switch (outcome) {
    case EJournalReplay::Replayed:
        if (after.size() != GetU64(journal, NEW_LENGTH_AT))
            std::abort();
        break;
    case EJournalReplay::Torn:
    case EJournalReplay::None:
        if (after != before)
            std::abort();
        break;
    case EJournalReplay::Failed:
        break; // the file system refused; the journal stays for a later try
    }
    if (outcome != EJournalReplay::Failed && fs::exists(journalPath))
        std::abort();
    fs::remove(journalPath);
    return 0;
}
