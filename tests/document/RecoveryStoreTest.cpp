// The recovery copies in the state folder: a copy written, read back whole; a running
// instance's copy never offered to another; a gone instance's copy offered once, to one
// store at a time, newest first; a clean close leaving nothing; the document copy that the
// background write works on; and the update in place with its journal.
#include "RecoveryStore.h"
#include "RecoveryTracker.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RecoveryStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                (std::string("tvm-recovery-") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::unique_ptr<CRecoveryStore> OpenStore() {
        auto store = std::make_unique<CRecoveryStore>(m_dir / "state");
        std::string reason;
        EXPECT_TRUE(store->Open(&reason)) << reason;
        return store;
    }
    // Two frames and a memory entry, with a mark in each, under a path.
    static void Fill(CTavimoroDoc& doc) {
        doc.SetAnimSize(24, 10);
        doc.AppendFrame();
        doc.AppendFrame();
        doc.GetFrameDC(0)->SetPixel(3, 4, CR_BLACK);
        doc.GetFrameDC(1)->SetPixel(20, 9, CR_BLACK);
        doc.SetFrameTime(1, 42);
        doc.SetDefaultTime(7);
        doc.StoreInMemory(1);
        doc.SetPathName("/somewhere/walk.tvm");
    }
    std::set<std::string> ListState() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir / "state"))
            names.insert(entry.path().filename().string());
        return names;
    }
    // A store that ends as a killed editor's does: its lock goes, its files stay.
    std::string WriteAndDie(int mark) {
        auto store = OpenStore();
        CTavimoroDoc doc;
        Fill(doc);
        doc.GetFrameDC(0)->SetPixel(mark, 0, CR_BLACK);
        EXPECT_TRUE(store->WriteCopy(*doc.CopyContents()).IsOk());
        return store->GetCopyPath().stem().string();
    }

    fs::path m_dir;
};

} // namespace

TEST_F(RecoveryStore, TheCopyReadsBackAsTheDocumentAndCloseLeavesNothing) {
    auto store = OpenStore();
    EXPECT_EQ(fs::status(m_dir / "state").permissions() & fs::perms::all, fs::perms::owner_all);
    CTavimoroDoc doc;
    Fill(doc);
    ASSERT_TRUE(store->WriteCopy(*doc.CopyContents()).IsOk());

    CTavimoroDoc back;
    ASSERT_TRUE(back.OnOpenDocument(store->GetCopyPath().string()).IsOk());
    ASSERT_EQ(back.GetFrameCount(), 2);
    EXPECT_EQ(back.GetAnimSize(), (CSize{24, 10}));
    EXPECT_EQ(back.GetDefaultTime(), 7);
    EXPECT_EQ(back.GetFrameTime(1), 42);
    EXPECT_EQ(back.GetFrameDC(0)->GetPixel(3, 4), CR_BLACK);
    EXPECT_EQ(back.GetFrameDC(1)->GetPixel(20, 9), CR_BLACK);
    EXPECT_EQ(back.GetFrameDC(1)->GetPixel(3, 4), CR_WHITE);
    ASSERT_EQ(back.GetMemoryList().size(), 1u);
    EXPECT_EQ(doc.GetPathName(), "/somewhere/walk.tvm") << "the original keeps its path";

    store->RemoveCopy();
    EXPECT_FALSE(fs::exists(store->GetCopyPath()));
    ASSERT_TRUE(store->WriteCopy(*doc.CopyContents()).IsOk());
    store->Close();
    EXPECT_TRUE(ListState().empty());
}

TEST_F(RecoveryStore, OnlyAGoneInstancesCopyIsOfferedAndToOneStoreAtATime) {
    auto running = OpenStore();
    CTavimoroDoc doc;
    Fill(doc);
    ASSERT_TRUE(running->WriteCopy(*doc.CopyContents()).IsOk());
    auto other = OpenStore();
    EXPECT_TRUE(other->ClaimOrphans().empty()) << "the first one still runs";

    const std::string id = running->GetCopyPath().stem().string();
    running.reset(); // killed: the lock goes with the process, the files stay
    std::vector<CRecoveryCopy> orphans = other->ClaimOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].m_strId, id);
    EXPECT_EQ(orphans[0].m_strDocumentPath, "/somewhere/walk.tvm");
    EXPECT_EQ(orphans[0].m_copyPath, m_dir / "state" / (id + ".tvm"));
    EXPECT_GT(orphans[0].m_time, 0);

    auto third = OpenStore();
    EXPECT_TRUE(third->ClaimOrphans().empty()) << "claimed by the other store";
    EXPECT_TRUE(other->ClaimOrphans().empty()) << "claimed once";
    other->Release(orphans[0]);
    orphans = third->ClaimOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    other->Discard(orphans[0]); // not the other store's to remove any more
    EXPECT_TRUE(fs::exists(orphans[0].m_copyPath));
    third->Discard(orphans[0]);
    for (const std::string& name : ListState())
        EXPECT_EQ(name.find(id), std::string::npos) << name;
}

