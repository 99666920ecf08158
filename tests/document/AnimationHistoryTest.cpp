/*
 * Tests the document's undo history by driving a five-frame document and comparing snapshots. The
 * fixture builds the document with the history off, so each test starts with no steps. Draw makes
 * one picture step the way a stroke would, by watching a frame, drawing and ending the step. Snap
 * captures pictures, times, default time and memory store, and Difference names what differs.
 * Tests check step counts, the frame each Undo or Redo returns, the byte bound, and that undoing
 * and redoing give back the exact earlier states.
 */
#include "AnimationHistory.h"
#include "ScratchFolder.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// Everything the history must give back.
struct CSnapshot {
    // Each frame is the raw byte run GetBits and GetByteSize give, so row padding bytes are
    // compared too; with WIDTH 37 every row has them.
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<int> times;
    int nDefaultTime = 0;
    std::vector<std::vector<std::uint8_t>> memory;
    // Used where only equal or not equal matters; Difference is used where the failure must say
    // what differs.
    bool operator==(const CSnapshot&) const = default;
};

// What differs, for the failure message.
std::string Difference(const CSnapshot& a, const CSnapshot& b) {
    std::string text;
    // When the counts differ, indices no longer line up, so frame pictures are not compared and
    // only the counts are reported; otherwise only the first differing frame is named.
    if (a.frames.size() != b.frames.size())
        text += " frame count " + std::to_string(a.frames.size()) + " vs " +
                std::to_string(b.frames.size());
    else
        for (std::size_t i = 0; i < a.frames.size(); ++i)
            if (a.frames[i] != b.frames[i]) {
                text += " picture of frame " + std::to_string(i);
                break;
            }
    if (a.times != b.times)
        text += " times";
    if (a.nDefaultTime != b.nDefaultTime)
        text += " default time";
    if (a.memory != b.memory)
        text += " memory store";
    // An empty result means every compared field matched, which is why the tests compare it with
    // "".
    return text;
}

// Frames and times are read in index order, so a reordering shows up as a difference even when the
// same pictures are present.
CSnapshot Snap(CTavimoroDoc& doc) {
    CSnapshot snap;
    for (int i = 0; i < doc.GetFrameCount(); ++i) {
        const CBitmap& bitmap = *doc.GetFrameBitmap(i);
        snap.frames.emplace_back(bitmap.GetBits(), bitmap.GetBits() + bitmap.GetByteSize());
        snap.times.push_back(doc.GetFrameTime(i));
    }
    snap.nDefaultTime = doc.GetDefaultTime();
    for (const auto& memory : doc.GetMemoryList())
        snap.memory.emplace_back(memory->GetBits(), memory->GetBits() + memory->GetByteSize());
    return snap;
}

// An odd width, so rows carry padding.
constexpr int WIDTH = 37;
constexpr int HEIGHT = 13;

class AnimationHistory : public ::testing::Test {
protected:
    // Runs again at the top of each loop iteration to reset the same document; OnNewDocument
    // clears any earlier history.
    void SetUp() override {
        // Building with the history off keeps the setup out of the steps, so step counts in the
        // tests start at zero.
        doc.SetHistoryEnabled(false);
        doc.SetAnimSize(WIDTH, HEIGHT);
        doc.OnNewDocument();
        for (int i = 1; i < 5; ++i)
            doc.AppendFrame();
        // Frame i gets time i + 1, so later checks expect frame 2 at 3 and frame 3 at 4 after
        // undoing.
        for (int i = 0; i < 5; ++i)
            doc.SetFrameTime(i, i + 1);
        doc.SetHistoryEnabled(true);
        // Cleared so a test can see that Undo sets the modified flag again.
        doc.SetModifiedFlag(false);
    }
    // A stroke-like edit of frame `frame`, as the view makes one.
    void Draw(int frame, int x, int y, COLORREF colour = CR_BLACK) {
        // Watching before drawing lets the history record the frame's change; EndPictureStep then
        // closes it as one step.
        doc.GetHistory().WatchFrame(frame);
        doc.GetFrameDC(frame)->SetPixel(x, y, colour);
        // A diagonal pair, which is why the random test picks x and y below WIDTH - 1 and HEIGHT -
        // 1.
        doc.GetFrameDC(frame)->SetPixel(x + 1, y + 1, colour);
        doc.GetHistory().EndPictureStep();
    }
    void UndoAll() {
        while (doc.GetHistory().CanUndo())
            doc.GetHistory().Undo();
    }
    void RedoAll() {
        while (doc.GetHistory().CanRedo())
            doc.GetHistory().Redo();
    }
    CTavimoroDoc doc;
    // Declared after doc, so doc is already built when this reference is bound.
    CAnimationHistory& history = doc.GetHistory();
};

} // namespace

