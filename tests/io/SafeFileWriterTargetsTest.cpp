// What the safe writer may replace: one table over the kinds of target a user can name (own
// and foreign files, read-only files, FIFOs, devices, sockets, links that lead somewhere,
// nowhere or in a circle, folders), saved as a user or as root. A refused target is left
// exactly as it was; an accepted one gets the new bytes and keeps its kind, owner and mode.
#include "SafeFileWriter.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

using namespace savetest;

namespace {

// Who saves, and who owns what was there.
enum EWho { USER, ROOT };

struct CTargetCase {
    const char* m_pszName;
    EWho m_saver;
    // Makes the target (and whatever it leads to) in folder; false when this system cannot.
    std::function<bool(const fs::path& folder, const fs::path& target)> m_setUp;
    int m_nError; // 0: the save goes through
    bool m_bDeniedMessage = false;
};

// What a refused save must leave alone, and an accepted one keep: the target's own entry
// and, through links, the entry it leads to.
struct CEntryState {
    bool m_bExists = false;
    struct stat m_own {};
    bool m_bLeads = false;
    struct stat m_led {};

    static CEntryState Of(const fs::path& path) {
        CEntryState state;
        state.m_bExists = ::lstat(path.c_str(), &state.m_own) == 0;
        state.m_bLeads = ::stat(path.c_str(), &state.m_led) == 0;
        return state;
    }
};

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_uid == b.st_uid &&
           a.st_gid == b.st_gid && a.st_size == b.st_size && a.st_rdev == b.st_rdev;
}

bool MakeFile(const fs::path& path, mode_t mode, uid_t uid, gid_t gid) {
    WriteFilePlainly(path, {'o', 'l', 'd'});
    return ::chmod(path.c_str(), mode) == 0 && ::chown(path.c_str(), uid, gid) == 0;
}

bool MakeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.native().size() >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

class SafeFileWriterTargets : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tavimoro-targets-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr) << std::strerror(errno);
        m_folder = name;
        // Open to the user the cases save as.
        ::chmod(m_folder.c_str(), 0755);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    fs::path m_folder;
};

} // namespace

