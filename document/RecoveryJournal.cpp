// The journal of a recovery copy's lean update: building it, writing its entries into the
// copy, and replaying one that a kill left behind.
#include "RecoveryJournal.h"

#include "Bitmap.h"
#include "DocumentErrors.h"
#include "PixelHelpers.h"
#include "PositionedIo.h"
#include "RecoveryHash.h"
#include "TvmFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// IsWholeJournalFor compares the first eight bytes against these, and a file that does not start
// with them is treated as torn.
constexpr char JOURNAL_MAGIC[8] = {'T', 'V', 'M', 'J', 'R', 'N', 'L', '2'};
// magic, device, inode, copy length before, after, entry count
constexpr std::size_t HEAD = 8 + 5 * 8;
// The checksum is one trailing u64 after the head and the entries, so a sealed journal is at least
// HEAD + CHECKSUM = 56 bytes.
constexpr std::size_t CHECKSUM = 8;
// These are the byte offsets of the head's u64 fields; the first entry starts at HEAD, 48.
constexpr std::size_t DEVICE_AT = 8, INODE_AT = 16, OLD_AT = 24, NEW_AT = 32, COUNT_AT = 40;
// Each entry: offset, length, the bytes.
constexpr std::size_t ENTRY_HEAD = 16;

// Stays null unless SetRecordWrittenHook sets it; it is called after each entry WriteRecords
// writes and from NoteRecordWritten.
void (*g_pfnRecordWritten)() = nullptr;

// Values are stored in host byte order through memcpy, so at need not be aligned.
void PutU64(std::uint8_t* at, std::uint64_t value) {
    std::memcpy(at, &value, sizeof value);
}

std::uint64_t GetU64(const std::uint8_t* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The value std::hash gives is the standard library's own, so a journal sealed under one library
// may fail this check under another and be dropped as torn.
std::uint64_t Checksum(const std::uint8_t* data, std::size_t size) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(data), size));
}

// Joins what, the copy's path and the errno text into one message.
CFileResult Failure(int error, const std::string& what, const std::filesystem::path& copy) {
    return FileFailure(error, what + " " + copy.string() + ": " + std::strerror(error));
}

// The copy opened for writing in place: a regular file of the user's own, not a link.
int OpenCopy(const std::filesystem::path& copy, struct stat& info) {
    // O_NOFOLLOW makes open fail when the copy's last component is a symlink, so nothing is
    // written through a link.
    const int fd = ::open(copy.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        // A failed fstat, a wrong type or a wrong owner all report EPERM, replacing whatever errno
        // fstat set.
        errno = EPERM;
        return -1;
    }
    return fd;
}

// The length is the copy's size now; IsWholeJournalFor accepts it if it equals either length the
// journal names.
CJournalTarget TargetOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size)};
}

// A whole journal's new length and entries: the length first, so that the copy is as long
// as it ends before anything is written past its old end; shortened last, after the entries
// that move what lay beyond the new end.
bool WriteRecords(int fd, const std::vector<std::uint8_t>& journal, std::uint64_t length) {
    // If a 1000-byte copy goes to 1200 bytes, it is extended first so entries at 1000..1199 land
    // inside it; a copy going to 800 bytes is cut only after the loop.
    const std::uint64_t target = GetU64(journal.data() + NEW_AT);
    if (length < target && ::ftruncate(fd, static_cast<off_t>(target)) != 0)
        return false;
    // The walk stops before the trailing checksum and does not check the entries again, so
    // IsWholeJournalFor must pass first.
    const std::size_t body = journal.size() - CHECKSUM;
    for (std::size_t at = HEAD; at < body;) {
        const std::uint64_t offset = GetU64(journal.data() + at);
        const auto size = static_cast<std::size_t>(GetU64(journal.data() + at + 8));
        if (!WriteFileAt(fd, journal.data() + at + ENTRY_HEAD, size, offset))
            return false;
        if (g_pfnRecordWritten)
            g_pfnRecordWritten();
        at += ENTRY_HEAD + size;
    }
    if (length > target && ::ftruncate(fd, static_cast<off_t>(target)) != 0)
        return false;
    // The sync makes the entries and the length durable before a caller removes the journal; false
    // here keeps the journal.
    return ::fdatasync(fd) == 0;
}

} // namespace