// Random work of every kind with the history on; undo to the start gives back the first
// document exactly and redo to the end the last one, however often it is walked.
TEST_F(AnimationHistory, RandomWorkUndoesToTheStartAndRedoesToTheEnd) {
    CScratchFolder folder("history-");
    // An animation to import: two frames, a memory entry and a default time of its own.
    const std::string importPath = (folder.GetPath() / "import.tvm").string();
    {
        // A separate document with its own default time and memory entry, so importing it also
        // exercises those parts of the history.
        CTavimoroDoc source;
        source.SetAnimSize(WIDTH, HEIGHT);
        source.OnNewDocument();
        source.AppendFrame();
        source.GetFrameDC(1)->SetPixel(5, 5, CR_BLACK);
        source.SetFrameTime(1, 33);
        source.StoreInMemory(1);
        source.SetDefaultTime(7);
        ASSERT_TRUE(source.OnSaveDocument(importPath).IsOk());
    }
    // Four seeds, each run on a freshly reset document.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SetUp();
        std::mt19937 random(seed);
        // Gives a value in 0..n-1 and needs n > 0; anyFrame can rely on this because a single
        // delete is skipped at one frame and deleting every frame leaves one.
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto anyFrame = [&] { return pick(doc.GetFrameCount()); };
        // Each frame joins with chance 1 in 3, in ascending order; the list may be empty.
        auto someFrames = [&] {
            std::vector<int> frames;
            for (int i = 0; i < doc.GetFrameCount(); ++i)
                if (pick(3) == 0)
                    frames.push_back(i);
            return frames;
        };
        const CSnapshot start = Snap(doc);
        // Tracks the state at the end of the redo chain, which RedoAll must reach.
        CSnapshot tip = start;
        for (int op = 0; op < 300; ++op) {
            // Drawing takes 4 of the 20 cases, every other kind one.
            switch (pick(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
                Draw(anyFrame(), pick(WIDTH - 1), pick(HEIGHT - 1), pick(4) ? CR_BLACK : CR_WHITE);
                break;
            // The step stays open; the next operation that records a step, or the EndPictureStep
            // after the loop, closes it.
            case 4: { // drawing whose step the next record ends
                const int frame = anyFrame();
                history.WatchFrame(frame);
                doc.GetFrameDC(frame)->SetPixel(pick(WIDTH), pick(HEIGHT), CR_BLACK);
                break;
            }
            case 5:
                // A watch with no drawing must not become a step.
                history.WatchFrame(anyFrame()); // navigation
                break;
            case 6:
                doc.InsertFrame(anyFrame());
                break;
            case 7:
                // Guarded so the document always keeps a frame.
                if (doc.GetFrameCount() > 1)
                    doc.DeleteFrame(anyFrame());
                break;
            case 8:
                doc.MoveFrame(anyFrame(), anyFrame());
                break;
            case 9: { // a drag of a cell's edge
                const int frame = anyFrame();
                // Three changes to one frame in a row, which the history merges into one step.
                for (int k = 0; k < 3; ++k)
                    doc.SetFrameTime(frame, pick(100));
                break;
            }
            case 10:
                doc.SetDefaultTime(1 + pick(50));
                break;
            case 11:
                if (pick(2))
                    doc.StoreInMemory(anyFrame());
                else if (!doc.GetMemoryList().empty())
                    doc.RemoveMemory(pick(static_cast<int>(doc.GetMemoryList().size())));
                break;
            case 12:
                ASSERT_TRUE(doc.ImportAnimation(importPath, anyFrame()).IsOk());
                break;
            case 13:
                doc.DuplicateFrames(someFrames());
                break;
            case 14:
                doc.DeleteFrames(someFrames());
                break;
            case 15:
                // The destination ranges over 0..count, the end included.
                doc.MoveFrames(someFrames(), pick(doc.GetFrameCount() + 1));
                break;
            case 16:
                doc.ReverseFrames(someFrames());
                break;
            case 17:
                doc.SetFramesTime(someFrames(), pick(30));
                break;
            case 18:
                ASSERT_TRUE(doc.PasteFrames(doc.CopyFrames(someFrames()), anyFrame()).IsOk());
                break;
            case 19: { // a few steps back, and maybe forward again
                const int back = pick(4);
                for (int k = 0; k < back; ++k) {
                    const int shown = history.Undo();
                    // Undo returns either -1 or an index valid in the document it leaves.
                    EXPECT_TRUE(shown >= -1 && shown < doc.GetFrameCount());
                }
                if (pick(2))
                    history.Redo();
                break;
            }
            }
            // Only when nothing is left to redo is the current state the tip; a new step after an
            // undo drops the redo branch, so this holds again.
            if (history.GetRedoCount() == 0)
                tip = Snap(doc);
        }
        // Closes a picture step left open by case 4, so that it is redone with the rest, then
        // retakes the tip.
        history.EndPictureStep();
        if (history.GetRedoCount() == 0)
            tip = Snap(doc);

        // Walked twice so that an undo-redo round trip is seen to leave the history reusable.
        for (int walk = 0; walk < 2; ++walk) {
            UndoAll();
            EXPECT_EQ(Difference(Snap(doc), start), "") << "seed " << seed;
            RedoAll();
            EXPECT_EQ(Difference(Snap(doc), tip), "") << "seed " << seed;
        }
        EXPECT_TRUE(doc.IsModified());
    }
}