TEST_F(RecoveryStore, OrphansComeNewestFirstAndALockWithoutACopyIsCleared) {
    const std::string older = WriteAndDie(1);
    const std::string newer = WriteAndDie(2);
    fs::last_write_time(m_dir / "state" / (older + ".tvm"),
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    OpenStore().reset(); // gone with nothing unsaved: a lock alone

    auto store = OpenStore();
    const std::vector<CRecoveryCopy> orphans = store->ClaimOrphans();
    ASSERT_EQ(orphans.size(), 2u);
    EXPECT_EQ(orphans[0].m_strId, newer);
    EXPECT_EQ(orphans[1].m_strId, older);
    CTavimoroDoc back;
    ASSERT_TRUE(back.OnOpenDocument(orphans[0].m_copyPath.string()).IsOk());
    EXPECT_EQ(back.GetFrameDC(0)->GetPixel(2, 0), CR_BLACK);
    const std::string own = store->GetCopyPath().stem().string();
    EXPECT_EQ(ListState(), (std::set<std::string>{older + ".lock", older + ".path", older + ".tvm",
                                                  newer + ".lock", newer + ".path", newer + ".tvm",
                                                  own + ".lock"}));
}

TEST_F(RecoveryStore, AFolderThatCannotBeMadeIsReported) {
    fs::create_directories(m_dir);
    std::ofstream(m_dir / "state") << "a file where the folder goes";
    CRecoveryStore store(m_dir / "state");
    std::string reason;
    EXPECT_FALSE(store.Open(&reason));
    EXPECT_NE(reason.find((m_dir / "state").string()), std::string::npos) << reason;
    EXPECT_TRUE(store.ClaimOrphans().empty());
    CTavimoroDoc doc;
    EXPECT_FALSE(store.WriteCopy(doc).IsOk());
}

// The folder is the user's alone or it is not used: made 0700; one that is open to others
// or belongs to someone else is refused with the reason in words and nothing is written.
TEST_F(RecoveryStore, OnlyAFolderOfTheUsersOwnIsUsed) {
    struct CFolderCase {
        const char* m_pszName;
        mode_t m_nMode; // 0: not made beforehand
        uid_t m_nOwner;
        const char* m_pszReason; // null: used
    };
    const uid_t me = ::geteuid();
    const CFolderCase cases[] = {
        {"made by the store", 0, me, nullptr},
        {"the user's own, 0700", 0700, me, nullptr},
        {"readable by others, 0755", 0755, me, "is open to other users (0755)"},
        {"writable by the group, 0770", 0770, me, "is open to other users (0770)"},
        {"another user's, 0700", 0700, me + 4242, "belongs to another user"},
    };
    for (const CFolderCase& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const fs::path folder = m_dir / std::to_string(&c - cases) / "tavimoro";
        fs::create_directories(folder.parent_path());
        if (c.m_nMode) {
            ASSERT_EQ(::mkdir(folder.c_str(), c.m_nMode), 0);
            ASSERT_EQ(::chmod(folder.c_str(), c.m_nMode), 0); // whatever the umask
            if (::chown(folder.c_str(), c.m_nOwner, static_cast<gid_t>(-1)) != 0) {
                ASSERT_NE(me, 0u) << "root could not hand the folder over";
                continue; // only root hands folders to others
            }
        }
        CRecoveryStore store(folder);
        std::string reason;
        const bool bOpened = store.Open(&reason);
        EXPECT_EQ(bOpened, c.m_pszReason == nullptr) << reason;
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        if (!c.m_pszReason) {
            EXPECT_EQ(info.st_mode & 07777, 0700u);
            continue;
        }
        EXPECT_NE(reason.find(c.m_pszReason), std::string::npos) << reason;
        EXPECT_NE(reason.find(folder.string()), std::string::npos) << reason;
        EXPECT_EQ(info.st_mode & 07777, c.m_nMode) << "the folder was changed";
        CTavimoroDoc doc;
        EXPECT_FALSE(store.WriteCopy(doc).IsOk());
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// Links planted where this instance's files go, and a gone instance's files that are links,
// lead nowhere: the copy and its path replace the links and end 0600, the files they point
// at stay as they were or unmade, and a linked copy is not offered.
TEST_F(RecoveryStore, PlantedLinksAreNeverFollowed) {
    auto store = OpenStore();
    const fs::path state = m_dir / "state";
    const fs::path outside = m_dir / "outside";
    fs::create_directories(outside);
    const fs::path victim = outside / "victim";
    std::ofstream(victim) << "root's own";
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string id = store->GetCopyPath().stem().string();
    ASSERT_EQ(::symlink(victim.c_str(), (state / (id + ".tvm")).c_str()), 0);
    ASSERT_EQ(::symlink((outside / "made").c_str(), (state / (id + ".path")).c_str()), 0);

    CTavimoroDoc doc;
    Fill(doc);
    ASSERT_TRUE(store->WriteCopy(*doc.CopyContents()).IsOk());
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "root's own");
    EXPECT_FALSE(fs::exists(outside / "made"));
    for (const char* extension : {".tvm", ".path", ".lock"}) {
        struct stat info {};
        ASSERT_EQ(::lstat((state / (id + extension)).c_str(), &info), 0) << extension;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << extension;
        EXPECT_EQ(info.st_mode & 07777, 0600u) << extension;
    }
    CTavimoroDoc back;
    ASSERT_TRUE(back.OnOpenDocument(store->GetCopyPath().string()).IsOk());
    EXPECT_EQ(back.GetFrameTime(1), 42);

    // A gone instance whose copy is a link to an animation elsewhere: not offered, and its
    // path, a link, is not read.
    const fs::path elsewhere = outside / "elsewhere.tvm";
    ASSERT_TRUE(doc.OnSaveDocument(elsewhere.string()).IsOk());
    const std::string planted = "1-1";
    std::ofstream(state / (planted + ".lock"));
    ASSERT_EQ(::symlink(elsewhere.c_str(), (state / (planted + ".tvm")).c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), (state / (planted + ".path")).c_str()), 0);
    const std::string gone = WriteAndDie(5);
    fs::remove(state / (gone + ".path"));
    ASSERT_EQ(::symlink(victim.c_str(), (state / (gone + ".path")).c_str()), 0);
    const std::vector<CRecoveryCopy> orphans = store->ClaimOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    EXPECT_EQ(orphans[0].m_strId, gone);
    EXPECT_EQ(orphans[0].m_strDocumentPath, "") << "the path was read through a link";
    EXPECT_TRUE(fs::exists(elsewhere));
}

// A copy's path is saved to as it is only when it is the user's own file in the user's own
// folder.
TEST_F(RecoveryStore, OnlyTheUsersOwnFileIsAPathToSaveTo) {
    const fs::path folder = m_dir / "files";
    fs::create_directories(folder);
    std::ofstream(folder / "walk.tvm") << "x";
    ASSERT_EQ(::symlink((folder / "walk.tvm").c_str(), (folder / "link.tvm").c_str()), 0);
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "foreign.tvm") << "x";
    const bool bRoot = ::geteuid() == 0;
    if (bRoot) {
        ASSERT_EQ(::chown((folder / "foreign.tvm").c_str(), 4242, 4242), 0);
    }
    const struct {
        fs::path m_path;
        bool m_bOwn;
    } cases[] = {
        {folder / "walk.tvm", true},
        {folder / "gone.tvm", false},
        {m_dir / "nowhere" / "walk.tvm", false},
        {folder / "link.tvm", false},
        {folder / "sub", false},
        {"relative.tvm", false},
        {"", false},
        {folder / "foreign.tvm", !bRoot},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRecoveryStore::IsOwnDocumentPath(c.m_path.string()), c.m_bOwn) << c.m_path;
}