bool IsWholeJournalFor(const std::vector<std::uint8_t>& journal, const CJournalTarget& copy) {
    if (journal.size() < HEAD + CHECKSUM ||
        std::memcmp(journal.data(), JOURNAL_MAGIC, sizeof JOURNAL_MAGIC) != 0)
        return false;
    const std::size_t body = journal.size() - CHECKSUM;
    // The checksum is checked before the head fields are believed, so a torn or altered head fails
    // here.
    if (GetU64(journal.data() + body) != Checksum(journal.data(), body))
        return false;
    const std::uint64_t before = GetU64(journal.data() + OLD_AT);
    const std::uint64_t after = GetU64(journal.data() + NEW_AT);
    // A kill may have come after the length was set: either length is the copy's.
    if (GetU64(journal.data() + DEVICE_AT) != copy.nDevice ||
        GetU64(journal.data() + INODE_AT) != copy.nInode ||
        (copy.nLength != before && copy.nLength != after))
        return false;
    std::uint64_t count = 0, written = 0;
    std::size_t at = HEAD;
    while (at < body) {
        if (body - at < ENTRY_HEAD)
            return false;
        const std::uint64_t offset = GetU64(journal.data() + at);
        const std::uint64_t size = GetU64(journal.data() + at + 8);
        // The checks use subtraction, so offset + size cannot overflow. With after=100, offset=90
        // and size=20, the entry fails because 100-90 < 20.
        if (size > body - at - ENTRY_HEAD || offset > after || after - offset < size)
            return false;
        at += ENTRY_HEAD + static_cast<std::size_t>(size);
        written += size;
        ++count;
    }
    // What the copy grows by is all written: a longer copy never ends in zeros of nothing.
    return count == GetU64(journal.data() + COUNT_AT) &&
           (after <= before || after - before <= written);
}

CTvmLayout CTvmLayout::Of(int width, int height, std::size_t frames, std::size_t memory) {
    CTvmLayout layout;
    const std::uint64_t size = FrameByteSize(width, height);
    // The counted magic (one length byte), then frames, width, height, default time, memory.
    layout.nHeader = 1 + std::char_traits<char>::length(TVM_MAGIC[3]) + 5 * 2;
    // A frame record is a 2-byte time word, a 4-byte length, then the picture; memory records lack
    // the time word, which PictureSize relies on.
    layout.nFrameRecord = 2 + 4 + size;
    layout.nMemoryRecord = 4 + size;
    layout.nFrames = frames;
    layout.nMemory = memory;
    return layout;
}

CRecoveryJournal::CRecoveryJournal(std::uint64_t oldLength, std::uint64_t newLength)
    : m_nOldLength(oldLength), m_nNewLength(newLength) {
    // The head starts zeroed: the count rises in AddEntry, and device and inode are set in
    // SealJournalBytes.
    m_bytes.resize(HEAD, 0);
    std::memcpy(m_bytes.data(), JOURNAL_MAGIC, sizeof JOURNAL_MAGIC);
    PutU64(m_bytes.data() + OLD_AT, oldLength);
    PutU64(m_bytes.data() + NEW_AT, newLength);
}

// Appends a zero-filled entry and returns where its bytes go; the pointer is valid only until
// m_bytes grows again, so callers fill it at once.
std::uint8_t* CRecoveryJournal::AddEntry(std::uint64_t offset, std::size_t size) {
    const std::size_t at = m_bytes.size();
    m_bytes.resize(at + ENTRY_HEAD + size, 0);
    PutU64(m_bytes.data() + at, offset);
    PutU64(m_bytes.data() + at + 8, size);
    PutU64(m_bytes.data() + COUNT_AT, ++m_nRecords);
    return m_bytes.data() + at + ENTRY_HEAD;
}

void CRecoveryJournal::AddBytes(std::uint64_t offset, const void* bytes, std::size_t size) {
    std::memcpy(AddEntry(offset, size), bytes, size);
}

void CRecoveryJournal::AddPicture(std::uint64_t offset, const CBitmap& picture, std::size_t size) {
    picture.GetBitmapBits(size, AddEntry(offset, size));
}