// With the history off no operation is recorded or copied, Undo returns -1 and changes nothing;
// the before and after snapshots differing shows the operations ran.
TEST_F(AnimationHistory, OffRecordsNothingAndKeepsNoCopies) {
    doc.SetHistoryEnabled(false);
    const CSnapshot before = Snap(doc);
    Draw(1, 3, 3);
    doc.DeleteFrame(0);
    doc.MoveFrame(0, 2);
    doc.SetFrameTime(1, 40);
    doc.SetDefaultTime(3);
    doc.StoreInMemory(0);
    doc.DeleteFrames({0, 1});
    doc.ReverseFrames({0, 1});
    history.WatchFrame(0);
    EXPECT_EQ(history.GetStepCount(), 0);
    EXPECT_EQ(history.GetByteCount(), 0u);
    EXPECT_EQ(history.GetWatchedFrame(), -1);
    EXPECT_FALSE(history.CanUndo());
    const CSnapshot after = Snap(doc);
    EXPECT_FALSE(after == before);
    EXPECT_EQ(history.Undo(), -1);
    EXPECT_TRUE(Snap(doc) == after);
}

// Six steps: picture of frame 3, delete of 2, delete of the last frame, default time, memory
// store, move. Undo names them newest first, and the default-time and memory steps name no frame,
// so they return -1.
TEST_F(AnimationHistory, UndoNamesTheFrameToShow) {
    Draw(3, 4, 4);
    history.WatchFrame(0); // the view went elsewhere
    doc.DeleteFrame(2);
    doc.DeleteFrame(3); // the last frame
    doc.SetDefaultTime(5);
    doc.StoreInMemory(1);
    doc.MoveFrames({0}, 3);

    EXPECT_EQ(history.Undo(), 0); // the move: the first place it changed
    EXPECT_EQ(history.Undo(), -1);
    EXPECT_EQ(history.Undo(), -1);
    EXPECT_EQ(history.Undo(), 3);
    EXPECT_EQ(history.Undo(), 2);
    EXPECT_EQ(history.Undo(), 3);
    EXPECT_EQ(doc.GetFrameDC(3)->GetPixel(4, 4), CR_WHITE);
    EXPECT_EQ(history.Redo(), 3);
    EXPECT_EQ(doc.GetFrameDC(3)->GetPixel(4, 4), CR_BLACK);
    // Redoing the delete of 2 leaves frames 0..3; deleting frame 3 then leaves 0..2, so 2 is the
    // nearest.
    EXPECT_EQ(history.Redo(), 2);
    // Redone, the deleted last frame is gone: the nearest frame is shown.
    EXPECT_EQ(history.Redo(), 2);
}

