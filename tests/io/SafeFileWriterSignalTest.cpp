// No temporary file outlives a save that is stopped by a signal: a real process is killed
// at many moments of a long save, with the unnamed temporary file and with the named one of
// file systems that have no unnamed files, and the folder is looked at afterwards.
#include "SafeFileWriter.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>

using namespace savetest;

namespace {

// A file system without unnamed files: O_TMPFILE is refused as such file systems refuse it.
int OpenWithoutUnnamedFiles(const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return ::open(path, flags, mode);
}

const CFileSystemCalls NAMED_ONLY = {
    OpenWithoutUnnamedFiles, ::write, ::fsync, ::close, ::rename, ::unlink, ::linkat};

// In a child: a save of a few MB written slowly, so that every moment of it can be hit. The
// parent hears from the child once the temporary file exists.
[[noreturn]] void SaveSlowly(const fs::path& target, const CFileSystemCalls& calls, int ready) {
    CSafeFileWriter writer(target, calls);
    const char byte = writer.GetResult().IsOk() ? 'r' : 'f';
    (void)!::write(ready, &byte, 1);
    const Bytes chunk = MakeBytes(16 * 1024, 1);
    for (int i = 0; i < 200; ++i) {
        writer.Write(chunk.data(), chunk.size());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::_exit(writer.Commit().IsOk() ? 0 : 1);
}

class SafeFileWriterSignals : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tavimoro-signal-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr) << std::strerror(errno);
        m_folder = name;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    fs::path m_folder;
};

} // namespace

TEST_F(SafeFileWriterSignals, NoTemporaryFileOutlivesASignal) {
    const fs::path target = m_folder / "walk.tvm";
    const Bytes old = MakeBytes(100, 2);
    struct Case {
        const char* m_pszName;
        const CFileSystemCalls& m_calls;
        std::vector<int> m_signals;
    };
    // SIGKILL cannot be caught: only a file without a name is safe from it.
    const Case cases[] = {
        {"unnamed temporary", GetSystemFileCalls(), {SIGINT, SIGTERM, SIGHUP, SIGKILL}},
        {"named temporary", NAMED_ONLY, {SIGINT, SIGTERM, SIGHUP}},
    };
    for (const Case& c : cases) {
        for (const int signal : c.m_signals) {
            // A signal ignored from the start (nohup's SIGHUP) rightly stays ignored: the
            // save runs on.
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
                continue;
            for (const int delayMs : {0, 1, 2, 5, 10, 20, 40}) {
                SCOPED_TRACE(std::string(c.m_pszName) + ", signal " + std::to_string(signal) +
                             " after " + std::to_string(delayMs) + " ms");
                WriteFilePlainly(target, old);
                int ready[2];
                ASSERT_EQ(::pipe(ready), 0);
                const pid_t pid = ::fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    ::close(ready[0]);
                    SaveSlowly(target, c.m_calls, ready[1]);
                }
                ::close(ready[1]);
                char byte = 0;
                ASSERT_EQ(::read(ready[0], &byte, 1), 1);
                ::close(ready[0]);
                EXPECT_EQ(byte, 'r') << "the child could not start its save";
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                ::kill(pid, signal);
                int status = 0;
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                    << "the save ended before the signal came";
                EXPECT_EQ(ListFolder(m_folder), std::vector<std::string>{"walk.tvm"});
                EXPECT_EQ(ReadFile(target), old);
            }
        }
    }
}