TEST(RecoveryFolder, FollowsXdgStateHomeThenHome) {
    const std::string savedState =
        std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct CCase {
        const char* state; // null: unset
        const char* home;
        const char* folder;
    };
    const CCase cases[] = {
        {"/x/state", "/h", "/x/state/tavimoro"},
        {nullptr, "/h", "/h/.local/state/tavimoro"},
        {"relative/state", "/h", "/h/.local/state/tavimoro"}, // not absolute: ignored
        {"", "/h", "/h/.local/state/tavimoro"},
        {nullptr, "", ""},
    };
    for (const CCase& c : cases) {
        if (c.state)
            ::setenv("XDG_STATE_HOME", c.state, 1);
        else
            ::unsetenv("XDG_STATE_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(CRecoveryStore::GetDefaultFolder(), fs::path(c.folder))
            << (c.state ? c.state : "(unset)");
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    if (savedState.empty())
        ::unsetenv("XDG_STATE_HOME");
    else
        ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
}

TEST(DocumentCopy, IsTheDocumentAtThatMomentAndStaysSo) {
    CTavimoroDoc doc;
    doc.SetAnimSize(17, 5);
    doc.OnNewDocument();
    const unsigned long long before = doc.GetChangeCount();
    doc.GetFrameDC(0)->SetPixel(16, 4, CR_BLACK);
    doc.SetModifiedFlag();
    EXPECT_GT(doc.GetChangeCount(), before);
    doc.SetFrameTime(0, 9);
    doc.StoreInMemory(0);
    doc.SetPathName("/a/b.tvm");

    const std::unique_ptr<CTavimoroDoc> copy = doc.CopyContents();
    const unsigned long long counted = doc.GetChangeCount();
    doc.GetFrameDC(0)->SetPixel(0, 0, CR_BLACK);
    doc.SetFrameTime(0, 11);
    doc.AppendFrame();
    EXPECT_GT(doc.GetChangeCount(), counted);
    doc.SetModifiedFlag(false);
    EXPECT_GT(doc.GetChangeCount(), counted) << "saving is no change";

    ASSERT_EQ(copy->GetFrameCount(), 1);
    EXPECT_EQ(copy->GetAnimSize(), (CSize{17, 5}));
    EXPECT_EQ(copy->GetFrameTime(0), 9);
    EXPECT_EQ(copy->GetFrameDC(0)->GetPixel(16, 4), CR_BLACK);
    EXPECT_EQ(copy->GetFrameDC(0)->GetPixel(0, 0), CR_WHITE);
    EXPECT_EQ(copy->GetMemoryList().size(), 1u);
    EXPECT_EQ(copy->GetPathName(), "/a/b.tvm");
    EXPECT_TRUE(copy->IsModified());

    // Copied again into the same copy: its pictures are reused and follow the document, more
    // frames or fewer, and a document of another size replaces them.
    const CBitmap* reused = copy->GetFrameBitmap(0);
    copy->SetPathName("/state/copy.tvm"); // what writing the copy does
    doc.RemoveMemory(0);
    doc.CopyContentsTo(*copy);
    EXPECT_EQ(copy->GetFrameBitmap(0), reused);
    ASSERT_EQ(copy->GetFrameCount(), 2);
    EXPECT_EQ(copy->GetFrameDC(0)->GetPixel(0, 0), CR_BLACK);
    EXPECT_EQ(copy->GetFrameTime(0), 11);
    EXPECT_EQ(copy->GetFrameDC(1)->GetPixel(16, 4), CR_WHITE);
    EXPECT_TRUE(copy->GetMemoryList().empty());
    EXPECT_EQ(copy->GetPathName(), "/a/b.tvm");
    doc.DeleteFrame(0);
    doc.CopyContentsTo(*copy);
    ASSERT_EQ(copy->GetFrameCount(), 1);
    EXPECT_EQ(copy->GetFrameDC(0)->GetPixel(0, 0), CR_WHITE);

    CTavimoroDoc other;
    other.SetAnimSize(40, 3);
    other.OnNewDocument();
    other.GetFrameDC(0)->SetPixel(39, 2, CR_BLACK);
    other.CopyContentsTo(*copy);
    EXPECT_EQ(copy->GetAnimSize(), (CSize{40, 3}));
    ASSERT_EQ(copy->GetFrameCount(), 1);
    EXPECT_EQ(copy->GetFrameBitmap(0)->GetSize(), (CSize{40, 3}));
    EXPECT_EQ(copy->GetFrameDC(0)->GetPixel(39, 2), CR_BLACK);
}

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The tick of the keeper, on one thread: whole when the tracker asks for it, else its update.
ERecoveryWrite Tick(CRecoveryStore& store, CRecoveryTracker& tracker, CTavimoroDoc& doc,
                    std::unique_ptr<CRecoveryUpdate>& update) {
    const ERecoveryWrite need = tracker.Compare(doc, update);
    if (need == ERecoveryWrite::Whole) {
        tracker.CommitWhole();
        EXPECT_TRUE(store.WriteCopy(*doc.CopyContents()).IsOk());
    } else if (need != ERecoveryWrite::None) {
        const CFileResult result = store.WriteUpdate(*update);
        EXPECT_TRUE(result.IsOk()) << result.m_strMessage;
    }
    return need;
}

// Six frames of 24 × 10, whose records are longer than their pictures, each picture its own,
// and a memory entry.
void FillSix(CTavimoroDoc& doc, bool memory = true) {
    doc.SetAnimSize(24, 10);
    for (int i = 0; i < 6; ++i)
        doc.AppendFrame();
    for (int i = 0; i < 6; ++i)
        doc.GetFrameDC(i)->SetPixel(i, i, CR_BLACK);
    doc.SetFrameTime(3, 25);
    if (memory)
        doc.StoreInMemory(2);
    doc.SetModifiedFlag();
}

// What a save of the document writes.
std::string FileOf(CTavimoroDoc& doc, const fs::path& path) {
    EXPECT_TRUE(doc.CopyContents()->OnSaveDocument(path.string()).IsOk());
    return ReadBytes(path);
}

const CTvmLayout SIX = CTvmLayout::Of(24, 10, 6, 1);

} // namespace

TEST_F(RecoveryStore, ATickWritesOnlyTheChangedFramesInPlace) {
    auto store = OpenStore();
    CTavimoroDoc doc;
    FillSix(doc);
    CRecoveryTracker tracker;
    std::unique_ptr<CRecoveryUpdate> update;
    ASSERT_EQ(Tick(*store, tracker, doc, update), ERecoveryWrite::Whole);
    const std::string before = ReadBytes(store->GetCopyPath());
    const auto mode = fs::status(store->GetCopyPath()).permissions(); // kept below
    struct stat first {};
    ASSERT_EQ(::stat(store->GetCopyPath().c_str(), &first), 0);
    EXPECT_EQ(Tick(*store, tracker, doc, update), ERecoveryWrite::None);

    // A link planted where the journal goes is replaced, not followed.
    const fs::path victim = m_dir / "victim";
    std::ofstream(victim) << "kept";
    ASSERT_EQ(::symlink(victim.c_str(), store->GetJournalPath().c_str()), 0);
    doc.GetFrameDC(1)->SetPixel(23, 9, CR_BLACK);
    doc.SetFrameTime(4, 300);
    ASSERT_EQ(Tick(*store, tracker, doc, update), ERecoveryWrite::InPlace);
    EXPECT_EQ(ReadBytes(victim), "kept");
    EXPECT_EQ(update->m_nSnapshotPictures, 1);
    // One record and a time word, their offsets, the head and the checksum: no other frame's
    // bytes.
    EXPECT_LT(update->m_pJournal->GetByteSize(), SIX.nFrameRecord + 128);

    const std::string after = ReadBytes(store->GetCopyPath());
    EXPECT_EQ(after, FileOf(doc, m_dir / "saved.tvm"));
    struct stat second {};
    ASSERT_EQ(::stat(store->GetCopyPath().c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino) << "written in place";
    EXPECT_EQ(fs::status(store->GetCopyPath()).permissions(), mode);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i])
            continue;
        const bool inRecord = (i >= SIX.FrameOffset(1) && i < SIX.FrameOffset(2)) ||
                              (i >= SIX.FrameOffset(4) && i < SIX.FrameOffset(4) + 2);
        ASSERT_TRUE(inRecord) << "byte " << i << " changed";
    }
    EXPECT_FALSE(fs::exists(store->GetJournalPath()));
}