// The watch follows frame 1 to 4 through the move; the steps are picture, move, picture, so three
// in all.
TEST_F(AnimationHistory, TheWatchFollowsItsFrameAndEndsWhenTheFrameLeaves) {
    history.WatchFrame(1);
    doc.GetFrameDC(1)->SetPixel(2, 2, CR_BLACK);
    doc.MoveFrame(1, 4); // ends the pending step, of frame 1 as it was then
    EXPECT_EQ(history.GetWatchedFrame(), 4);
    doc.GetFrameDC(4)->SetPixel(6, 6, CR_BLACK);
    history.EndPictureStep();
    EXPECT_EQ(history.GetStepCount(), 3);

    EXPECT_EQ(history.Undo(), 4);
    EXPECT_EQ(doc.GetFrameDC(4)->GetPixel(6, 6), CR_WHITE);
    EXPECT_EQ(doc.GetFrameDC(4)->GetPixel(2, 2), CR_BLACK);
    // An undo ends the watch.
    EXPECT_EQ(history.GetWatchedFrame(), -1);
    history.Undo();
    EXPECT_EQ(history.Undo(), 1);
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(2, 2), CR_WHITE);

    history.WatchFrame(2);
    // Deleting the watched frame ends the watch, and the deleted frame is kept for undo, so bytes
    // are held.
    doc.DeleteFrame(2);
    EXPECT_EQ(history.GetWatchedFrame(), -1);
    EXPECT_EQ(history.GetByteCount() > 0, true);
}

// Ten times on frame 2 merge into one step; a change to frame 3 comes between them, so 21 on frame
// 2 starts a third.
TEST_F(AnimationHistory, TimeDragsMergeAndOtherStepsSeparateThem) {
    for (int t = 11; t <= 20; ++t)
        doc.SetFrameTime(2, t);
    EXPECT_EQ(history.GetStepCount(), 1);
    doc.SetFrameTime(3, 9);
    doc.SetFrameTime(2, 21);
    EXPECT_EQ(history.GetStepCount(), 3);
    history.Undo();
    // Undoing 21 and setting 22 replaces that step rather than merging with the older drag, so the
    // count stays 3.
    doc.SetFrameTime(2, 22); // after an undo: a step of its own
    EXPECT_EQ(history.GetStepCount(), 3);
    history.Undo();
    history.Undo();
    EXPECT_EQ(doc.GetFrameTime(3), 4);
    EXPECT_EQ(history.Undo(), 2);
    EXPECT_EQ(doc.GetFrameTime(2), 3);
    EXPECT_FALSE(history.CanUndo());
}

