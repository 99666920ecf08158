// The safe file writer: target checks, temporary file, checked writes, sync, atomic rename,
// folder sync.
#include "SafeFileWriter.h"

#include "TemporaryFiles.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BUFFER_SIZE = 64 * 1024;
// Tries at a free temporary name before giving up; a clash is already unlikely once.
constexpr int NAME_TRIES = 100;
// Keeps ".<name>.XXXXXX.tmp" within the 255 bytes a file name may have.
constexpr std::size_t MAX_NAME_PART = 200;
// Links followed before a chain counts as a loop, as the kernel counts them.
constexpr int MAX_LINKS = 40;

std::string DescribeError(int error) {
    return std::generic_category().message(error);
}

std::string Quote(const fs::path& path) {
    // Appended rather than concatenated: g++ 12 at -O3 warns falsely on "x" + string.
    std::string quoted(1, '"');
    quoted.append(path.native()).push_back('"');
    return quoted;
}

std::string MakeRandomSuffix() {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 rng(std::random_device{}() ^
                                     (static_cast<std::uint64_t>(::getpid()) << 32));
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = LETTERS[rng() % (sizeof LETTERS - 1)];
    return suffix;
}

int OpenFile(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

// The file the target names, its links followed one at a time: a link to a file that does
// not exist yet gives that file's name. 0, or the errno that stopped the walk (ELOOP for a
// loop).
int ResolveLinks(const fs::path& target, fs::path& resolved) {
    resolved = target;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(resolved.c_str(), &info) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode))
            return 0;
        if (hops == MAX_LINKS)
            return ELOOP;
        std::error_code ec;
        const fs::path next = fs::read_symlink(resolved, ec);
        if (ec)
            return ec.value();
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
}

} // namespace

const CFileSystemCalls& GetSystemFileCalls() {
    static const CFileSystemCalls calls = {OpenFile, ::write,  ::fsync, ::close,
                                           ::rename, ::unlink, ::linkat};
    return calls;
}

CSafeFileWriter::CSafeFileWriter(const fs::path& target, const CFileSystemCalls& calls,
                                 ESafeWriteMode mode)
    : m_calls(calls), m_target(target), m_buffer(BUFFER_SIZE) {
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        Fail(EISDIR, "Cannot save to " + Quote(target));
        return;
    }
    if (mode == SAFE_WRITE_PRIVATE) {
        // The name itself is replaced by the rename, whatever it is now; only a folder
        // there stops it.
        m_destination = target;
        m_folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        struct stat existing {};
        if (::lstat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
            Fail(EISDIR, "Cannot save to " + Quote(target));
            return;
        }
        CreateTemporary(m_folder, 0600);
        return;
    }
    if (const int error = ResolveLinks(target, m_destination)) {
        Fail(error, "Cannot save to " + Quote(target));
        return;
    }
    m_folder = m_destination.parent_path();
    if (m_folder.empty())
        m_folder = ".";

    struct stat existing {};
    const bool bReplacing = ::stat(m_destination.c_str(), &existing) == 0;
    if (!bReplacing && errno != ENOENT) {
        const int error = errno;
        Fail(error, "Cannot save to " + Quote(target));
        return;
    }
    if (bReplacing && !CheckTarget(existing))
        return;
    if (!CreateTemporary(m_folder, 0666))
        return;
    if (!bReplacing)
        return;
    // A replaced file keeps its owner, group and permissions, so saving never hands a file
    // to someone else or opens up a private one. Only root may give a file away; others
    // keep at least a group they belong to. A file system without Unix modes refuses all
    // of it; the content matters more there.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        if (::fchown(m_fd, existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(m_fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    (void)::fchmod(m_fd, existing.st_mode & 07777);
}