// Every change of shape leaves the copy as a save writes it, copying from the document only
// the pictures the copy lacked: in place when few records moved, else a copy written anew
// from the old one's records (the limit of moved pictures 0 forces that whenever any moved).
TEST_F(RecoveryStore, AChangedShapeCopiesOnlyTheNewPictures) {
    struct CShapeCase {
        const char* m_pszName;
        bool m_bMemory;
        int m_nNewPictures;
        bool m_bMoves; // records of the copy land elsewhere
        std::function<void(CTavimoroDoc&)> m_change;
    };
    const std::vector<CShapeCase> cases = {
        {"insert in the middle", true, 1, true, [](CTavimoroDoc& d) { d.InsertFrame(3); }},
        {"insert a drawn frame and draw on another", false, 2, true,
         [](CTavimoroDoc& d) {
             d.InsertFrame(2);
             d.GetFrameDC(2)->SetPixel(9, 9, CR_BLACK);
             d.GetFrameDC(5)->SetPixel(9, 8, CR_BLACK);
         }},
        {"append", false, 1, false, [](CTavimoroDoc& d) { d.AppendFrame(); }},
        {"append with a memory store", true, 1, true, [](CTavimoroDoc& d) { d.AppendFrame(); }},
        {"duplicate the last", false, 0, false,
         [](CTavimoroDoc& d) {
             d.AppendFrame();
             d.GetFrameBitmap(6)->SetBitmapBits(d.GetFrameBitmap(5)->GetByteSize(),
                                                d.GetFrameBitmap(5)->GetBits());
         }},
        {"delete at the end", false, 0, false, [](CTavimoroDoc& d) { d.DeleteFrame(5); }},
        {"delete at the end with a memory store", true, 0, true,
         [](CTavimoroDoc& d) { d.DeleteFrame(5); }},
        {"delete in the middle", true, 0, true, [](CTavimoroDoc& d) { d.DeleteFrame(1); }},
        {"move", true, 0, true, [](CTavimoroDoc& d) { d.MoveFrame(1, 4); }},
        {"move and retime", false, 0, true,
         [](CTavimoroDoc& d) {
             d.MoveFrame(4, 0);
             d.SetFrameTime(0, 77);
         }},
        {"default time", true, 0, false, [](CTavimoroDoc& d) { d.SetDefaultTime(33); }},
        {"memory stored", true, 0, false, [](CTavimoroDoc& d) { d.StoreInMemory(0); }},
        // Changed, not moved: the pictures they had are gone.
        {"frames painted as others", false, 0, false,
         [](CTavimoroDoc& d) {
             for (int i = 1; i < 3; ++i)
                 d.GetFrameBitmap(i)->SetBitmapBits(d.GetFrameBitmap(0)->GetByteSize(),
                                                    d.GetFrameBitmap(i + 3)->GetBits());
         }},
        // The drawing's picture twice: in its frame's record and in the new memory record.
        {"memory stored after a drawing", true, 2, false,
         [](CTavimoroDoc& d) {
             d.GetFrameDC(4)->SetPixel(0, 9, CR_BLACK);
             d.StoreInMemory(4);
         }},
        {"memory removed", true, 0, false, [](CTavimoroDoc& d) { d.RemoveMemory(0); }},
        {"memory changed", true, 1, false,
         [](CTavimoroDoc& d) { d.GetMemoryBitmap(0)->GetBits()[0] ^= 0xFF; }},
        {"path", true, 0, false, [](CTavimoroDoc& d) { d.SetPathName("/elsewhere/run.tvm"); }},
    };
    const std::size_t picture = CBitmap::MonoStride(24) * 10u;
    for (const CShapeCase& c : cases)
        for (const std::size_t limit : {std::size_t{0}, std::size_t{1000}}) {
            SCOPED_TRACE(std::string(c.m_pszName) + (limit ? ", in place" : ", moved: anew"));
            fs::remove_all(m_dir);
            auto store = OpenStore();
            CTavimoroDoc doc;
            FillSix(doc, c.m_bMemory);
            doc.SetPathName("/somewhere/walk.tvm");
            CRecoveryTracker tracker(limit);
            std::unique_ptr<CRecoveryUpdate> update;
            ASSERT_EQ(Tick(*store, tracker, doc, update), ERecoveryWrite::Whole);
            struct stat first {};
            ASSERT_EQ(::stat(store->GetCopyPath().c_str(), &first), 0);

            c.m_change(doc);
            const ERecoveryWrite need = Tick(*store, tracker, doc, update);
            EXPECT_EQ(need,
                      c.m_bMoves && !limit ? ERecoveryWrite::Rebuilt : ERecoveryWrite::InPlace);
            ASSERT_TRUE(update);
            EXPECT_EQ(update->m_nSnapshotPictures, c.m_nNewPictures);
            EXPECT_EQ(update->m_nSnapshotBytes, c.m_nNewPictures * picture);
            EXPECT_EQ(ReadBytes(store->GetCopyPath()), FileOf(doc, m_dir / "saved.tvm"));
            EXPECT_EQ(ReadBytes(m_dir / "state" / (store->GetCopyPath().stem().string() + ".path")),
                      doc.GetPathName());
            EXPECT_FALSE(fs::exists(store->GetJournalPath()));
            struct stat second {};
            ASSERT_EQ(::stat(store->GetCopyPath().c_str(), &second), 0);
            if (need == ERecoveryWrite::InPlace) {
                EXPECT_EQ(second.st_ino, first.st_ino) << "written in place";
            }
            EXPECT_EQ(Tick(*store, tracker, doc, update), ERecoveryWrite::None);
        }
}