// The pending picture of frame 1 ends as its own step when the group opens; the group is the
// second step and deleting all frames the third.
TEST_F(AnimationHistory, GroupsAreOneStepAndAPendingPictureStaysApart) {
    const CSnapshot start = Snap(doc);
    history.WatchFrame(1);
    doc.GetFrameDC(1)->SetPixel(1, 1, CR_BLACK);
    {
        // The view's Clear of frame 2: delete, insert, and the picture.
        CHistoryGroup group(history);
        doc.DeleteFrame(2);
        doc.InsertFrame(2);
        history.WatchFrame(2);
        doc.GetFrameDC(2)->SetPixel(9, 9, CR_BLACK);
        history.EndPictureStep();
    }
    doc.DeleteFrames({0, 1, 2, 3, 4}); // every frame: one white one stays, one step
    EXPECT_EQ(doc.GetFrameCount(), 1);
    EXPECT_EQ(history.GetStepCount(), 3);
    history.Undo();
    EXPECT_EQ(doc.GetFrameCount(), 5);
    EXPECT_EQ(doc.GetFrameDC(2)->GetPixel(9, 9), CR_BLACK);
    EXPECT_EQ(history.Undo(), 2);
    // The grouped undo restores frame 2's time of 3, not the time of the inserted frame.
    EXPECT_EQ(doc.GetFrameTime(2), 3);
    EXPECT_EQ(doc.GetFrameDC(2)->GetPixel(9, 9), CR_WHITE);
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(1, 1), CR_BLACK);
    EXPECT_EQ(history.Undo(), 1);
    EXPECT_TRUE(Snap(doc) == start);
}

// Two picture steps, then an undo leaves one to redo; inserting a frame drops it, so the pixel at
// (3, 3), now in frame 1, stays white.
TEST_F(AnimationHistory, ANewStepDropsTheRedoBranch) {
    Draw(0, 1, 1);
    Draw(0, 3, 3);
    history.Undo();
    EXPECT_EQ(history.GetRedoCount(), 1);
    doc.InsertFrame(0);
    EXPECT_EQ(history.GetRedoCount(), 0);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Redo(), -1);
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(3, 3), CR_WHITE);
    EXPECT_EQ(history.GetStepCount(), 2);
}

// Saving keeps the history, with one step after it; undo marks the document modified; opening or
// making a new document empties the history while leaving it enabled.
TEST_F(AnimationHistory, UndoMarksModifiedNewAndOpenClearASaveKeeps) {
    CScratchFolder folder("history-");
    const std::string path = (folder.GetPath() / "a.tvm").string();
    Draw(0, 1, 1);
    ASSERT_TRUE(doc.OnSaveDocument(path).IsOk());
    doc.SetModifiedFlag(false);
    EXPECT_EQ(history.GetStepCount(), 1);
    history.Undo();
    EXPECT_TRUE(doc.IsModified());
    history.Redo();
    ASSERT_TRUE(doc.OnOpenDocument(path).IsOk());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_TRUE(doc.IsHistoryEnabled());
    Draw(0, 2, 2);
    doc.OnNewDocument();
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.GetByteCount(), 0u);
}

// A picture step keeps only what changed; frames taken out count toward the bound, and the
// oldest steps go once it is passed, the newest staying.
TEST_F(AnimationHistory, BoundedByTheBytesOfItsPictures) {
    // A 1024 × 1024 frame is 1024 × 1024 / 8 = 131072 bytes; while frame 0 is watched about that
    // much is held, and the step itself must add under 400.
    doc.SetHistoryEnabled(false);
    doc.SetAnimSize(1024, 1024);
    doc.OnNewDocument();
    doc.SetHistoryEnabled(true);
    Draw(0, 500, 500);
    history.WatchFrame(0);
    // One byte in two rows, not the frame.
    EXPECT_LT(history.GetByteCount() - 1024 * 1024 / 8, 400u);

    CFrameClip clip = doc.CopyFrames({0});
    // 40 copies of 131072 bytes are 5,242,880 bytes, about 5 MiB for each delete step.
    clip.frames.resize(40, clip.frames[0]); // 5 MB a step
    std::vector<int> pasted(40);
    for (int i = 0; i < 40; ++i)
        pasted[static_cast<std::size_t>(i)] = i + 1;
    // Sixty rounds of paste and delete make 120 steps, far past the bound, so the oldest go; fewer
    // than 120 remain and the total stays within 6 MiB below MAX_BYTES.
    for (int round = 0; round < 60; ++round) {
        ASSERT_TRUE(doc.PasteFrames(clip, 1).IsOk());
        doc.DeleteFrames(pasted);
    }
    EXPECT_LE(history.GetByteCount(), CAnimationHistory::MAX_BYTES);
    EXPECT_GT(history.GetByteCount(), CAnimationHistory::MAX_BYTES - (6u << 20));
    EXPECT_LT(history.GetStepCount(), 120);
    UndoAll();
    EXPECT_EQ(doc.GetFrameCount(), 1);

    // One step that alone passes the bound is still kept.
    RedoAll();
    // 2100 copies at 131072 bytes are 275,251,200 bytes in one delete step; it is the only step
    // left, and undoing it brings back all 2101 frames.
    clip.frames.resize(2100, clip.frames[0]);
    ASSERT_TRUE(doc.PasteFrames(clip, 1).IsOk());
    std::vector<int> all(2101);
    for (int i = 0; i < 2101; ++i)
        all[static_cast<std::size_t>(i)] = i;
    doc.DeleteFrames(all);
    EXPECT_EQ(history.GetStepCount(), 1);
    history.Undo();
    EXPECT_EQ(doc.GetFrameCount(), 2101);
}