TEST_F(SafeFileWriterTargets, OnlyWhatTheUserCouldWriteInPlaceIsReplaced) {
    const uid_t user = GetTestUser();
    const gid_t group = ::geteuid() == 0 ? OTHER_GID : ::getegid();
    // A second owner that is neither the saver nor root (needs root to hand out files).
    const uid_t stranger = 4242;
    const CTargetCase cases[] = {
        {"the user's own file", USER,
         [&](const fs::path&, const fs::path& t) { return MakeFile(t, 0640, user, group); }, 0},
        {"the user's own read-only file", USER,
         [&](const fs::path&, const fs::path& t) { return MakeFile(t, 0444, user, group); }, EACCES,
         true},
        {"root's file in the user's folder", USER,
         [&](const fs::path&, const fs::path& t) { return MakeFile(t, 0644, 0, 0); }, EACCES, true},
        {"another user's private file, saved by root", ROOT,
         [&](const fs::path&, const fs::path& t) { return MakeFile(t, 0600, stranger, 4243); }, 0},
        {"a FIFO", USER,
         [&](const fs::path&, const fs::path& t) { return ::mkfifo(t.c_str(), 0666) == 0; },
         EINVAL},
        {"a link to a FIFO", USER,
         [&](const fs::path& f, const fs::path& t) {
             return ::mkfifo((f / "pipe").c_str(), 0666) == 0 && ::symlink("pipe", t.c_str()) == 0;
         },
         EINVAL},
        {"a link to a device", ROOT,
         [&](const fs::path& f, const fs::path& t) {
             return ::mknod((f / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                    ::symlink((f / "null").c_str(), t.c_str()) == 0;
         },
         EINVAL},
        {"a socket", USER, [&](const fs::path&, const fs::path& t) { return MakeSocket(t); },
         EINVAL},
        {"a folder", USER,
         [&](const fs::path&, const fs::path& t) { return ::mkdir(t.c_str(), 0777) == 0; }, EISDIR},
        {"a dangling link", USER,
         [&](const fs::path& f, const fs::path& t) {
             return ::mkdir((f / "sub").c_str(), 0777) == 0 &&
                    ::chmod((f / "sub").c_str(), 0777) == 0 &&
                    ::symlink("sub/named.tvm", t.c_str()) == 0;
         },
         0},
        {"a loop of links", USER,
         [&](const fs::path& f, const fs::path& t) {
             return ::symlink("target.tvm", (f / "other.tvm").c_str()) == 0 &&
                    ::symlink("other.tvm", t.c_str()) == 0;
         },
         ELOOP},
    };
    const Bytes content = MakeBytes(1000, 9);
    for (const CTargetCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const fs::path folder = m_folder / std::to_string(&c - cases);
        const fs::path target = folder / "target.tvm";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        // The user's folder, where the user saves.
        if (c.m_saver == USER) {
            ASSERT_EQ(::chown(folder.c_str(), user, group), 0);
        }
        if (!c.m_setUp(folder, target)) {
            // Handing files to others or making device nodes needs root.
            ASSERT_NE(::geteuid(), 0u) << "could not set up as root: " << std::strerror(errno);
            continue;
        }
        const CEntryState before = CEntryState::Of(target);
        const std::vector<std::string> names = ListFolder(folder);

        const auto result = RunAs(c.m_saver == USER ? user : 0, c.m_saver == USER ? group : 0, [&] {
            return WriteFileSafely(target, content.data(), content.size());
        });
        if (!result) {
            ASSERT_NE(::geteuid(), 0u) << "could not save as the user";
            continue;
        }
        EXPECT_EQ(result->m_nError, c.m_nError) << result->m_strMessage;
        const CEntryState after = CEntryState::Of(target);
        if (c.m_nError != 0) {
            if (c.m_bDeniedMessage) {
                EXPECT_EQ(result->m_strMessage, "Access to " + target.string() + " was denied.");
            }
            EXPECT_TRUE(after.m_bExists && SameEntry(before.m_own, after.m_own));
            EXPECT_EQ(before.m_bLeads, after.m_bLeads);
            if (before.m_bLeads) {
                EXPECT_TRUE(SameEntry(before.m_led, after.m_led));
            }
            EXPECT_EQ(ListFolder(folder), names) << "a temporary file was left";
            continue;
        }
        EXPECT_EQ(ReadFile(target), content);
        // A link stays a link; a replaced file keeps who owns it and who may read it.
        EXPECT_EQ(after.m_own.st_mode & S_IFMT, before.m_own.st_mode & S_IFMT);
        if (before.m_bLeads) {
            EXPECT_EQ(after.m_led.st_uid, before.m_led.st_uid);
            EXPECT_EQ(after.m_led.st_gid, before.m_led.st_gid);
            EXPECT_EQ(after.m_led.st_mode, before.m_led.st_mode);
        }
        EXPECT_EQ(ListFolder(folder), names) << "a temporary file was left";
        if (!before.m_bLeads) {
            EXPECT_EQ(ReadFile(folder / "sub" / "named.tvm"), content)
                << "the link's file was not the one written";
        }
    }
}

// A private file replaces whatever its own name is, never what a link there leads to, and
// ends readable by its owner alone.
TEST_F(SafeFileWriterTargets, APrivateFileReplacesALinkAndEndsForTheOwnerAlone) {
    struct CPrivateCase {
        const char* m_pszName;
        std::function<bool(const fs::path& folder, const fs::path& target)> m_setUp;
    };
    const CPrivateCase cases[] = {
        {"nothing there", [](const fs::path&, const fs::path&) { return true; }},
        {"an open file",
         [](const fs::path&, const fs::path& t) {
             return MakeFile(t, 0644, ::geteuid(), ::getegid());
         }},
        {"a link to a file elsewhere",
         [](const fs::path& f, const fs::path& t) {
             return MakeFile(f / "outside", 0600, ::geteuid(), ::getegid()) &&
                    ::symlink((f / "outside").c_str(), t.c_str()) == 0;
         }},
        {"a link to a file not made yet",
         [](const fs::path& f, const fs::path& t) {
             return ::symlink((f / "outside").c_str(), t.c_str()) == 0;
         }},
    };
    const Bytes content = MakeBytes(300, 4);
    const mode_t umask = ::umask(0);
    ::umask(umask);
    for (const CPrivateCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const fs::path folder = m_folder / std::to_string(&c - cases);
        const fs::path target = folder / "target.tvm";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_TRUE(c.m_setUp(folder, target));
        const CEntryState outside = CEntryState::Of(folder / "outside");

        const CFileResult result = WriteFileSafely(target, content.data(), content.size(),
                                                   GetSystemFileCalls(), SAFE_WRITE_PRIVATE);
        ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
        struct stat info {};
        ASSERT_EQ(::lstat(target.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0600u & ~umask);
        EXPECT_EQ(ReadFile(target), content);
        const CEntryState after = CEntryState::Of(folder / "outside");
        EXPECT_EQ(after.m_bExists, outside.m_bExists) << "the link's file was made";
        if (outside.m_bExists) {
            EXPECT_TRUE(SameEntry(outside.m_own, after.m_own));
            EXPECT_EQ(ReadFile(folder / "outside"), (Bytes{'o', 'l', 'd'}));
        }
        const std::vector<std::string> expected =
            outside.m_bExists ? std::vector<std::string>{"outside", "target.tvm"}
                              : std::vector<std::string>{"target.tvm"};
        EXPECT_EQ(ListFolder(folder), expected) << "a temporary file was left";
    }
}