// What only the whole write can do (another picture size) or refuses with the reason, and a
// copy that is not known, writes it whole.
TEST_F(RecoveryStore, WhatTheCopyCannotTakeWritesItWhole) {
    const std::vector<std::pair<const char*, std::function<void(CTavimoroDoc&)>>> changes = {
        {"picture size", [](CTavimoroDoc& d) { d.SetAnimSize(40, 10); }},
        {"time too long", [](CTavimoroDoc& d) { d.SetFrameTime(0, 70000); }},
        {"default time too long", [](CTavimoroDoc& d) { d.SetDefaultTime(70000); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        CTavimoroDoc doc;
        FillSix(doc);
        CRecoveryTracker tracker;
        std::unique_ptr<CRecoveryUpdate> update;
        EXPECT_EQ(tracker.Compare(doc, update), ERecoveryWrite::Whole);
        tracker.CommitWhole();
        change(doc);
        EXPECT_EQ(tracker.Compare(doc, update), ERecoveryWrite::Whole);
        EXPECT_FALSE(update);
    }
    // A failed write is forgotten: the next copy is whole.
    CTavimoroDoc doc;
    FillSix(doc);
    CRecoveryTracker tracker;
    std::unique_ptr<CRecoveryUpdate> update;
    tracker.Compare(doc, update);
    tracker.CommitWhole();
    doc.GetFrameDC(0)->SetPixel(9, 9, CR_BLACK);
    EXPECT_EQ(tracker.Compare(doc, update), ERecoveryWrite::InPlace);
    tracker.Forget();
    EXPECT_EQ(tracker.Compare(doc, update), ERecoveryWrite::Whole);
}

// Pictures are taken from the copy only when they are what the tracker knows: a copy changed
// behind its back refuses the update and stays as it was, and the caller writes it whole.
TEST_F(RecoveryStore, ACopyChangedBehindTheTrackerRefusesTheUpdate) {
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1000}}) {
        SCOPED_TRACE(limit ? "in place" : "anew");
        fs::remove_all(m_dir);
        auto store = OpenStore();
        CTavimoroDoc doc;
        FillSix(doc);
        CRecoveryTracker tracker(limit);
        std::unique_ptr<CRecoveryUpdate> update;
        Tick(*store, tracker, doc, update);
        std::string bytes = ReadBytes(store->GetCopyPath());
        bytes[SIX.FrameOffset(3) + 6] ^= 0x10; // frame 3's picture
        WriteBytes(store->GetCopyPath(), bytes);
        doc.MoveFrame(3, 0);
        ASSERT_EQ(tracker.Compare(doc, update),
                  limit ? ERecoveryWrite::InPlace : ERecoveryWrite::Rebuilt);
        EXPECT_EQ(store->WriteUpdate(*update).m_nError, ESTALE);
        EXPECT_EQ(ReadBytes(store->GetCopyPath()), bytes);
        EXPECT_FALSE(fs::exists(store->GetJournalPath()));
    }
}

