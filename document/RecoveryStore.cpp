#include "RecoveryStore.h"

#include "DocumentErrors.h"
#include "SoundSidecar.h"
#include "TavimoroDoc.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A regular file of the user's own in the folder, opened without following a link; -1 for
// anything else.
int OpenOwnFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The file's content, or empty when it cannot be read or is not the user's own; small files
// only.
std::string ReadSmallFile(const fs::path& path) {
    const int fd = OpenOwnFile(path);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Empty when the folder is the user's alone; else why it is not, in words.
std::string CheckPrivateFolder(const fs::path& folder) {
    struct stat info {};
    // A link the user made to a folder elsewhere is the user's choice; one made by anyone
    // else is not.
    if (::lstat(folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && info.st_uid != ::geteuid())
        return "The folder for recovery copies, " + folder.string() +
               ", is a link made by another user.";
    if (::stat(folder.c_str(), &info) != 0)
        return "Cannot use the folder for recovery copies, " + folder.string() + ": " +
               std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return "Cannot use the folder for recovery copies, " + folder.string() +
               ": it is not a folder.";
    if (info.st_uid != ::geteuid())
        return "The folder for recovery copies, " + folder.string() + ", belongs to another user.";
    if ((info.st_mode & 077) != 0)
        return "The folder for recovery copies, " + folder.string() + ", is open to other users (" +
               ModeText(info.st_mode) +
               "); unsaved work is copied there only once it is yours "
               "alone (chmod 700 " +
               folder.string() + ").";
    return {};
}

// The lock of the instance id, taken without waiting; -1 when its instance still runs (or
// the file is gone).
int TryLock(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The copy as the last tick left it (a journal an update left half-way is finished first),
// opened for reading when it is a file of the user's own of length bytes; -1 otherwise, when
// info is what fstat saw.
int OpenLastCopy(const fs::path& copy, const fs::path& journal, std::uint64_t length,
                 struct stat& info) {
    ReplayJournal(journal, copy);
    const int fd = OpenOwnFile(copy);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) != length) {
        ::close(fd);
        return -1;
    }
    return fd;
}

CFileResult StaleCopy(const fs::path& copy) {
    return FileFailure(ESTALE,
                       "The recovery copy " + copy.string() + " is not the one last written.");
}

} // namespace

fs::path CRecoveryStore::GetDefaultFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return fs::path(state) / "tavimoro";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return fs::path(home) / ".local" / "state" / "tavimoro";
    return {};
}

CRecoveryStore::CRecoveryStore(fs::path folder) : m_folder(std::move(folder)) {}

CRecoveryStore::~CRecoveryStore() {
    for (const auto& [id, fd] : m_orphanLocks)
        ::close(fd);
    if (m_nLock >= 0)
        ::close(m_nLock);
}

fs::path CRecoveryStore::FileOf(const std::string& id, const char* extension) const {
    return m_folder / (id + extension);
}

fs::path CRecoveryStore::GetCopyPath() const {
    return FileOf(m_strId, COPY_EXTENSION);
}

fs::path CRecoveryStore::GetJournalPath() const {
    return FileOf(m_strId, JOURNAL_EXTENSION);
}

bool CRecoveryStore::Open(std::string* reason) {
    if (IsOpen())
        return true;
    auto fail = [&](const std::string& what, int error) {
        if (reason)
            *reason = what + " " + m_folder.string() + ": " + std::strerror(error);
        return false;
    };
    if (m_folder.empty())
        return fail("No folder for recovery copies:", ENOENT);
    std::error_code error;
    struct stat info {};
    if (::lstat(m_folder.c_str(), &info) != 0 && errno == ENOENT) {
        // Copies of the user's work are the user's alone from the start.
        fs::create_directories(m_folder.parent_path(), error);
        if (error)
            return fail("Cannot make", error.value());
        if (::mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST)
            return fail("Cannot make", errno);
    }
    // One that is there already is used only when no one else can read or plant anything in
    // it; the editor works on without copies otherwise.
    if (const std::string refusal = CheckPrivateFolder(m_folder); !refusal.empty()) {
        if (reason)
            *reason = refusal;
        return false;
    }
    // pid and time: a later process with the same pid never takes a dead one's name.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string id = std::to_string(::getpid());
        id += '-';
        id += std::to_string(now);
        if (attempt) {
            id += '-';
            id += std::to_string(attempt);
        }
        const fs::path lock = FileOf(id, LOCK_EXTENSION);
        const int fd =
            ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return fail("Cannot write in", errno);
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int cause = errno;
            ::close(fd);
            ::unlink(lock.c_str());
            return fail("Cannot lock a file in", cause);
        }
        m_strId = id;
        m_nLock = fd;
        return true;
    }
    return fail("Cannot name a file in", EEXIST);
}

