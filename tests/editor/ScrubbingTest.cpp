// Scrubbing along the strip's ruler: each frame shown at once without the onion skin, the
// skin back at the end, and nothing recorded or marked on the way.
#include "MouseFixture.h"

#include <string>
#include <vector>

namespace {

class Scrubbing : public CMouseTest {
protected:
    // Frame i carries a black pixel at x = i and time i + 1.
    void OpenMarked(int frames, int height = 2) {
        Open(16, height, frames);
        for (int i = 0; i < frames; ++i) {
            FrameDC(i).SetPixel(i, 0, CR_BLACK);
            m_doc.SetFrameTime(i, i + 1);
        }
        m_view.UpdateOnionLayer();
        m_doc.SetModifiedFlag(false);
    }
    // What the canvas shows in row 0: '#' ink, 'p'/'n'/'b' the onion tints, '.' paper.
    std::string ShownRow() { return ComposeGrid()[0]; }
};

} // namespace

TEST_F(Scrubbing, ShowsEachFrameAtOnceWithoutTheOnionSkin) {
    OpenMarked(4);
    m_view.GoToFrame(1);
    ASSERT_EQ(ShownRow().substr(0, 4), "p#n.");
    struct CStep {
        int frame;
        const char* row;
    };
    const CStep steps[] = {{2, "..#."}, {0, "#..."}, {3, "...#"}, {-1, "...#"}, {9, "...#"}};
    for (const CStep& s : steps) {
        SCOPED_TRACE(s.frame);
        m_view.ScrubToFrame(s.frame);
        EXPECT_EQ(ShownRow().substr(0, 4), s.row);
        EXPECT_EQ(m_host.m_nDurationSpin, m_doc.GetFrameTime(m_view.m_nFrame));
        EXPECT_EQ(m_view.GetFrameSelection(), std::vector<int>{m_view.m_nFrame});
    }
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_EDIT_UNDO));
    m_view.EndScrub();
    EXPECT_EQ(m_view.m_nFrame, 3);
    EXPECT_EQ(ShownRow().substr(0, 4), "..p#") << "the skin follows on release";
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(Scrubbing, EndingWhereItBeganKeepsTheVisitsUndo) {
    struct CCase {
        std::vector<int> path;
        bool bUndoKept;
    };
    const CCase cases[] = {{{0, 2, 1}, true}, {{0, 2}, false}, {{1}, true}};
    for (const CCase& c : cases) {
        OpenMarked(3);
        m_view.GoToFrame(1);
        Drag({{8, 0}, {12, 1}});
        const Grid drawn = FrameGrid(1);
        m_doc.SetModifiedFlag(false);
        for (int frame : c.path)
            m_view.ScrubToFrame(frame);
        m_view.EndScrub();
        EXPECT_EQ(CanUndo(), c.bUndoKept);
        EXPECT_EQ(FrameGrid(1), drawn);
        EXPECT_FALSE(m_doc.IsModified());
        if (c.bUndoKept) {
            m_view.OnCommand(ID_EDIT_UNDO);
            EXPECT_EQ(FrameGrid(1)[0].substr(8), "........") << "the stroke taken back";
        }
    }
}

TEST_F(Scrubbing, LandsAFloatingSelectionOnItsFrameAndRecordsNoStep) {
    OpenMarked(3, 8);
    m_view.SetHistoryAcrossFrames(true);
    Tool(TOOL_SELECTION);
    Drag({{0, 0}, {6, 6}});
    Drag({{3, 3}, {8, 3}});
    ASSERT_FALSE(m_view.m_rcSelOrig.IsRectEmpty());
    const int steps = m_doc.GetHistory().GetStepCount();
    m_view.ScrubToFrame(2);
    EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
    EXPECT_EQ(FrameGrid(0)[0].substr(0, 8), ".....#..") << "landed on the frame it was made on";
    m_view.ScrubToFrame(1);
    m_view.EndScrub();
    // The landing ends the lift's step; the scrub itself adds none.
    EXPECT_LE(m_doc.GetHistory().GetStepCount(), steps + 1);
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(m_view.m_nFrame, 0);
    EXPECT_EQ(FrameGrid(0)[0].substr(0, 8), "#.......");
}

// A command that arrives mid-scrub finds the frame reached shown as navigation shows it.
TEST_F(Scrubbing, ACommandEndsTheScrub) {
    OpenMarked(3);
    m_view.ScrubToFrame(2);
    m_view.OnCommand(ID_FRAME_INSERT);
    EXPECT_EQ(m_view.m_nScrubStart, -1);
    EXPECT_EQ(m_doc.GetFrameCount(), 4);
    EXPECT_EQ(m_view.m_nFrame, 2);
    EXPECT_EQ(ShownRow().substr(0, 4), ".pn.") << "the blank frame between its neighbours";
}