// A kill after the journal is on disk, before or during the writes into the copy, leaves a
// copy the next start finishes from the journal; a kill while the journal itself was written
// leaves a torn one, which is dropped with the copy as the tick before left it.
TEST_F(RecoveryStore, AWholeJournalIsReplayedAtTheNextStartAndATornOneIsDropped) {
    enum class EKill {
        AfterJournal,
        InTheRecords,
        AfterTheLength,
        JournalCut,
        JournalByteFlipped,
        ForOldCopy
    };
    struct CKill {
        const char* m_pszName;
        EKill m_kill;
        bool m_bAppend; // a frame appended: the copy grows
    };
    const std::vector<CKill> kills = {
        {"after the journal", EKill::AfterJournal, false},
        {"in the records", EKill::InTheRecords, false},
        {"journal cut short", EKill::JournalCut, false},
        {"journal damaged", EKill::JournalByteFlipped, false},
        {"journal of a replaced copy", EKill::ForOldCopy, false},
        {"growing, after the journal", EKill::AfterJournal, true},
        {"growing, after the length was set", EKill::AfterTheLength, true},
        {"growing, journal cut short", EKill::JournalCut, true},
    };
    for (const CKill& k : kills) {
        SCOPED_TRACE(k.m_pszName);
        const EKill kill = k.m_kill;
        fs::remove_all(m_dir);
        fs::path copy;
        std::string old, now;
        {
            auto store = OpenStore();
            CTavimoroDoc doc;
            FillSix(doc);
            CRecoveryTracker tracker;
            std::unique_ptr<CRecoveryUpdate> update;
            Tick(*store, tracker, doc, update);
            copy = store->GetCopyPath();
            old = ReadBytes(copy);
            doc.GetFrameDC(0)->SetPixel(20, 1, CR_BLACK);
            doc.GetFrameDC(5)->SetPixel(20, 8, CR_BLACK);
            if (k.m_bAppend)
                doc.AppendFrame();
            ASSERT_EQ(tracker.Compare(doc, update), ERecoveryWrite::InPlace);
            CRecoveryJournal& journal = *update->m_pJournal;
            now = FileOf(doc, m_dir / "now.tvm");
            struct stat info {};
            ASSERT_EQ(::stat(copy.c_str(), &info), 0);
            {
                const int fd = ::open(copy.c_str(), O_RDONLY);
                ASSERT_TRUE(journal.ReadFromCopy(fd)); // the memory entry moves
                ::close(fd);
            }
            journal.Seal(info.st_dev, info.st_ino);
            std::string bytes(journal.Bytes().begin(), journal.Bytes().end());
            if (kill == EKill::JournalCut)
                bytes.resize(bytes.size() - 9);
            if (kill == EKill::JournalByteFlipped)
                bytes[bytes.size() / 2] ^= 1;
            WriteBytes(store->GetJournalPath(), bytes);
            if (kill == EKill::InTheRecords) {
                // The first record in, the second not yet.
                std::string half = old;
                const auto at = static_cast<std::size_t>(SIX.FrameOffset(0));
                half.replace(at, SIX.nFrameRecord, now, at, SIX.nFrameRecord);
                WriteBytes(copy, half);
                ASSERT_NE(half, now);
            }
            if (kill == EKill::AfterTheLength) {
                ASSERT_EQ(::truncate(copy.c_str(), static_cast<off_t>(now.size())), 0);
            }
            if (kill == EKill::ForOldCopy) {
                // The whole copy written after it, and the kill before its journal went.
                // A later drawing on frame 0, which the old journal's record would undo.
                const std::string journalBytes = bytes;
                doc.GetFrameDC(0)->SetPixel(22, 2, CR_BLACK);
                ASSERT_TRUE(store->WriteCopy(*doc.CopyContents()).IsOk());
                old = ReadBytes(copy);
                WriteBytes(store->GetJournalPath(), journalBytes);
            }
        } // the store ends as a killed editor's does

        auto next = OpenStore();
        const std::vector<CRecoveryCopy> offered = next->ClaimOrphans();
        ASSERT_EQ(offered.size(), 1u);
        const bool whole = kill == EKill::AfterJournal || kill == EKill::InTheRecords ||
                           kill == EKill::AfterTheLength;
        EXPECT_EQ(ReadBytes(copy), whole ? now : old);
        EXPECT_FALSE(fs::exists(copy.parent_path() / (offered[0].m_strId + ".journal")));
        CTavimoroDoc back;
        EXPECT_TRUE(back.OnOpenDocument(copy.string()).IsOk());
    }
}

