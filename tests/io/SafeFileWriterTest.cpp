// The safe file writer: whatever step fails, the old file stays byte for byte and no
// temporary file is left; a good save replaces the content and keeps the file's mode. Real
// failures too: a missing folder, a read-only folder or file system, a full disk.
#include "SafeFileWriter.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace savetest;

// Which call fails, and how the calls behave otherwise. The calls are plain functions, so
// the plan is global; each test starts from a clean one.
struct CFaultPlan {
    // IsDue compares this against the call count after incrementing it, so 0 never matches and 2
    // fails only the second open; later opens succeed again.
    int m_nFailOpen = 0; // 1-based number of the call that fails; 0 for none
    int m_nFailWrite = 0;
    int m_nFailFsync = 0;
    int m_nFailClose = 0;
    int m_nFailRename = 0;
    // The errno every planned failure leaves behind; tests that check a specific error set it
    // together with the call to fail.
    int m_nError = EIO;
    std::size_t m_nMaxChunk = 0; // short writes: at most this many bytes a call
    bool m_bInterrupt = false;   // every other write is interrupted before writing
    // Call counters, bumped by IsDue before the check, so failed and interrupted calls are counted
    // too; they give each failure its 1-based call number.
    int m_nOpens = 0, m_nWrites = 0, m_nFsyncs = 0, m_nCloses = 0, m_nRenames = 0;
};
// CFileSystemCalls holds plain function pointers that cannot carry state, so the plan lives here;
// SetUp and each case that reuses the fixture reset it, or counts left from an earlier save would
// shift which call fails.
CFaultPlan g_plan;

// Fails exactly one call, the one whose 1-based number equals failAt, and sets errno only then, so
// a real call's errno is untouched otherwise.
bool IsDue(int& calls, int failAt) {
    if (++calls != failAt)
        return false;
    errno = g_plan.m_nError;
    return true;
}

// A planned failure returns before the real open, so no temporary file exists in that case.
int PlannedOpen(const char* path, int flags, mode_t mode) {
    return IsDue(g_plan.m_nOpens, g_plan.m_nFailOpen) ? -1 : ::open(path, flags, mode);
}
// The planned failure is checked first, then the interruption, then the chunk cap. With
// interruption on, the count is odd on calls 1, 3, 5 and so on, so every odd-numbered call returns
// EINTR and writes nothing; the writer only progresses if it retries.
ssize_t PlannedWrite(int fd, const void* data, std::size_t size) {
    if (IsDue(g_plan.m_nWrites, g_plan.m_nFailWrite))
        return -1;
    if (g_plan.m_bInterrupt && g_plan.m_nWrites % 2) {
        errno = EINTR;
        return -1;
    }
    if (g_plan.m_nMaxChunk)
        size = std::min(size, g_plan.m_nMaxChunk);
    return ::write(fd, data, size);
}
int PlannedFsync(int fd) {
    return IsDue(g_plan.m_nFsyncs, g_plan.m_nFailFsync) ? -1 : ::fsync(fd);
}
// errno is set again after the real close, which could itself change errno, so the caller sees the
// planned error.
int PlannedClose(int fd) {
    // A failing close still releases the descriptor, as on Linux.
    const bool fail = IsDue(g_plan.m_nCloses, g_plan.m_nFailClose);
    ::close(fd);
    if (fail)
        errno = g_plan.m_nError;
    return fail ? -1 : 0;
}
int PlannedRename(const char* from, const char* to) {
    return IsDue(g_plan.m_nRenames, g_plan.m_nFailRename) ? -1 : ::rename(from, to);
}

// unlink and linkat are the real calls, so removing the temporary file and linking are never made
// to fail here.
const CFileSystemCalls PLANNED_CALLS = {PlannedOpen,   PlannedWrite, PlannedFsync, PlannedClose,
                                        PlannedRename, ::unlink,     ::linkat};