// What is already there must be a regular file the user could write in place.
bool CSafeFileWriter::CheckTarget(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        Fail(EISDIR, "Cannot save to " + Quote(m_target));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        m_result.m_nError = EINVAL;
        m_result.m_strMessage = "Cannot save to " + Quote(m_target) +
                                ": it is a FIFO, a device or a socket, not a regular file";
        return false;
    }
    if (::faccessat(AT_FDCWD, m_destination.c_str(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM)) {
        m_result.m_nError = EACCES;
        m_result.m_strMessage = "Access to " + m_target.string() + " was denied.";
        return false;
    }
    return true;
}

bool CSafeFileWriter::CreateTemporary(const fs::path& folder, mode_t mode) {
    int fd = m_calls.m_pfnOpen(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        m_fd = fd;
        return true;
    }
    // File systems (and kernels) without unnamed files answer with one of these.
    const int error = errno;
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
        Fail(error, "Cannot create a file in " + Quote(folder));
        return false;
    }
    const std::string stem = m_destination.filename().string().substr(0, MAX_NAME_PART);
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        const fs::path candidate = folder / ("." + stem + "." + MakeRandomSuffix() + ".tmp");
        // Registered before it exists, so no moment is left in which a signal would miss it.
        const int slot = RegisterTemporaryFile(candidate.c_str());
        fd = m_calls.m_pfnOpen(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = candidate;
            m_nSignalSlot = slot;
            return true;
        }
        const int error = errno;
        ForgetTemporaryFile(slot);
        if (error != EEXIST && error != EINTR) {
            Fail(error, "Cannot create a file in " + Quote(folder));
            return false;
        }
    }
    Fail(EEXIST, "Cannot create a file in " + Quote(folder));
    return false;
}

// The unnamed file gets a hidden name of its own first: it cannot be linked over the target
// directly, and the rename that follows is what replaces the target in one step.
bool CSafeFileWriter::NameTemporary() {
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    const std::string stem = m_destination.filename().string().substr(0, MAX_NAME_PART);
    int error = EEXIST;
    for (int attempt = 0; attempt < NAME_TRIES && error == EEXIST; ++attempt) {
        const fs::path candidate = m_folder / ("." + stem + "." + MakeRandomSuffix() + ".tmp");
        const int slot = RegisterTemporaryFile(candidate.c_str());
        int status = m_calls.m_pfnLinkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(),
                                         AT_SYMLINK_FOLLOW);
        // Without /proc the descriptor itself can be linked, where the system allows it.
        if (status != 0 && errno == ENOENT)
            status = m_calls.m_pfnLinkat(m_fd, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH);
        if (status == 0) {
            m_temporary = candidate;
            m_nSignalSlot = slot;
            return true;
        }
        error = errno;
        ForgetTemporaryFile(slot);
    }
    Fail(error, "Cannot write " + Quote(m_target));
    return false;
}

CSafeFileWriter::~CSafeFileWriter() {
    if (!m_bFinished)
        RemoveTemporary();
}

bool CSafeFileWriter::Write(const void* data, std::size_t size) {
    if (m_bFinished || !m_result.IsOk())
        return false;
    if (size == 0)
        return true;
    if (size > m_buffer.size() - m_nBuffered) {
        if (!FlushBuffer())
            return false;
        if (size >= m_buffer.size())
            return WriteAll(data, size);
    }
    std::memcpy(m_buffer.data() + m_nBuffered, data, size);
    m_nBuffered += size;
    return true;
}