std::vector<CRecoveryCopy> CRecoveryStore::ClaimOrphans() {
    std::vector<CRecoveryCopy> orphans;
    if (!IsOpen())
        return orphans;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error)) {
        const fs::path& lock = entry.path();
        if (lock.extension() != LOCK_EXTENSION)
            continue;
        const std::string id = lock.stem().string();
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            if (id == m_strId || m_orphanLocks.count(id))
                continue;
        }
        const int fd = TryLock(lock);
        if (fd < 0)
            continue;
        struct stat info {};
        const fs::path copy = FileOf(id, COPY_EXTENSION);
        // Only a file of the user's own is a copy; a link is not followed.
        if (::lstat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid()) {
            // Gone without a copy (nothing was unsaved): only its lock is left to clear.
            ::unlink(FileOf(id, JOURNAL_EXTENSION).c_str());
            ::unlink(FileOf(id, PATH_EXTENSION).c_str());
            ::unlink(FileOf(id, SOUND_SETTINGS_EXTENSION).c_str());
            ::unlink(lock.c_str());
            ::close(fd);
            continue;
        }
        // Killed in the middle of an update in place: the copy is made whole again.
        ReplayJournal(FileOf(id, JOURNAL_EXTENSION), copy);
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            m_orphanLocks[id] = fd;
        }
        orphans.push_back({id, copy, ReadSmallFile(FileOf(id, PATH_EXTENSION)), info.st_mtime});
    }
    std::sort(orphans.begin(), orphans.end(),
              [](const CRecoveryCopy& a, const CRecoveryCopy& b) { return a.m_time > b.m_time; });
    return orphans;
}

void CRecoveryStore::RemoveFilesOf(const std::string& id) {
    // The copy first: a lock without a copy is cleared by the next start, a copy without a
    // lock would never be offered.
    ::unlink(FileOf(id, COPY_EXTENSION).c_str());
    ::unlink(FileOf(id, JOURNAL_EXTENSION).c_str());
    ::unlink(FileOf(id, PATH_EXTENSION).c_str());
    ::unlink(FileOf(id, SOUND_SETTINGS_EXTENSION).c_str());
    ::unlink(FileOf(id, LOCK_EXTENSION).c_str());
}

void CRecoveryStore::Unlock(const std::string& id) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    const auto it = m_orphanLocks.find(id);
    if (it == m_orphanLocks.end())
        return;
    ::close(it->second);
    m_orphanLocks.erase(it);
}

void CRecoveryStore::Discard(const CRecoveryCopy& orphan) {
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_orphanLocks.count(orphan.m_strId))
            return; // not ours to remove
    }
    RemoveFilesOf(orphan.m_strId);
    Unlock(orphan.m_strId);
}

void CRecoveryStore::Release(const CRecoveryCopy& orphan) {
    Unlock(orphan.m_strId);
}

CFileResult CRecoveryStore::WriteCopy(CTavimoroDoc& copy) {
    if (!IsOpen())
        return FileFailure(EBADF, "The recovery folder is not open.");
    // Private files replace whatever their names are, links included, and are 0600.
    const std::string& path = copy.GetPathName();
    CFileResult result = WriteFileSafely(FileOf(m_strId, PATH_EXTENSION), path.data(), path.size(),
                                         GetSystemFileCalls(), SAFE_WRITE_PRIVATE);
    if (!result.IsOk())
        return result;
    CSafeFileWriter writer(GetCopyPath(), GetSystemFileCalls(), SAFE_WRITE_PRIVATE);
    CSafeWriterSink sink(writer);
    try {
        CArchive ar(sink, GetCopyPath().string());
        copy.Serialize(ar);
    } catch (const CArchiveException& e) {
        if (e.GetCause() == CArchiveException::writeFailed)
            return writer.GetResult();
        writer.Discard();
        return FileFailure(EFBIG, e.what());
    }
    result = writer.Commit();
    if (result.IsOk()) {
        copy.SetModifiedFlag(false);
        // One left by a failed update was made for the file just replaced.
        ::unlink(GetJournalPath().c_str());
        // The sound is not in the copy: a note beside it says where it is read from.
        result = WriteRecoverySound(GetCopyPath(), copy.GetSound());
    }
    return result;
}