// Keeps the permission bits plus setuid, setgid and sticky. The stat result is not checked, so a
// missing file reads as mode 0 from the zeroed struct.
mode_t GetMode(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The mask can only be read by setting it, so it is set to 0 and put straight back; the process
// umask is the same before and after.
mode_t GetUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class SafeFileWriter : public testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in the array itself, which is why the name is a writable char
    // array and is copied only after the call succeeds.
    void SetUp() override {
        g_plan = CFaultPlan();
        char name[] = "/tmp/tavimoro-save-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr) << std::strerror(errno);
        m_folder = name;
        m_target = m_folder / "old.tvm";
    }
    // The tmpfs is detached first, so remove_all deletes the real temporary folder rather than
    // only the mount's content; the error_code keeps a failed removal from throwing in teardown.
    void TearDown() override {
        if (m_bMounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    // A tiny tmpfs over the test folder, for a disk that really fills up or really is
    // read-only. Needs the right to mount; false (with the reason) without it.
    bool MountTmpfs(std::string& reason) {
        // The 64k size makes ENOSPC easy to reach; mode 0755 gives the mount root the same mode as
        // an ordinary folder.
        if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
            reason = std::strerror(errno);
            return false;
        }
        // Recorded so TearDown knows to unmount.
        m_bMounted = true;
        return true;
    }

    fs::path m_folder;
    fs::path m_target;
    bool m_bMounted = false;
    // 300 bytes from seed 1; every test's new content uses a different seed, so a comparison with
    // m_old cannot pass by chance.
    const Bytes m_old = MakeBytes(300, 1);
};

} // namespace

// A 200 KiB content goes in as a hundred 10-byte writes covering its first 1000 bytes, then one
// write of the remaining 203800 bytes. The target is read between the last Write and Commit to
// prove no byte reaches it early.
TEST_F(SafeFileWriter, ReplacesTheContentAndLeavesNothingBehind) {
    WriteFilePlainly(m_target, m_old);
    // Small writes that gather in the buffer, then one larger than the buffer.
    const Bytes big = MakeBytes(200 * 1024, 2);
    CSafeFileWriter writer(m_target);
    for (std::size_t pos = 0; pos < 1000; pos += 10)
        ASSERT_TRUE(writer.Write(big.data() + pos, 10));
    ASSERT_TRUE(writer.Write(big.data() + 1000, big.size() - 1000));
    EXPECT_EQ(ReadFile(m_target), m_old) << "the target changed before Commit";
    const CFileResult result = writer.Commit();
    ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
    EXPECT_EQ(ReadFile(m_target), big);
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"old.tvm"});
}

TEST_F(SafeFileWriter, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
    const fs::path fresh = m_folder / "new.gif";
    ASSERT_TRUE(WriteFileSafely(fresh, "GIF", 3).IsOk());
    // A new file gets 0666 masked by the umask, e.g. 0644 under umask 022.
    EXPECT_EQ(GetMode(fresh), 0666 & ~GetUmask());

    WriteFilePlainly(m_target, m_old);
    ::chmod(m_target.c_str(), 0600);
    ASSERT_TRUE(WriteFileSafely(m_target, "private", 7).IsOk());
    // Replacing must copy the old file's mode onto the new one instead of using the umask default.
    EXPECT_EQ(GetMode(m_target), 0600u) << "saving opened up a private file";
}

TEST_F(SafeFileWriter, ShortAndInterruptedWritesAreCarriedOn) {
    WriteFilePlainly(m_target, m_old);
    // 150 KiB + 7 is 153607 bytes; capped at 997 bytes a call, that needs at least 155 real
    // writes, each after an interrupted call, and the result must still match byte for byte.
    g_plan.m_nMaxChunk = 997;
    g_plan.m_bInterrupt = true;
    const Bytes content = MakeBytes(150 * 1024 + 7, 3);
    const CFileResult result =
        WriteFileSafely(m_target, content.data(), content.size(), PLANNED_CALLS);
    ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
    EXPECT_EQ(ReadFile(m_target), content);
}

