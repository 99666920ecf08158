// Many files written safely with one sync: each file goes to its own temporary beside its
// target, as CSafeFileWriter writes it; Commit then syncs the file system once, renames every
// file over its target and syncs each folder once. Every file appears complete or not at
// all. The temporaries stay open until Commit: when as many files wait as the process may
// keep open with room to spare, Add first raises the process's soft open-file limit towards
// its hard one and only where that cannot be commits what the batch holds.
#pragma once

#include "SafeFileWriter.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

class CSafeFileBatch {
public:
    // maxPending 0: half the open-file limit, at least 16, raised with the limit as files
    // wait; otherwise a fixed number.
    explicit CSafeFileBatch(const CFileSystemCalls& calls = GetSystemFileCalls(),
                            std::size_t maxPending = 0);
    // Files not committed are removed; their targets stay as they were.
    ~CSafeFileBatch();
    CSafeFileBatch(const CSafeFileBatch&) = delete;
    CSafeFileBatch& operator=(const CSafeFileBatch&) = delete;

    // size bytes as the whole new content of target, waiting for Commit. On failure that
    // file's temporary is gone; the files added before it still wait for Commit.
    CFileResult Add(const std::filesystem::path& target, const void* data, std::size_t size);
    // Sync, renames in the order the files were added, folder syncs. The first rename that
    // fails stops the batch: the files before it are in place, it and the rest are removed.
    CFileResult Commit();

private:
    CFileSystemCalls m_calls;
    std::size_t m_nMaxPending;
    bool m_bGrows; // the limit follows the process's open-file limit
    std::vector<std::unique_ptr<CSafeFileWriter>> m_pending;
};
