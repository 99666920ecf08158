// Undo and Redo with the whole-animation history on: edits on any frame, frame operations and
// the memory store are taken back across navigation, each to the frame it concerned; with
// the history off nothing of the per-visit undo changes.
#include "MouseFixture.h"
#include "ScratchFolder.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Everything undo must give back: pictures, times, the memory store.
struct CSnapshot {
    // The raw bitmap bytes of each frame, in document order. The length of the vector also records
    // the frame count.
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<int> times;
    // The bytes of each stored memory bitmap, in list order.
    std::vector<std::vector<std::uint8_t>> memory;
    // The defaulted comparison checks all three vectors member by member, so two snapshots are
    // equal only if count, pictures, times and memory all match.
    bool operator==(const CSnapshot&) const = default;
};

class HistoryAcrossFrames : public CMouseTest {
protected:
    CSnapshot Snapshot() {
        CSnapshot s;
        for (int i = 0; i < m_doc.GetFrameCount(); ++i) {
            const CBitmap& b = *m_doc.GetFrameBitmap(i);
            s.frames.emplace_back(b.GetBits(), b.GetBits() + b.GetByteSize());
            s.times.push_back(m_doc.GetFrameTime(i));
        }
        for (const auto& stored : m_doc.GetMemoryList())
            s.memory.emplace_back(stored->GetBits(), stored->GetBits() + stored->GetByteSize());
        return s;
    }
    // Undo (or Redo) while it is enabled; the number of steps taken.
    int WalkAll(int id) {
        int steps = 0;
        // The cap of 1000 ends the walk if a command never turns disabled, so the test cannot
        // hang.
        while (m_view.IsCommandEnabled(id) && steps < 1000) {
            m_view.OnCommand(id);
            ++steps;
        }
        return steps;
    }
    void OpenWithHistory(int width, int height, int frames) {
        Open(width, height, frames);
        m_view.SetHistoryAcrossFrames(true);
        ASSERT_TRUE(m_view.IsHistoryAcrossFrames());
    }
};

} // namespace

TEST_F(HistoryAcrossFrames, UndoGoesToTheEditedFrameFirst) {
    Open(16, 8, 3);
    // The menu command turns the history on, and it then shows as checked.
    m_view.OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES);
    EXPECT_TRUE(m_view.IsCommandChecked(ID_EDIT_HISTORY_ACROSS_FRAMES));
    const CSnapshot before = Snapshot();
    Drag({{2, 2}, {9, 5}});
    const CSnapshot drawn = Snapshot();
    // The stroke is on frame 0, and the view moves away to frame 2 before the undo.
    m_view.OnCommand(ID_NAV_LAST);
    ASSERT_TRUE(CanUndo()) << "navigation keeps the history";
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(m_view.m_nFrame, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(CountBlack(ComposeGrid()), 0) << "the frame shown is the one undone";
    // Undo does not clear the modified flag.
    EXPECT_TRUE(m_doc.IsModified());
    m_view.OnCommand(ID_NAV_LAST);
    // Redo also goes back to frame 0 first, wherever the view stands.
    m_view.OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(m_view.m_nFrame, 0);
    EXPECT_EQ(Snapshot(), drawn);
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_EDIT_REDO));
}

TEST_F(HistoryAcrossFrames, FrameOperationsAreOneStepEach) {
    OpenWithHistory(16, 8, 4);
    for (int i = 0; i < 4; ++i)
        FrameDC(i).SetPixel(i, 0, CR_BLACK);
    m_doc.SetFrameTime(1, 33);
    m_view.OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES); // off and on: these pixels are the start
    m_view.OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES);
    const CSnapshot start = Snapshot();
    struct CCase {
        const char* name;
        std::function<void()> act;
        // Most cases are one history step. Cases made of two actions say 2.
        int steps = 1;
    };
    const CCase cases[] = {
        {"delete",
         [&] {
             m_view.GoToFrame(2);
             m_host.m_messageBoxAnswers = {IDOK};
             m_view.OnCommand(ID_FRAME_DELETE);
         }},
        {"clear",
         [&] {
             m_view.GoToFrame(1);
             m_host.m_messageBoxAnswers = {IDOK};
             m_view.OnCommand(ID_FRAME_CLEAR);
         }},
        // The field's change and the drag after it are two steps, the drag one of them.
        {"duration field, then an exposure drag",
         [&] {
             // This direct time change stands for the duration field. The live calls after it,
             // ending with a last call of true, must count as one step together.
             m_doc.SetFrameTime(2, 5);
             for (int t = 11; t <= 15; ++t)
                 m_view.SetFrameTimeLive(2, t, false);
             m_view.SetFrameTimeLive(2, 16, true);
         },
         2},
        {"reverse of a range",
         [&] {
             m_view.SelectFrames({0, 1, 2, 3}, 0);
             m_view.OnCommand(ID_FRAME_REVERSE);
         }},
        {"duplicate then move",
         [&] {
             m_view.SelectFrames({1, 2}, 1);
             m_view.OnCommand(ID_FRAME_DUPLICATE);
             m_view.OnMoveFrames(0);
         },
         2},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CSnapshot before = Snapshot();
        // The history's step count before the action, so the difference shows how many steps it
        // added.
        const int steps = m_doc.GetHistory().GetStepCount();
        c.act();
        const CSnapshot after = Snapshot();
        EXPECT_NE(after, before);
        EXPECT_EQ(m_doc.GetHistory().GetStepCount() - steps, c.steps);
        // Undoing exactly as many steps as were added must give back the snapshot from before, and
        // redoing them must give back the one from after.
        for (int i = 0; i < c.steps; ++i)
            m_view.OnCommand(ID_EDIT_UNDO);
        EXPECT_EQ(Snapshot(), before);
        for (int i = 0; i < c.steps; ++i)
            m_view.OnCommand(ID_EDIT_REDO);
        EXPECT_EQ(Snapshot(), after);
    }
    // Each case ends redone, so all its steps stay in the history. Undoing everything must then
    // reach the document as it was before the first case.
    WalkAll(ID_EDIT_UNDO);
    EXPECT_EQ(Snapshot(), start);
}

