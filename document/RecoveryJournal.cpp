// The journal of a recovery copy's lean update: building it from frames, writing its records
// into the copy, and replaying one that a kill left behind.
#include "RecoveryJournal.h"

#include "Bitmap.h"
#include "DocumentErrors.h"
#include "PixelHelpers.h"
#include "TvmFormat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char JOURNAL_MAGIC[8] = {'T', 'V', 'M', 'J', 'R', 'N', 'L', '1'};
// magic, device, inode, copy length, record size, record count
constexpr std::size_t HEAD = 8 + 5 * 8;
constexpr std::size_t CHECKSUM = 8;
constexpr std::size_t DEVICE_AT = 8, INODE_AT = 16, LENGTH_AT = 24, RECORD_AT = 32, COUNT_AT = 40;

void (*g_pfnRecordWritten)() = nullptr;

void PutU64(std::uint8_t* at, std::uint64_t value) {
    std::memcpy(at, &value, sizeof value);
}

std::uint64_t GetU64(const std::uint8_t* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

std::uint64_t Checksum(const std::uint8_t* data, std::size_t size) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(data), size));
}

CFileResult Failure(int error, const std::string& what, const std::filesystem::path& copy) {
    return FileFailure(error, what + " " + copy.string() + ": " + std::strerror(error));
}