TEST_F(SafeFileWriter, AFailedStepKeepsTheOldFileAndRemovesTheTemporaryOne) {
    struct Case {
        const char* m_pszStep;
        // Pointer to the CFaultPlan counter the case makes fail, so one loop can plan a failure in
        // any of the five calls.
        int CFaultPlan::*m_pFailAt;
        int m_nFailAt;
        int m_nError;
        std::size_t m_nSize;
        bool m_bWriteFails; // the failure shows already in Write, before Commit
    };
    // The two ENOSPC write cases differ only in size: 300 KiB makes Write itself reach the file,
    // while 100 bytes stay in the writer until Commit and fail there.
    const Case cases[] = {
        {"creating the temporary file", &CFaultPlan::m_nFailOpen, 1, EACCES, 100, true},
        {"a write while saving", &CFaultPlan::m_nFailWrite, 1, ENOSPC, 300 * 1024, true},
        {"the final flush", &CFaultPlan::m_nFailWrite, 1, ENOSPC, 100, false},
        {"syncing the file", &CFaultPlan::m_nFailFsync, 1, EIO, 100, false},
        {"closing the file", &CFaultPlan::m_nFailClose, 1, EDQUOT, 100, false},
        {"renaming over the target", &CFaultPlan::m_nFailRename, 1, EXDEV, 100, false},
    };
    // Each case runs once over an existing target and once where none exists, since the failure
    // must not create a target either.
    for (bool bExisting : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.m_pszStep) + (bExisting ? ", old file" : ", no old file"));
            std::error_code ec;
            // Clears the target left by the previous round; the error_code ignores its absence.
            fs::remove(m_target, ec);
            if (bExisting)
                WriteFilePlainly(m_target, m_old);
            g_plan = CFaultPlan();
            // Sets the member the case points at, e.g. m_nFailRename = 1.
            g_plan.*c.m_pFailAt = c.m_nFailAt;
            g_plan.m_nError = c.m_nError;

            const Bytes content = MakeBytes(c.m_nSize, 4);
            CSafeFileWriter writer(m_target, PLANNED_CALLS);
            EXPECT_EQ(writer.Write(content.data(), content.size()), !c.m_bWriteFails);
            const CFileResult result = writer.Commit();

            EXPECT_FALSE(result.IsOk());
            EXPECT_EQ(result.m_nError, c.m_nError);
            EXPECT_FALSE(result.m_bTargetReplaced);
            // The message must name both the system error text and the folder, here the test's
            // temporary folder, so a user can tell what failed and where.
            EXPECT_NE(result.m_strMessage.find(std::strerror(c.m_nError)), std::string::npos)
                << result.m_strMessage;
            EXPECT_NE(result.m_strMessage.find(m_folder.string()), std::string::npos)
                << result.m_strMessage;
            if (bExisting) {
                EXPECT_EQ(ReadFile(m_target), m_old);
            }
            // No temporary file may remain after any failure; without an old file the folder must
            // be empty.
            EXPECT_EQ(ListFolder(m_folder),
                      bExisting ? std::vector<std::string>{"old.tvm"} : std::vector<std::string>{});
            // A failed writer must refuse further bytes instead of silently buffering them.
            EXPECT_FALSE(writer.Write("x", 1)) << "a failed writer took more bytes";
        }
    }
}

TEST_F(SafeFileWriter, AFolderThatCannotBeSyncedIsReportedAfterTheReplace) {
    WriteFilePlainly(m_target, m_old);
    const Bytes content = MakeBytes(100, 5);
    // The file's own sync is the first, the folder's the second.
    g_plan.m_nFailFsync = 2;
    CFileResult result = WriteFileSafely(m_target, content.data(), content.size(), PLANNED_CALLS);
    EXPECT_FALSE(result.IsOk());
    // Not Ok, yet m_bTargetReplaced tells the caller the new content did land.
    EXPECT_TRUE(result.m_bTargetReplaced);
    EXPECT_NE(result.m_strMessage.find("was saved"), std::string::npos) << result.m_strMessage;
    EXPECT_EQ(ReadFile(m_target), content);
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"old.tvm"});

    // A file system that cannot sync folders at all is no failure.
    g_plan = CFaultPlan();
    g_plan.m_nFailFsync = 2;
    // EINVAL from the folder's sync is taken as "cannot sync folders" and not reported, so the
    // save of m_old counts as a success.
    g_plan.m_nError = EINVAL;
    result = WriteFileSafely(m_target, m_old.data(), m_old.size(), PLANNED_CALLS);
    EXPECT_TRUE(result.IsOk()) << result.m_strMessage;
    EXPECT_EQ(ReadFile(m_target), m_old);
}

TEST_F(SafeFileWriter, AbandonedSavesLeaveTheOldFile) {
    WriteFilePlainly(m_target, m_old);
    {
        // Destroyed without Commit at the end of this block; the old file must stay and the
        // temporary file must go.
        CSafeFileWriter writer(m_target);
        ASSERT_TRUE(writer.Write("half a save", 11));
    }
    EXPECT_EQ(ReadFile(m_target), m_old);
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"old.tvm"});

    CSafeFileWriter writer(m_target);
    writer.Write("cancelled", 9);
    writer.Discard();
    // Commit after Discard must not write anything and reports ECANCELED.
    const CFileResult result = writer.Commit();
    EXPECT_EQ(result.m_nError, ECANCELED) << "a discarded save reported success";
    EXPECT_EQ(ReadFile(m_target), m_old);
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"old.tvm"});
}