// The import puts frames before the active one; the edit after it is on the new active frame.
TEST_F(HistoryAcrossFrames, AnEditAfterAnImportIsRecordedToo) {
    // A one-frame GIF of the same size, with one pixel at (15, 7), is written to a scratch folder
    // for the import.
    CScratchFolder scratch{"tvm-history-"};
    const std::string path = (scratch.GetPath() / "other.gif").string();
    {
        CTavimoroDoc other;
        other.SetAnimSize(16, 8);
        other.OnNewDocument();
        other.GetFrameDC(0)->SetPixel(15, 7, CR_BLACK);
        ASSERT_TRUE(other.ExportGif(path).IsOk());
    }
    OpenWithHistory(16, 8, 2);
    // The import goes before frame 1, so the imported frame takes index 1.
    m_view.GoToFrame(1);
    const CSnapshot first = Snapshot();
    m_host.m_fileAnswers.push_back(path);
    m_view.OnCommand(ID_FILE_IMPORT_GIF);
    ASSERT_EQ(m_doc.GetFrameCount(), 3);
    const Grid imported = FrameGrid(1);
    Drag({{2, 2}, {9, 5}});
    const CSnapshot last = Snapshot();
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(m_doc.GetFrameCount(), 3) << "the stroke is a step of its own";
    EXPECT_EQ(FrameGrid(1), imported);
    m_view.OnCommand(ID_EDIT_REDO);
    // After the stroke is redone, undoing everything takes away both the stroke and the import.
    WalkAll(ID_EDIT_UNDO);
    EXPECT_TRUE(Snapshot() == first);
    WalkAll(ID_EDIT_REDO);
    EXPECT_TRUE(Snapshot() == last);
}

// A drag whose last step never came (the strip lost the mouse) must not swallow what follows.
TEST_F(HistoryAcrossFrames, AnExposureDragLeftOpenEndsAtTheNextCommand) {
    OpenWithHistory(16, 8, 2);
    // A live time change whose last call never comes.
    m_view.SetFrameTimeLive(1, 20, false);
    m_view.OnCommand(ID_FRAME_INSERT);
    m_view.OnCommand(ID_FRAME_INSERT);
    // Three steps: the open time change, closed by the first insert, and then the two inserts.
    EXPECT_EQ(m_doc.GetHistory().GetStepCount(), 3);
    m_view.OnCommand(ID_EDIT_UNDO);
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(m_doc.GetFrameCount(), 2);
    EXPECT_EQ(m_doc.GetFrameTime(1), 20);
    m_view.OnCommand(ID_EDIT_UNDO);
    // Only the third undo takes back the time change. The frame's time is 0 again, as it was after
    // Open.
    EXPECT_EQ(m_doc.GetFrameTime(1), 0);
}

TEST_F(HistoryAcrossFrames, TurningItOffLeavesThePerVisitUndo) {
    OpenWithHistory(16, 8, 2);
    Drag({{2, 2}, {9, 5}});
    m_view.OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES);
    EXPECT_FALSE(m_view.IsHistoryAcrossFrames());
    EXPECT_FALSE(CanUndo()) << "the steps went with the history";
    EXPECT_EQ(m_doc.GetHistory().GetStepCount(), 0);
    // With the history off, this stroke belongs only to the visit of frame 0.
    Drag({{1, 1}, {1, 6}});
    m_view.OnCommand(ID_FRAME_NEXT);
    EXPECT_FALSE(CanUndo()) << "a visit's history ends with it";
    m_view.OnCommand(ID_FRAME_PREVIOUS);
    const Grid drawn = FrameGrid(0);
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(0), drawn) << "nothing of the earlier visit is undone";
}