// The copy opened for writing in place: a regular file of the user's own, not a link.
int OpenCopy(const std::filesystem::path& copy, struct stat& info) {
    const int fd = ::open(copy.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

bool WriteAt(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Whether the journal is whole and names only frame records of the copy it was made for.
bool IsWholeJournalFor(const std::vector<std::uint8_t>& journal, const struct stat& copy) {
    if (journal.size() < HEAD + CHECKSUM ||
        std::memcmp(journal.data(), JOURNAL_MAGIC, sizeof JOURNAL_MAGIC) != 0)
        return false;
    const std::size_t body = journal.size() - CHECKSUM;
    if (GetU64(journal.data() + body) != Checksum(journal.data(), body))
        return false;
    const std::uint64_t record = GetU64(journal.data() + RECORD_AT);
    const std::uint64_t count = GetU64(journal.data() + COUNT_AT);
    const std::uint64_t length = GetU64(journal.data() + LENGTH_AT);
    if (record == 0 || (body - HEAD) % (8 + record) != 0 || (body - HEAD) / (8 + record) != count)
        return false;
    if (GetU64(journal.data() + DEVICE_AT) != static_cast<std::uint64_t>(copy.st_dev) ||
        GetU64(journal.data() + INODE_AT) != static_cast<std::uint64_t>(copy.st_ino) ||
        length != static_cast<std::uint64_t>(copy.st_size))
        return false;
    for (std::size_t at = HEAD; at < body; at += 8 + record) {
        const std::uint64_t offset = GetU64(journal.data() + at);
        if (offset > length || length - offset < record)
            return false;
    }
    return true;
}

// Every record at its offset, then the copy synced.
bool WriteRecords(int fd, const std::vector<std::uint8_t>& journal) {
    const std::uint64_t record = GetU64(journal.data() + RECORD_AT);
    const std::size_t body = journal.size() - CHECKSUM;
    for (std::size_t at = HEAD; at < body; at += 8 + record)
        if (!WriteAt(fd, journal.data() + at + 8, record, GetU64(journal.data() + at)))
            return false;
        else if (g_pfnRecordWritten)
            g_pfnRecordWritten();
    return ::fdatasync(fd) == 0;
}

} // namespace

CTvmLayout CTvmLayout::Of(int width, int height, std::size_t frames, std::size_t memory) {
    CTvmLayout layout;
    const std::uint64_t size = FrameByteSize(width, height);
    // The counted magic (one length byte), then frames, width, height, default time, memory.
    layout.nHeader = 1 + std::char_traits<char>::length(TVM_MAGIC[3]) + 5 * 2;
    layout.nFrameRecord = 2 + 4 + size;
    layout.nMemoryRecord = 4 + size;
    layout.nFrames = frames;
    layout.nMemory = memory;
    return layout;
}

CRecoveryJournal::CRecoveryJournal(const CTvmLayout& layout) : m_layout(layout) {
    m_bytes.resize(HEAD, 0);
    std::memcpy(m_bytes.data(), JOURNAL_MAGIC, sizeof JOURNAL_MAGIC);
    PutU64(m_bytes.data() + LENGTH_AT, layout.FileLength());
    PutU64(m_bytes.data() + RECORD_AT, layout.nFrameRecord);
}

void CRecoveryJournal::AddFrame(std::size_t index, const CBitmap& picture, int time) {
    const std::size_t record = static_cast<std::size_t>(m_layout.nFrameRecord);
    const std::size_t at = m_bytes.size();
    // Zeros where the picture is shorter than the record, as Serialize leaves them.
    m_bytes.resize(at + 8 + record, 0);
    std::uint8_t* out = m_bytes.data() + at;
    PutU64(out, m_layout.FrameOffset(index));
    const auto word = static_cast<std::uint16_t>(time);
    const auto size = static_cast<std::uint32_t>(record - 6);
    out[8] = static_cast<std::uint8_t>(word);
    out[9] = static_cast<std::uint8_t>(word >> 8);
    for (int i = 0; i < 4; ++i)
        out[10 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    picture.GetBitmapBits(record - 6, out + 14);
    PutU64(m_bytes.data() + COUNT_AT, ++m_nRecords);
}

void CRecoveryJournal::Seal(std::uint64_t device, std::uint64_t inode) {
    // Sealing again (a retry) replaces the old checksum.
    const std::size_t body = HEAD + m_nRecords * (8 + m_layout.nFrameRecord);
    m_bytes.resize(body);
    PutU64(m_bytes.data() + DEVICE_AT, device);
    PutU64(m_bytes.data() + INODE_AT, inode);
    const std::uint64_t sum = Checksum(m_bytes.data(), body);
    m_bytes.resize(body + CHECKSUM);
    PutU64(m_bytes.data() + body, sum);
}

void SetRecordWrittenHook(void (*hook)()) {
    g_pfnRecordWritten = hook;
}

CFileResult WriteJournalRecords(const std::vector<std::uint8_t>& journal,
                                const std::filesystem::path& copy) {
    struct stat info {};
    const int fd = OpenCopy(copy, info);
    if (fd < 0)
        return Failure(errno, "Cannot update the recovery copy", copy);
    // The journal was sealed for one file; a copy replaced since is left alone.
    if (!IsWholeJournalFor(journal, info)) {
        ::close(fd);
        return Failure(ESTALE, "Cannot update the recovery copy", copy);
    }
    const bool ok = WriteRecords(fd, journal);
    const int error = errno;
    if (::close(fd) != 0 || !ok)
        return Failure(ok ? errno : error, "Cannot update the recovery copy", copy);
    return {};
}

EJournalReplay ReplayJournal(const std::filesystem::path& journal,
                             const std::filesystem::path& copy) {
    const int in = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0)
        return errno == ENOENT ? EJournalReplay::None : EJournalReplay::Torn;
    struct stat info {};
    std::vector<std::uint8_t> bytes;
    bool readable = ::fstat(in, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
    if (readable) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(in, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
    }
    ::close(in);
    EJournalReplay outcome = EJournalReplay::Torn;
    if (readable) {
        struct stat copyInfo {};
        const int fd = OpenCopy(copy, copyInfo);
        if (fd >= 0 && IsWholeJournalFor(bytes, copyInfo))
            outcome = WriteRecords(fd, bytes) ? EJournalReplay::Replayed : EJournalReplay::Failed;
        if (fd >= 0)
            ::close(fd);
    }
    // A whole journal that could not be written in is kept for a later try.
    if (outcome == EJournalReplay::Failed)
        return outcome;
    ::unlink(journal.c_str());
    return outcome;
}
