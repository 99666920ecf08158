// The batch of safe files: temporaries first, then one sync, the renames and the folder syncs.
#include "SafeFileBatch.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace {

int SyncFolder(const CFileSystemCalls& calls, const std::filesystem::path& folder,
               int (*sync)(int)) {
    const int fd = calls.m_pfnOpen(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    int status;
    do
        status = sync(fd);
    while (status != 0 && errno == EINTR);
    // Some file systems cannot sync a folder at all; there is nothing more to do on those.
    const int error = status != 0 && errno != EINVAL && errno != EOPNOTSUPP ? errno : 0;
    calls.m_pfnClose(fd);
    return error;
}

std::string Quote(const std::filesystem::path& path) {
    std::string quoted(1, '"');
    quoted.append(path.native()).push_back('"');
    return quoted;
}

} // namespace

namespace {

// Enough for every frame an animation can have, with room for the rest of the program.
constexpr rlim_t MOST_OPEN_FILES = 2 * 65536;

std::size_t GetDefaultMaxPending() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return MOST_OPEN_FILES / 2;
    return std::clamp<std::size_t>(limit.rlim_cur / 2, 16, MOST_OPEN_FILES / 2);
}

// The soft open-file limit raised towards the hard one, so that a long sequence can wait
// whole for its commit; false when it cannot grow.
bool RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= MOST_OPEN_FILES)
        return false;
    const rlim_t wanted = std::min(limit.rlim_max, MOST_OPEN_FILES);
    if (wanted <= limit.rlim_cur)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace

CSafeFileBatch::CSafeFileBatch(const CFileSystemCalls& calls, std::size_t maxPending)
    : m_calls(calls), m_nMaxPending(maxPending ? maxPending : GetDefaultMaxPending()),
      m_bGrows(maxPending == 0) {}

CSafeFileBatch::~CSafeFileBatch() = default;

CFileResult CSafeFileBatch::Add(const std::filesystem::path& target, const void* data,
                                std::size_t size) {
    // Committing part way would leave part of the files on a later failure; a higher limit
    // keeps the batch whole.
    if (m_pending.size() >= m_nMaxPending && m_bGrows && RaiseOpenFileLimit())
        m_nMaxPending = std::max(m_nMaxPending, GetDefaultMaxPending());
    if (m_pending.size() >= m_nMaxPending) {
        const CFileResult result = Commit();
        if (!result.IsOk())
            return result;
    }
    auto writer = std::make_unique<CSafeFileWriter>(target, m_calls);
    if (!writer->Write(data, size) || !writer->Seal())
        return writer->GetResult();
    m_pending.push_back(std::move(writer));
    return {};
}

CFileResult CSafeFileBatch::Commit() {
    std::vector<std::unique_ptr<CSafeFileWriter>> pending;
    pending.swap(m_pending);
    if (pending.empty())
        return {};
    std::vector<std::filesystem::path> folders;
    for (const auto& writer : pending)
        if (folders.empty() || folders.back() != writer->GetFolder())
            folders.push_back(writer->GetFolder());

    // One sync of each file system writes every temporary's data; only then may a file
    // take its target's place.
    for (const auto& folder : folders) {
        if (const int error = SyncFolder(m_calls, folder, ::syncfs)) {
            CFileResult result;
            result.m_nError = error;
            result.m_strMessage = "Cannot write the files in " + Quote(folder) +
                                  " to disk: " + std::generic_category().message(error);
            return result; // the writers remove their temporaries
        }
    }
    CFileResult result;
    for (auto& writer : pending) {
        result = writer->Install();
        if (!result.IsOk())
            break;
    }
    // The renames are durable once their folders are synced.
    for (const auto& folder : folders) {
        const int error = SyncFolder(m_calls, folder, m_calls.m_pfnFsync);
        if (error && result.IsOk()) {
            result.m_nError = error;
            result.m_strMessage =
                "The files were saved, but " + Quote(folder) +
                " could not be synced to disk: " + std::generic_category().message(error);
            result.m_bTargetReplaced = true;
        }
    }
    return result;
}
