// The frame strip's commands (a click shows a frame, a drag moves one) and the zoom keys.
#include "CommandIds.h"
#include "MouseFixture.h"

namespace {

class StripCommands : public CMouseTest {
protected:
    // Frame i carries a black pixel at x = i, so a picture tells which frame it is.
    void OpenMarked(int frames) {
        Open(16, 2, frames);
        for (int i = 0; i < frames; ++i)
            FrameDC(i).SetPixel(i, 0, CR_BLACK);
    }
    // The mark of every frame in order.
    std::vector<int> Marks() {
        std::vector<int> marks;
        for (int i = 0; i < m_doc.GetFrameCount(); ++i)
            marks.push_back(static_cast<int>(FrameGrid(i)[0].find('#')));
        return marks;
    }
    int ShownMark() { return static_cast<int>(ComposeGrid()[0].find('#')); }
};

} // namespace

TEST_F(StripCommands, GoToFrameShowsItAsTheNavigatorDoes) {
    OpenMarked(4);
    Click(15, 1);
    m_doc.SetFrameTime(2, 7);
    m_doc.SetModifiedFlag(false);
    m_view.GoToFrame(2);
    EXPECT_EQ(m_view.m_nFrame, 2);
    EXPECT_EQ(ShownMark(), 2);
    EXPECT_EQ(m_host.m_nDurationSpin, 7);
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_EDIT_UNDO)) << "a new frame starts a new history";
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(StripCommands, GoToFrameLeavesTheActiveFrameAndBadIndicesAlone) {
    OpenMarked(3);
    m_view.GoToFrame(1);
    Click(15, 1);
    for (int n : {1, -1, 3}) {
        m_view.GoToFrame(n);
        EXPECT_EQ(m_view.m_nFrame, 1);
        EXPECT_TRUE(m_view.IsCommandEnabled(ID_EDIT_UNDO)) << "clicking the active frame or "
                                                              "nothing keeps its history, "
                                                           << n;
    }
}

TEST_F(StripCommands, GoToFrameLandsAFloatingSelectionOnItsOwnFrame) {
    OpenMarked(3);
    m_view.FloatSelection(MonoFromGrid({"##"}), {8, 1, 10, 2});
    m_view.GoToFrame(2);
    EXPECT_EQ(FrameGrid(0)[1].substr(8, 2), "##");
    EXPECT_EQ(FrameGrid(2)[1].substr(8, 2), "..");
}

TEST_F(StripCommands, MovingAFrameKeepsTheActiveFrameActive) {
    struct CCase {
        int active, from, to;
        std::vector<int> marks;
        int activeAfter;
    };
    const CCase cases[] = {
        {1, 1, 3, {0, 2, 3, 1}, 3}, // the active frame itself
        {2, 0, 3, {1, 2, 3, 0}, 1}, // one before it goes behind it
        {1, 3, 0, {3, 0, 1, 2}, 2}, // one behind it goes before it
        {0, 2, 3, {0, 1, 3, 2}, 0}, // elsewhere
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        OpenMarked(4);
        m_view.GoToFrame(c.active);
        Click(15, 1);
        m_view.OnMoveFrame(c.from, c.to);
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_EQ(m_view.m_nFrame, c.activeAfter);
        EXPECT_EQ(ShownMark(), c.active) << "the same picture stays on the canvas";
        EXPECT_FALSE(m_view.IsCommandEnabled(ID_EDIT_UNDO));
        EXPECT_TRUE(m_doc.IsModified());
    }
}

TEST_F(StripCommands, MovingAFrameLandsAFloatingSelectionFirstAndRefusesBadIndices) {
    OpenMarked(3);
    m_view.FloatSelection(MonoFromGrid({"##"}), {8, 1, 10, 2});
    m_view.OnMoveFrame(0, 2);
    EXPECT_EQ(FrameGrid(2)[1].substr(8, 2), "##") << "landed on its frame, which moved";
    EXPECT_EQ(m_view.m_nFrame, 2);

    m_doc.SetModifiedFlag(false);
    for (auto [from, to] : {std::pair{1, 1}, {-1, 0}, {0, 3}, {3, 0}})
        m_view.OnMoveFrame(from, to);
    EXPECT_EQ(Marks(), (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(StripCommands, ZoomKeysStepWithinTheLimits) {
    Open(16, 16);
    m_view.OnCommand(ID_ZOOM_IN);
    EXPECT_EQ(m_view.m_nZoom, 3);
    m_view.OnCommand(ID_ZOOM_OUT);
    m_view.OnCommand(ID_ZOOM_OUT);
    EXPECT_EQ(m_view.m_nZoom, 1);
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_ZOOM_OUT));
    m_view.OnCommand(ID_ZOOM_OUT);
    EXPECT_EQ(m_view.m_nZoom, 1);
    for (int i = 0; i < 40; ++i)
        m_view.OnCommand(ID_ZOOM_IN);
    EXPECT_EQ(m_view.m_nZoom, ZOOM_MAX);
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_ZOOM_IN));
    // Unlike the wheel, one key press leaves 30 at once.
    m_view.OnCommand(ID_ZOOM_OUT);
    EXPECT_EQ(m_view.m_nZoom, ZOOM_MAX - 1);
    EXPECT_EQ(m_host.m_nZoomSpin, ZOOM_MAX - 1);
}

TEST_F(StripCommands, ZoomToFitUsesTheWindowsSizeWhenItIsKnown) {
    Open(160, 120);
    m_view.OnCommand(ID_ZOOM_FIT);
    EXPECT_EQ(m_view.m_nZoom, 2) << "no size yet: nothing changes";
    m_host.m_clientSize = {800, 640};
    m_host.m_nScrollLimit[SB_HORZ] = 2000;
    m_view.OnCommand(ID_ZOOM_FIT);
    EXPECT_EQ(m_view.m_nZoom, 5);
    EXPECT_EQ(m_host.m_nZoomSpin, 5);
    // Scrolled past the margin left of the picture, which then fills the width.
    EXPECT_EQ(m_host.m_nScrollPos[SB_HORZ], m_view.m_nMarginX);
    EXPECT_EQ(m_host.m_nScrollPos[SB_VERT], 0);
}

TEST_F(StripCommands, FitZoomIsTheLargestThatShowsTheWholePicture) {
    struct CCase {
        CSize picture, client;
        int zoom;
    };
    const CCase cases[] = {
        {{160, 120}, {800, 620}, 5},   // 800 / 160 = 5, (620 - 20) / 120 = 5
        {{160, 120}, {800, 619}, 4},   // the height under the margin decides
        {{160, 120}, {799, 900}, 4},   // the width decides
        {{1024, 1024}, {800, 600}, 1}, // too big even at 1: the smallest zoom
        {{8, 8}, {1000, 1000}, 30},    // capped at the largest zoom
        {{160, 120}, {0, 0}, 0},       // no window yet
    };
    for (const CCase& c : cases)
        EXPECT_EQ(CTavimoroView::FitZoom(c.picture, c.client, 20), c.zoom)
            << c.client.cx << "x" << c.client.cy;
}