// The sound is not in the copy: a sound attached, changed or removed rewrites only its note.
TEST_F(RecoveryStore, ASoundChangeWritesItsNoteBesideTheCopy) {
    auto store = OpenStore();
    CTavimoroDoc doc;
    FillSix(doc);
    CRecoveryTracker tracker;
    std::unique_ptr<CRecoveryUpdate> update;
    Tick(*store, tracker, doc, update);
    const std::string copy = ReadBytes(store->GetCopyPath());
    fs::path note = store->GetCopyPath();
    note.replace_extension(".sound");
    EXPECT_FALSE(fs::exists(note));

    auto sound = std::make_unique<CSoundTrack>();
    sound->m_strSourcePath = "/music/walk.wav";
    sound->m_nStartFrame = 3;
    doc.SetSound(std::move(sound));
    ASSERT_EQ(Tick(*store, tracker, doc, update), ERecoveryWrite::InPlace);
    EXPECT_NE(ReadBytes(note).find("path=/music/walk.wav"), std::string::npos) << ReadBytes(note);
    EXPECT_NE(ReadBytes(note).find("start=3"), std::string::npos) << ReadBytes(note);
    EXPECT_EQ(ReadBytes(store->GetCopyPath()), copy);

    doc.RemoveSound();
    ASSERT_EQ(Tick(*store, tracker, doc, update), ERecoveryWrite::InPlace);
    EXPECT_FALSE(fs::exists(note));
}