void CRecoveryJournal::AddFromCopy(std::uint64_t offset, std::uint64_t from, std::size_t size,
                                   std::size_t hashedSize, std::uint64_t hash) {
    AddEntry(offset, size);
    // A position, not a pointer, is kept because later entries may reallocate m_bytes;
    // m_bytes.size() - size is the start of the entry's bytes just added.
    m_fromCopy.push_back({m_bytes.size() - size, from, size, std::min(hashedSize, size), hash});
}

bool CRecoveryJournal::ReadFromCopy(int fd) {
    for (const CFromCopy& part : m_fromCopy) {
        std::uint8_t* at = m_bytes.data() + part.nAt;
        // A read or hash mismatch returns false at once, leaving m_fromCopy as it was.
        if (!ReadFileAt(fd, at, part.nSize, part.nFrom) ||
            HashRecoveryPicture(at, part.nHashed) != part.nHash)
            return false;
    }
    // Cleared so that a second call reads nothing again.
    m_fromCopy.clear();
    return true;
}

void CRecoveryJournal::Seal(std::uint64_t device, std::uint64_t inode) {
    // Sealing again (a retry) replaces the old checksum.
    std::size_t body = HEAD;
    // Walks m_nRecords entries from HEAD to where they end; the resize then cuts off any checksum
    // an earlier Seal appended.
    for (std::size_t i = 0; i < m_nRecords; ++i)
        body += ENTRY_HEAD + static_cast<std::size_t>(GetU64(m_bytes.data() + body + 8));
    m_bytes.resize(body);
    SealJournalBytes(m_bytes, device, inode);
}

void SealJournalBytes(std::vector<std::uint8_t>& body, std::uint64_t device, std::uint64_t inode) {
    if (body.size() < HEAD)
        return;
    // The binding is written before the sum is taken, so the checksum covers device and inode too.
    PutU64(body.data() + DEVICE_AT, device);
    PutU64(body.data() + INODE_AT, inode);
    const std::size_t size = body.size();
    const std::uint64_t sum = Checksum(body.data(), size);
    body.resize(size + CHECKSUM);
    PutU64(body.data() + size, sum);
}

void SetRecordWrittenHook(void (*hook)()) {
    g_pfnRecordWritten = hook;
}

void NoteRecordWritten() {
    if (g_pfnRecordWritten)
        g_pfnRecordWritten();
}

CFileResult WriteJournalRecords(const std::vector<std::uint8_t>& journal,
                                const std::filesystem::path& copy) {
    struct stat info {};
    const int fd = OpenCopy(copy, info);
    if (fd < 0)
        return Failure(errno, "Cannot update the recovery copy", copy);
    // The journal was sealed for one file; a copy replaced since is left alone.
    if (!IsWholeJournalFor(journal, TargetOf(info))) {
        ::close(fd);
        return Failure(ESTALE, "Cannot update the recovery copy", copy);
    }
    const bool ok = WriteRecords(fd, journal, static_cast<std::uint64_t>(info.st_size));
    // errno is saved before close can change it: a failed write reports the saved error, a failed
    // close reports its own.
    const int error = errno;
    if (::close(fd) != 0 || !ok)
        return Failure(ok ? errno : error, "Cannot update the recovery copy", copy);
    return {};
}

EJournalReplay ReplayJournal(const std::filesystem::path& journal,
                             const std::filesystem::path& copy) {
    // O_NONBLOCK keeps open from blocking on a FIFO, which the S_ISREG check then rejects.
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
        // A short read leaves the bytes shorter, so the checksum fails and the journal counts as
        // torn.
        bytes.resize(done);
    }
    ::close(in);
    EJournalReplay outcome = EJournalReplay::Torn;
    if (readable) {
        struct stat copyInfo {};
        const int fd = OpenCopy(copy, copyInfo);
        // A copy that cannot be opened or is not the journal's target leaves the outcome Torn, so
        // the journal is unlinked below.
        if (fd >= 0 && IsWholeJournalFor(bytes, TargetOf(copyInfo)))
            outcome = WriteRecords(fd, bytes, static_cast<std::uint64_t>(copyInfo.st_size))
                          ? EJournalReplay::Replayed
                          : EJournalReplay::Failed;
        if (fd >= 0)
            ::close(fd);
    }
    // A whole journal that could not be written in is kept for a later try.
    if (outcome == EJournalReplay::Failed)
        return outcome;
    ::unlink(journal.c_str());
    return outcome;
}