TEST_F(SafeFileWriter, ALinkStaysALinkAndItsFileIsReplaced) {
    const fs::path real = m_folder / "real.tvm";
    WriteFilePlainly(real, m_old);
    // The target path becomes a symbolic link to real.tvm.
    fs::create_symlink(real, m_target);
    ASSERT_TRUE(WriteFileSafely(m_target, "new", 3).IsOk());
    EXPECT_TRUE(fs::is_symlink(m_target));
    // The link survives and the file it points to receives the content.
    EXPECT_EQ(ReadFile(real), (Bytes{'n', 'e', 'w'}));
}

TEST_F(SafeFileWriter, AMissingFolderFailsCleanly) {
    // The parent folder "gone" does not exist, so the temporary file cannot be created beside the
    // target.
    const fs::path target = m_folder / "gone" / "x.tvm";
    const CFileResult result = WriteFileSafely(target, "abc", 3);
    EXPECT_EQ(result.m_nError, ENOENT);
    EXPECT_NE(result.m_strMessage.find(std::strerror(ENOENT)), std::string::npos);
    // Nothing may be created in the existing folder either.
    EXPECT_TRUE(ListFolder(m_folder).empty());

    // A path ending in a separator has no file name and must be refused.
    EXPECT_FALSE(WriteFileSafely(m_folder / "", "abc", 3).IsOk()) << "a folder is no file name";
}

// Root writes anywhere, so the folder is tried as another user.
TEST_F(SafeFileWriter, AReadOnlyFolderFailsCleanly) {
    WriteFilePlainly(m_target, m_old);
    ::chmod(m_target.c_str(), 0666);
    ::chmod(m_folder.c_str(), 0555);
    const auto result =
        RunAs(GetTestUser(), OTHER_GID, [this] { return WriteFileSafely(m_target, "abc", 3); });
    ::chmod(m_folder.c_str(), 0755);
    // The folder's mode is restored before this assert, so a failed assert still leaves a folder
    // TearDown can clear.
    ASSERT_TRUE(result) << "could not save as user " << GetTestUser();
    // The target itself is writable (0666); only the folder's 0555 denies the temporary file,
    // hence EACCES.
    EXPECT_EQ(result->m_nError, EACCES);
    EXPECT_EQ(ReadFile(m_target), m_old);
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"old.tvm"});
}

TEST_F(SafeFileWriter, AReadOnlyFileSystemFailsCleanly) {
    std::string reason;
    if (!MountTmpfs(reason))
        GTEST_SKIP() << "cannot mount a tmpfs here (" << reason
                     << "); this test needs the right to mount";
    WriteFilePlainly(m_target, m_old);
    // The old file is written while the tmpfs is still writable, then the mount is remounted
    // read-only.
    ASSERT_EQ(::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
        << std::strerror(errno);
    const CFileResult result = WriteFileSafely(m_target, "abc", 3);
    // Creating the temporary file on a read-only file system gives EROFS, and the old file stays.
    EXPECT_EQ(result.m_nError, EROFS);
    EXPECT_EQ(ReadFile(m_target), m_old);
}

TEST_F(SafeFileWriter, AFullDiskKeepsTheOldFile) {
    std::string reason;
    if (!MountTmpfs(reason))
        GTEST_SKIP() << "cannot mount a 64 KiB tmpfs here (" << reason
                     << "); the full-disk test needs the right to mount";
    WriteFilePlainly(m_target, m_old);
    ASSERT_EQ(ReadFile(m_target), m_old);
    // 1 MiB cannot fit in a 64 KiB tmpfs, so a write fails with ENOSPC partway through.
    const Bytes huge = MakeBytes(1024 * 1024, 6);
    const CFileResult result = WriteFileSafely(m_target, huge.data(), huge.size());
    EXPECT_EQ(result.m_nError, ENOSPC) << result.m_strMessage;
    EXPECT_NE(result.m_strMessage.find(std::strerror(ENOSPC)), std::string::npos);
    EXPECT_EQ(ReadFile(m_target), m_old);
    EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"old.tvm"});

    // And once there is room again, the same save goes through.
    const Bytes fits = MakeBytes(20 * 1024, 7);
    ASSERT_TRUE(WriteFileSafely(m_target, fits.data(), fits.size()).IsOk());
    EXPECT_EQ(ReadFile(m_target), fits);
}