// Each command flips m_bPressureWidth, and the checked state follows it.
TEST_F(HistoryAcrossFrames, PressureWidthIsASwitch) {
    Open(8, 8);
    EXPECT_FALSE(m_view.IsCommandChecked(ID_PEN_PRESSURE_WIDTH));
    m_view.OnCommand(ID_PEN_PRESSURE_WIDTH);
    EXPECT_TRUE(m_view.m_bPressureWidth);
    EXPECT_TRUE(m_view.IsCommandChecked(ID_PEN_PRESSURE_WIDTH));
    m_view.OnCommand(ID_PEN_PRESSURE_WIDTH);
    EXPECT_FALSE(m_view.m_bPressureWidth);
}

// Random work of an animator with the history on; undo to the start gives the first
// document back exactly, redo to the end the last one.
TEST_F(HistoryAcrossFrames, RandomSequencesUndoToTheStartAndRedoToTheEnd) {
    // Fixed seeds make each random sequence the same on every run.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        // pick(n) gives a value from 0 to n − 1.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        OpenWithHistory(24, 16, 3);
        // The first document gets a filled rectangle on frame 1, a time on frame 2 and a memory
        // operation, so it differs from a new one in pictures, times and memory.
        FrameDC(1).FillSolidRect({3, 3, 12, 9}, CR_BLACK);
        m_doc.SetFrameTime(2, 17);
        m_view.MemoryOperation(true, 1);
        m_view.OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES); // restart: this is the first document
        m_view.OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES);
        const CSnapshot first = Snapshot();
        // The kinds chosen are collected and traced after the loop, so a failure shows the whole
        // sequence.
        std::string done;
        for (int step = 0; step < 45; ++step) {
            const int count = m_doc.GetFrameCount();
            // 16 kinds: 0 to 14 each have a case, and the default takes 15.
            const int kind = pick(16);
            done += std::to_string(kind) + " ";
            // Delete and clear get an OK, so they take effect.
            m_host.m_messageBoxAnswers = {IDOK};
            switch (kind) {
            case 0:
            case 1:
                Tool(TOOL_PEN);
                Drag({{pick(24), pick(16)}, {pick(24), pick(16)}, {pick(24), pick(16)}}, pick(2));
                break;
            case 2:
                Tool(TOOL_FILL);
                Click(pick(24), pick(16), pick(2));
                break;
            case 3:
                m_view.GoToFrame(pick(count));
                break;
            case 4:
                m_view.OnCommand(pick(2) ? ID_FRAME_NEXT : ID_NAV_BACK);
                break;
            case 5:
                m_view.OnCommand(ID_FRAME_INSERT);
                break;
            case 6:
                // pick can repeat indices, and SelectFrames merges duplicates.
                m_view.SelectFrames({pick(count)}, pick(count));
                m_view.OnCommand(ID_FRAME_DELETE);
                break;
            case 7:
                m_view.SelectFrames({pick(count), pick(count)}, pick(count));
                m_view.OnCommand(ID_FRAME_DUPLICATE);
                break;
            case 8:
                m_view.SelectFrames({pick(count), pick(count)}, pick(count));
                // Gaps run from 0 to count, so the end of the strip can be chosen too.
                m_view.OnMoveFrames(pick(count + 1));
                break;
            case 9:
                m_view.SelectFrames({pick(count), pick(count), pick(count)}, pick(count));
                m_view.OnCommand(ID_FRAME_REVERSE);
                break;
            case 10:
                m_view.SelectFrames({pick(count)}, pick(count));
                m_view.OnCommand(ID_FRAME_COPY);
                m_view.GoToFrame(pick(count));
                m_view.OnCommand(ID_FRAME_PASTE);
                break;
            case 11:
                m_view.OnCommand(ID_FRAME_CLEAR);
                break;
            case 12:
                m_host.m_frameTimeAnswers = {pick(50)};
                m_view.SelectFrames({pick(count)}, pick(count));
                m_view.OnCommand(ID_FRAME_SET_TIME);
                break;
            case 13:
                m_view.SetFrameTimeLive(pick(count), pick(50), false);
                m_view.SetFrameTimeLive(pick(count), pick(50), true);
                break;
            case 14:
                m_view.MemoryOperation(true, 0);
                break;
            default:
                m_view.MemoryOperation(false, pick(3));
                break;
            }
            // About one step in five is followed by an undo, so the sequence also records new
            // steps after undone ones.
            if (pick(5) == 0)
                m_view.OnCommand(ID_EDIT_UNDO);
        }
        // A last step that always records, so that no undone step is left above the end.
        m_view.OnCommand(ID_FRAME_INSERT);
        SCOPED_TRACE(done);
        const CSnapshot last = Snapshot();
        WalkAll(ID_EDIT_UNDO);
        EXPECT_TRUE(Snapshot() == first);
        WalkAll(ID_EDIT_REDO);
        EXPECT_TRUE(Snapshot() == last);
        // After the walks, the active frame is still a valid index.
        EXPECT_GE(m_view.m_nFrame, 0);
        EXPECT_LT(m_view.m_nFrame, m_doc.GetFrameCount());
    }
}