// The memory list is open to its callers: a store changed behind the history's back drops
// the history instead of walking it out of range.
TEST_F(AnimationHistory, AStoreChangedBehindItsBackDropsTheHistory) {
    // Clearing the list directly leaves the memory steps pointing at entries that no longer exist,
    // so Undo returns -1 and the whole history is gone.
    Draw(0, 1, 1);
    doc.StoreInMemory(0);
    doc.StoreInMemory(1);
    doc.GetMemoryList().clear();
    EXPECT_EQ(history.Undo(), -1);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.GetByteCount(), 0u);
}

// Every frame-range operation and an import is one step, taken back and forward whole.
TEST_F(AnimationHistory, EachOperationIsOneStep) {
    // Each case's shown is the frame Undo must return; Draw first leaves one step before the
    // operation, so exactly two steps mean the operation made one.
    CScratchFolder folder("history-");
    const std::string importPath = (folder.GetPath() / "import.tvm").string();
    {
        CTavimoroDoc source;
        source.SetAnimSize(WIDTH, HEIGHT);
        source.OnNewDocument();
        source.AppendFrame();
        source.StoreInMemory(1);
        source.SetDefaultTime(7);
        ASSERT_TRUE(source.OnSaveDocument(importPath).IsOk());
    }
    const struct {
        const char* name;
        std::function<void()> run;
        int shown; // the frame Undo names
    } cases[] = {
        {"duplicate",
         [&] {
             doc.DuplicateFrames({1, 3});
         },
         4},
        {"delete",
         [&] {
             doc.DeleteFrames({0, 2});
         },
         0},
        {"delete all",
         [&] {
             doc.DeleteFrames({0, 1, 2, 3, 4});
         },
         0},
        {"move",
         [&] {
             doc.MoveFrames({0, 3}, 5);
         },
         0},
        {"reverse",
         [&] {
             doc.ReverseFrames({1, 2, 4});
         },
         1},
        {"times",
         [&] {
             doc.SetFramesTime({2, 3}, 9);
         },
         2},
        {"paste",
         [&] {
             ASSERT_TRUE(doc.PasteFrames(doc.CopyFrames({2, 4}), 1).IsOk());
         },
         1},
        {"import", [&] { ASSERT_TRUE(doc.ImportAnimation(importPath, 0).IsOk()); }, 4},
    };
    for (const auto& c : cases) {
        SetUp();
        Draw(2, 3, 3);
        const CSnapshot before = Snap(doc);
        c.run();
        const CSnapshot after = Snap(doc);
        EXPECT_FALSE(after == before) << c.name;
        EXPECT_EQ(history.GetStepCount(), 2) << c.name;
        // Cleared so the undo must set the modified flag again.
        doc.SetModifiedFlag(false);
        EXPECT_EQ(history.Undo(), c.shown) << c.name;
        EXPECT_EQ(Difference(Snap(doc), before), "") << c.name;
        EXPECT_TRUE(doc.IsModified()) << c.name;
        history.Redo();
        EXPECT_EQ(Difference(Snap(doc), after), "") << c.name;
    }
}