CFileResult CRecoveryStore::WriteUpdate(CRecoveryUpdate& update) {
    if (!IsOpen())
        return FileFailure(EBADF, "The recovery folder is not open.");
    if (update.m_bPathChanged) {
        const std::string& path = update.m_strPath;
        const CFileResult result =
            WriteFileSafely(FileOf(m_strId, PATH_EXTENSION), path.data(), path.size(),
                            GetSystemFileCalls(), SAFE_WRITE_PRIVATE);
        if (!result.IsOk())
            return result;
    }
    CFileResult result;
    if (update.TouchesCopy())
        result = update.m_bRebuilt ? RebuildCopy(update) : UpdateCopy(*update.m_pJournal);
    // After the copy, as a whole copy writes it.
    if (result.IsOk() && update.m_bSoundChanged)
        result = WriteRecoverySound(GetCopyPath(), update.m_pSound.get());
    return result;
}

CFileResult CRecoveryStore::UpdateCopy(CRecoveryJournal& journal) {
    if (!IsOpen())
        return FileFailure(EBADF, "The recovery folder is not open.");
    const fs::path copy = GetCopyPath();
    struct stat info {};
    const int fd = OpenLastCopy(copy, GetJournalPath(), journal.GetOldLength(), info);
    if (fd < 0)
        return StaleCopy(copy);
    const bool known = journal.ReadFromCopy(fd);
    ::close(fd);
    if (!known)
        return StaleCopy(copy);
    journal.Seal(static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino));
    const std::vector<std::uint8_t>& bytes = journal.Bytes();
    CFileResult result = WriteFileSafely(GetJournalPath(), bytes.data(), bytes.size(),
                                         GetSystemFileCalls(), SAFE_WRITE_PRIVATE);
    if (!result.IsOk())
        return result;
    result = WriteJournalRecords(bytes, copy);
    // A journal whose records are not all in stays for the next start to replay.
    if (result.IsOk())
        ::unlink(GetJournalPath().c_str());
    return result;
}

CFileResult CRecoveryStore::RebuildCopy(const CRecoveryUpdate& update) {
    const fs::path copy = GetCopyPath();
    struct stat info {};
    const int fd = OpenLastCopy(copy, GetJournalPath(), update.m_old.FileLength(), info);
    if (fd < 0)
        return StaleCopy(copy);
    CSafeFileWriter writer(copy, GetSystemFileCalls(), SAFE_WRITE_PRIVATE);
    const bool written = WriteRebuiltCopy(update, fd, writer);
    ::close(fd);
    if (!written) {
        if (!writer.GetResult().IsOk())
            return writer.GetResult();
        writer.Discard();
        return StaleCopy(copy);
    }
    const CFileResult result = writer.Commit();
    if (result.IsOk())
        ::unlink(GetJournalPath().c_str());
    return result;
}

bool CRecoveryStore::IsOwnDocumentPath(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    const fs::path folder = fs::path(path).parent_path();
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

void CRecoveryStore::RemoveCopy() {
    if (!IsOpen())
        return;
    ::unlink(GetCopyPath().c_str());
    ::unlink(GetJournalPath().c_str());
    ::unlink(FileOf(m_strId, PATH_EXTENSION).c_str());
    ::unlink(FileOf(m_strId, SOUND_SETTINGS_EXTENSION).c_str());
}

void CRecoveryStore::Close() {
    if (!IsOpen())
        return;
    RemoveFilesOf(m_strId);
    ::close(m_nLock);
    m_nLock = -1;
    const std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& [id, fd] : m_orphanLocks)
        ::close(fd);
    m_orphanLocks.clear();
}
