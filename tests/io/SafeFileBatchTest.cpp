// The batch of safe files: every file lands whole with a single sync for the lot, and a
// failure at any file puts the files before it in place and leaves no temporary behind.
#include "SafeFileBatch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Counts the syncs; fails the n-th write or rename (1-based, 0 for none).
struct CPlan {
    // Each fail index is 1-based and compared with its counter after the counter is raised, so 0
    // never matches and means no failure.
    int m_nFailWrite = 0, m_nFailRename = 0;
    int m_nWrites = 0, m_nRenames = 0, m_nFsyncs = 0;
};
// The plain functions in PLANNED_CALLS read and update this shared plan; each test starts from a
// reset plan.
CPlan g_plan;

// Each write call is counted, including the failing one; the planned call writes nothing and
// reports ENOSPC.
ssize_t PlannedWrite(int fd, const void* data, std::size_t size) {
    if (++g_plan.m_nWrites == g_plan.m_nFailWrite) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, size);
}
// Counts every sync, whether of a file or of a folder, and still performs it.
int CountedFsync(int fd) {
    ++g_plan.m_nFsyncs;
    return ::fsync(fd);
}
// Only the planned rename fails, with EIO; earlier and later renames go through.
int PlannedRename(const char* from, const char* to) {
    if (++g_plan.m_nRenames == g_plan.m_nFailRename) {
        errno = EIO;
        return -1;
    }
    return ::rename(from, to);
}
// Wraps ::open in a fixed three-argument form so that it fits the open slot of CFileSystemCalls.
int OpenFile(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
// The entries follow the order of CFileSystemCalls: open, write, fsync, close, rename, unlink,
// linkat. Only write, fsync and rename are observed.
const CFileSystemCalls PLANNED_CALLS = {OpenFile,      PlannedWrite, CountedFsync, ::close,
                                        PlannedRename, ::unlink,     ::linkat};

class SafeFileBatch : public ::testing::Test {
protected:
    // The folder name holds the process id and the test name, so separate runs get separate
    // folders; remove_all first clears anything an earlier run left.
    SafeFileBatch() {
        g_plan = {};
        m_dir = fs::temp_directory_path() /
                ("tavimoro-batch-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~SafeFileBatch() override { fs::remove_all(m_dir); }

    fs::path Name(int i) const { return m_dir / ("f" + std::to_string(i)); }
    // Sizes run from 1000 to 1006, and the fill byte is i, so neighbouring files differ in both;
    // for example, i = 9 gives 1002 bytes of 9.
    static Bytes Content(int i) { return Bytes(1000 + i % 7, static_cast<unsigned char>(i)); }
    static Bytes Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Lists everything in the folder, leftover temporaries included, so comparing the result with
    // Names catches them.
    std::set<std::string> ListFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::set<std::string> Names(int count) const {
        std::set<std::string> names;
        for (int i = 0; i < count; ++i)
            names.insert(Name(i).filename().string());
        return names;
    }

    fs::path m_dir;
};

} // namespace

TEST_F(SafeFileBatch, EveryFileLandsWholeWithOneSyncForTheLot) {
    // More files than this batch keeps open: it commits part way and goes on.
    const int count = 13;
    {
        // With 8 as the limit, the 13 files split into a part of 8 and a part of 5, which is why
        // two syncs are expected.
        CSafeFileBatch batch(PLANNED_CALLS, 8);
        for (int i = 0; i < count; ++i) {
            const Bytes bytes = Content(i);
            ASSERT_TRUE(batch.Add(Name(i), bytes.data(), bytes.size()).IsOk());
        }
        ASSERT_TRUE(batch.Commit().IsOk());
    }
    EXPECT_EQ(ListFiles(), Names(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(Read(Name(i)), Content(i)) << Name(i);
    // No file is synced on its own: one folder sync for each part of the batch.
    EXPECT_EQ(g_plan.m_nFsyncs, 2);
}

TEST_F(SafeFileBatch, AFailurePutsTheEarlierFilesInPlaceAndLeavesNoTemporary) {
    struct CCase {
        const char* name;
        int failWrite, failRename, added, landed;
    };
    // Failing the 4th write makes the Add of f3 fail, and Commit then lands f0 to f2. Failing the
    // 3rd rename lets all 6 files be added, but only f0 and f1 land and Commit fails.
    for (const CCase c : {CCase{"write of the fourth file", 4, 0, 3, 3},
                          CCase{"rename of the third file", 0, 3, 6, 2}}) {
        SCOPED_TRACE(c.name);
        // The fixture clears the folder only once, so each case clears it again.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        g_plan = {};
        g_plan.m_nFailWrite = c.failWrite;
        g_plan.m_nFailRename = c.failRename;
        {
            CSafeFileBatch batch(PLANNED_CALLS);
            int added = 0;
            for (int i = 0; i < 6; ++i) {
                const Bytes bytes = Content(i);
                if (!batch.Add(Name(i), bytes.data(), bytes.size()).IsOk())
                    break;
                ++added;
            }
            EXPECT_EQ(added, c.added);
            const CFileResult result = batch.Commit();
            // A write failure during Add still lets Commit succeed for the files added before it.
            EXPECT_EQ(result.IsOk(), c.failRename == 0) << result.m_strMessage;
        }
        EXPECT_EQ(ListFiles(), Names(c.landed));
        for (int i = 0; i < c.landed; ++i)
            EXPECT_EQ(Read(Name(i)), Content(i));
    }
}

// A process started with a low open-file limit still keeps a long sequence whole: a failure
// at its last file lands nothing.
TEST_F(SafeFileBatch, ALowOpenFileLimitGrowsRatherThanCommittingPartWay) {
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // Growing past the soft limit of 64 needs a hard limit of at least 512, or no hard limit at
    // all.
    if (original.rlim_max != RLIM_INFINITY && original.rlim_max < 512)
        GTEST_SKIP() << "the hard open-file limit leaves no room to grow";
    rlimit low = original;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const int count = 100;
    // Only the 100th write fails, so every earlier Add succeeds, and the batch is dropped without
    // a commit.
    g_plan.m_nFailWrite = count;
    {
        CSafeFileBatch batch(PLANNED_CALLS);
        for (int i = 0; i < count; ++i) {
            const Bytes bytes = Content(i);
            EXPECT_EQ(batch.Add(Name(i), bytes.data(), bytes.size()).IsOk(), i + 1 < count) << i;
        }
    }
    // The grown limit is read before the original limit is restored.
    rlimit grown{};
    ::getrlimit(RLIMIT_NOFILE, &grown);
    ::setrlimit(RLIMIT_NOFILE, &original);
    EXPECT_GT(grown.rlim_cur, rlim_t{64});
    EXPECT_TRUE(ListFiles().empty());
}

// Dropping a batch without Commit leaves the old f0 as it was and creates no f1.
TEST_F(SafeFileBatch, FilesNeverCommittedLeaveNothing) {
    std::ofstream(Name(0)) << "old";
    {
        CSafeFileBatch batch(PLANNED_CALLS);
        const Bytes bytes = Content(0);
        ASSERT_TRUE(batch.Add(Name(0), bytes.data(), bytes.size()).IsOk());
        ASSERT_TRUE(batch.Add(Name(1), bytes.data(), bytes.size()).IsOk());
    }
    EXPECT_EQ(ListFiles(), Names(1));
    EXPECT_EQ(Read(Name(0)), (Bytes{'o', 'l', 'd'}));
}
