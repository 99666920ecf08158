// The one way the program writes a file: every save and export goes through CSafeFileWriter.
//
// The bytes go to a new temporary file in the target's folder: a file without a name
// (O_TMPFILE) where the file system has them, so no kill can leave it behind, else a hidden
// ".NAME.XXXXXX.tmp" that SIGINT, SIGTERM and SIGHUP remove. Every write is checked (short
// writes and interruptions are carried on), then the last buffered bytes are written, the
// file is synced to disk, given its name, closed, renamed over the target in one step, and
// the folder is synced so the rename survives a crash. Until that rename the target is
// untouched; any failure on the way (disk full, no permission, an I/O error) removes the
// temporary file and comes back as a CFileResult with the reason in words.
//
// The writer never turns a file into what it was not:
// - a target the user could not write in place (its permission bits and owner, as
//   access(W_OK) sees them) is refused: "Access to %1 was denied.";
// - a FIFO, device or socket is refused, and so is a folder;
// - a file that is replaced keeps its mode, and its owner and group where the system lets
//   the writer set them (always as root); a new file gets mode 0666 less the umask;
// - a symbolic link stays a link and the file it names is written, also when that file does
//   not exist yet; a loop of links is reported.
//
// A private file (SAFE_WRITE_PRIVATE, for the user's eyes only) is different: the target's
// own name is replaced, so a link planted there is replaced rather than followed, and the
// file is made 0600 whatever stood there before.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

struct CFileResult {
    // errno of the step that failed; 0 when all went well.
    int m_nError = 0;
    // For the user: what could not be done, to which file, and the system's reason.
    std::string m_strMessage;
    // The message box's caption; empty for the application's own.
    std::string m_strCaption;
    // Set only when the new content is already in place and the failure came after it (the
    // folder could not be synced): the old content is gone, the new one may not survive a
    // crash.
    bool m_bTargetReplaced = false;

    bool IsOk() const { return m_nError == 0; }
};

// The system calls the writer makes, so tests can make any of them fail. The final flush is
// the last m_pfnWrite, made by Commit.
struct CFileSystemCalls {
    int (*m_pfnOpen)(const char* path, int flags, mode_t mode);
    ssize_t (*m_pfnWrite)(int fd, const void* data, std::size_t size);
    int (*m_pfnFsync)(int fd);
    int (*m_pfnClose)(int fd);
    int (*m_pfnRename)(const char* from, const char* to);
    int (*m_pfnUnlink)(const char* path);
    // Gives the unnamed temporary file its name at commit.
    int (*m_pfnLinkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
};

// The real calls of the system.
const CFileSystemCalls& GetSystemFileCalls();

enum ESafeWriteMode { SAFE_WRITE_SHARED, SAFE_WRITE_PRIVATE };

class CSafeFileWriter {
public:
    // Creates the temporary file at once; a failure there is kept and returned by Write and
    // Commit.
    explicit CSafeFileWriter(const std::filesystem::path& target,
                             const CFileSystemCalls& calls = GetSystemFileCalls(),
                             ESafeWriteMode mode = SAFE_WRITE_SHARED);
    // Without a successful Commit the temporary file is removed and the target stays as it
    // was.
    ~CSafeFileWriter();
    CSafeFileWriter(const CSafeFileWriter&) = delete;
    CSafeFileWriter& operator=(const CSafeFileWriter&) = delete;

    // Buffers the bytes, writing whenever the buffer fills. False once anything has failed;
    // the first failure is kept for GetResult and Commit.
    bool Write(const void* data, std::size_t size);
    // Writes what is buffered, syncs, renames over the target and syncs the folder. Once
    // only: later calls return the same result.
    CFileResult Commit();
    // Drops the temporary file now; the target stays as it was.
    void Discard();

    // Commit in two steps, for many files with one sync (CSafeFileBatch). Seal writes what
    // is buffered and keeps the file open, complete but neither synced nor in place; false
    // once anything has failed. Install, once the caller has synced the file system, puts
    // the file over the target; the caller syncs the folder. Install once only, like Commit.
    bool Seal();
    CFileResult Install();
    // The folder the temporary file is in, where the target is replaced.
    const std::filesystem::path& GetFolder() const { return m_folder; }

    // The first failure so far, or success.
    const CFileResult& GetResult() const { return m_result; }
    const std::filesystem::path& GetTargetPath() const { return m_target; }

private:
    bool CheckTarget(const struct stat& info);
    bool CreateTemporary(const std::filesystem::path& folder, mode_t mode);
    bool NameTemporary();
    bool CloseAndRename();
    bool WriteAll(const void* data, std::size_t size);
    bool FlushBuffer();
    void Fail(int error, const std::string& what);
    void RemoveTemporary();

    CFileSystemCalls m_calls;
    std::filesystem::path m_target;      // as the caller named it, for messages
    std::filesystem::path m_destination; // the file that is replaced, links followed
    std::filesystem::path m_folder;      // where the temporary file lives
    std::filesystem::path m_temporary;   // empty while the temporary file has no name
    int m_nSignalSlot = -1;              // its entry for removal on a signal
    int m_fd = -1;
    bool m_bFinished = false;
    std::vector<unsigned char> m_buffer;
    std::size_t m_nBuffered = 0;
    CFileResult m_result;
};

// Writes size bytes as the whole new content of target, through a CSafeFileWriter.
CFileResult WriteFileSafely(const std::filesystem::path& target, const void* data, std::size_t size,
                            const CFileSystemCalls& calls = GetSystemFileCalls(),
                            ESafeWriteMode mode = SAFE_WRITE_SHARED);