CFileResult CSafeFileWriter::Commit() {
    if (m_bFinished)
        return m_result;
    m_bFinished = true;
    if (!m_result.IsOk() || !FlushBuffer())
        return m_result;

    int status;
    do
        status = m_calls.m_pfnFsync(m_fd);
    while (status != 0 && errno == EINTR);
    if (status != 0) {
        const int error = errno;
        Fail(error, "Cannot write " + Quote(m_target) + " to disk");
        return m_result;
    }
    if (!CloseAndRename())
        return m_result;

    // The rename is only durable once the folder is synced. Some file systems cannot sync
    // a folder at all (EINVAL); there is nothing more to do on those.
    const int folderFd = m_calls.m_pfnOpen(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    int error = 0;
    if (folderFd < 0) {
        error = errno;
    } else {
        do
            status = m_calls.m_pfnFsync(folderFd);
        while (status != 0 && errno == EINTR);
        if (status != 0 && errno != EINVAL && errno != EOPNOTSUPP)
            error = errno;
        m_calls.m_pfnClose(folderFd);
    }
    if (error) {
        m_result.m_nError = error;
        m_result.m_strMessage =
            Quote(m_target) +
            " was saved, but its folder could not be synced to disk: " + DescribeError(error);
        m_result.m_bTargetReplaced = true;
    }
    return m_result;
}

bool CSafeFileWriter::Seal() {
    if (m_bFinished || !m_result.IsOk() || !FlushBuffer())
        return false;
    // A batch keeps many sealed files at once: their buffers are no longer needed.
    std::vector<unsigned char>().swap(m_buffer);
    return true;
}

CFileResult CSafeFileWriter::Install() {
    if (m_bFinished)
        return m_result;
    m_bFinished = true;
    if (m_result.IsOk())
        CloseAndRename();
    return m_result;
}

// The synced temporary file closed and renamed over the target; false once anything failed.
bool CSafeFileWriter::CloseAndRename() {
    if (m_temporary.empty() && !NameTemporary())
        return false;
    // Some file systems report a failed write only when the file is closed. EINTR from
    // close still closes the descriptor on Linux, and the data is already synced.
    const int status = m_calls.m_pfnClose(m_fd);
    const int closeError = errno;
    m_fd = -1;
    if (status != 0 && closeError != EINTR) {
        Fail(closeError, "Cannot write " + Quote(m_target));
        return false;
    }
    if (m_calls.m_pfnRename(m_temporary.c_str(), m_destination.c_str()) != 0) {
        const int error = errno;
        Fail(error, "Cannot replace " + Quote(m_target));
        return false;
    }
    ForgetTemporaryFile(m_nSignalSlot);
    m_nSignalSlot = -1;
    m_temporary.clear();
    return true;
}

void CSafeFileWriter::Discard() {
    if (m_bFinished)
        return;
    m_bFinished = true;
    RemoveTemporary();
    // A later Commit must not look like a save that happened.
    if (m_result.IsOk()) {
        m_result.m_nError = ECANCELED;
        m_result.m_strMessage = "The save of " + Quote(m_target) + " was cancelled";
    }
}

bool CSafeFileWriter::FlushBuffer() {
    const std::size_t size = m_nBuffered;
    m_nBuffered = 0;
    return WriteAll(m_buffer.data(), size);
}

bool CSafeFileWriter::WriteAll(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = m_calls.m_pfnWrite(m_fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A regular file writes nothing only when something is wrong; do not spin.
            const int error = written < 0 ? errno : EIO;
            Fail(error, "Cannot write " + Quote(m_target));
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void CSafeFileWriter::Fail(int error, const std::string& what) {
    if (m_result.IsOk()) {
        m_result.m_nError = error ? error : EIO;
        m_result.m_strMessage = what + ": " + DescribeError(m_result.m_nError);
    }
    RemoveTemporary();
}

void CSafeFileWriter::RemoveTemporary() {
    if (m_fd >= 0) {
        m_calls.m_pfnClose(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        m_calls.m_pfnUnlink(m_temporary.c_str());
        m_temporary.clear();
    }
    ForgetTemporaryFile(m_nSignalSlot);
    m_nSignalSlot = -1;
}

CFileResult WriteFileSafely(const fs::path& target, const void* data, std::size_t size,
                            const CFileSystemCalls& calls, ESafeWriteMode mode) {
    CSafeFileWriter writer(target, calls, mode);
    writer.Write(data, size);
    return writer.Commit();
}
