#include "ViewFixture.h"

#include <random>

namespace {

struct COnionCase {
    const char* name;
    int frame;
    int prev, next;
    bool prevOn, nextOn;
    const char* expected; // frame i is black at x = i; 'p'/'n' are the tints
};

class Onion : public CViewTest, public ::testing::WithParamInterface<COnionCase> {};

} // namespace

TEST_P(Onion, ShowsTheRightNeighboursInTheirTints) {
    const COnionCase& c = GetParam();
    Open(5, 1, 5);
    for (int i = 0; i < 5; ++i) {
        std::string row(5, '.');
        row[static_cast<std::size_t>(i)] = '#';
        PaintFrame(i, {row});
    }
    m_doc.SetPrevOverlays(c.prev);
    m_doc.SetNextOverlays(c.next);
    m_view.m_nFrame = c.frame;
    m_view.m_bPrevOverlay = c.prevOn;
    m_view.m_bNextOverlay = c.nextOn;
    m_view.UpdateOnionLayer();
    m_view.ComposeCanvas();
    EXPECT_EQ(ComposeGrid(), Grid{c.expected});
}

INSTANTIATE_TEST_SUITE_P(
    View, Onion,
    ::testing::Values(COnionCase{"FirstFrameHasNoPrevious", 0, 1, 1, true, true, "#n..."},
                      COnionCase{"LastFrameHasNoNext", 4, 1, 1, true, true, "...p#"},
                      COnionCase{"OneEachSide", 2, 1, 1, true, true, ".p#n."},
                      COnionCase{"PreviousCountPastTheStart", 2, 5, 0, true, true, "pp#.."},
                      COnionCase{"NextCountPastTheEnd", 1, 0, 9, true, true, ".#nnn"},
                      COnionCase{"BothSwitchesOff", 2, 3, 3, false, false, "..#.."},
                      COnionCase{"BothCountsZero", 2, 0, 0, true, true, "..#.."},
                      COnionCase{"OnlyNextSwitchOn", 2, 2, 2, false, true, "..#nn"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CViewTest, OverlappingOverlaysAndTheirTints) {
    Open(4, 1, 4);
    PaintFrame(0, {"##.."});
    PaintFrame(1, {"#..."});
    PaintFrame(3, {".##."});
    m_doc.SetPrevOverlays(2);
    m_view.m_nFrame = 2;
    m_view.UpdateOnionLayer();
    m_view.ComposeCanvas();
    // Two previous frames AND to the same tint; previous over next gives their AND.
    EXPECT_EQ(ComposeGrid(), Grid{"pbn."});
    EXPECT_EQ(m_view.m_pComposeBitmap->GetPixelRow(0)[1], PixelFromColor(RGB(136, 154, 136)));

    // Nothing to overlay: the onion surface is white, whatever it held before.
    m_view.m_bPrevOverlay = m_view.m_bNextOverlay = false;
    m_view.UpdateOnionLayer();
    EXPECT_EQ(GridFrom(*m_view.m_pOnionBitmap), Grid{"...."});
}

// Each side's frames are combined in 1 bit and tinted once; the pixels must be those of
// tinting and ANDing every frame on its own. Frames of random ink, widths that end inside a
// byte and a word, one or several frames a side, one side or both.
TEST_F(CViewTest, OnionOfManyOverlaysMatchesTintingEachFrame) {
    struct CCase {
        int frame, prev, next;
        bool prevOn, nextOn;
    };
    const CCase cases[] = {{3, 3, 3, true, true}, {3, 1, 2, true, true},  {6, 9, 9, true, true},
                           {0, 2, 4, true, true}, {3, 3, 3, false, true}, {3, 2, 0, true, true},
                           {2, 1, 1, true, true}};
    std::mt19937 rng(5);
    for (const CSize size : {CSize(17, 3), CSize(33, 2), CSize(64, 2)}) {
        Open(size.cx, size.cy, 7);
        for (int i = 0; i < 7; ++i) {
            Grid rows(static_cast<std::size_t>(size.cy), std::string(size.cx, '.'));
            for (std::string& row : rows)
                for (char& c : row)
                    c = rng() % 3 == 0 ? '#' : '.';
            PaintFrame(i, rows);
        }
        CBitmap expected;
        ASSERT_TRUE(expected.CreateCompatibleBitmap(size.cx, size.cy));
        for (const CCase& c : cases) {
            SCOPED_TRACE("width " + std::to_string(size.cx) + ", frame " + std::to_string(c.frame));
            m_doc.SetPrevOverlays(c.prev);
            m_doc.SetNextOverlays(c.next);
            m_view.m_nFrame = c.frame;
            m_view.m_bPrevOverlay = c.prevOn;
            m_view.m_bNextOverlay = c.nextOn;
            m_view.UpdateOnionLayer();

            CDC dc;
            dc.SelectObject(&expected);
            DWORD_ROP rop = SRCCOPY;
            auto tint = [&](int i, COLORREF colour) {
                dc.SetTextColor(colour);
                dc.BitBlt(0, 0, size.cx, size.cy, &FrameDC(i), 0, 0, rop);
                rop = SRCAND;
            };
            for (int i = c.frame - 1; c.prevOn && i >= std::max(0, c.frame - c.prev); --i)
                tint(i, CR_PREV_TINT);
            for (int i = c.frame + 1; c.nextOn && i <= std::min(6, c.frame + c.next); ++i)
                tint(i, CR_NEXT_TINT);
            dc.SelectObject(static_cast<CBitmap*>(nullptr));
            EXPECT_EQ(GridFrom(*m_view.m_pOnionBitmap, TINTS), GridFrom(expected, TINTS));
        }
    }
}

TEST_F(CViewTest, OnionFadeSetsTheTints) {
    Open(2, 1, 3);
    PaintFrame(0, {"#."});
    PaintFrame(2, {".#"});
    m_view.m_nFrame = 1;
    m_view.m_dOnionFade = 0.5; // v = 128: RGB(0, 0, 128) and RGB(128, 0, 0)
    m_view.UpdateOnionLayer();
    m_view.ComposeCanvas();
    EXPECT_EQ(GridFrom(*m_view.m_pComposeBitmap, {{RGB(0, 0, 128), 'p'}, {RGB(128, 0, 0), 'n'}}),
              Grid{"pn"});
}

TEST_F(CViewTest, ClippedComposeTouchesOnlyTheClip) {
    Open(6, 2);
    m_view.ComposeCanvas();
    PaintFrame(0, {"######", "######"});
    m_view.ComposeCanvas(CRect(-3, 1, 2, 9)); // reaches past the picture: clipped
    EXPECT_EQ(ComposeGrid(), (Grid{"......", "##...."}));
    m_view.OnDraw();
    EXPECT_EQ(ComposeGrid(), (Grid{"######", "######"}));
}

TEST_F(CViewTest, PresentShowsTheZoomedRectangleAtTheMarginsLessTheScroll) {
    Open(6, 4);
    m_view.m_nZoom = 3;
    m_host.m_ptScroll = {10, 5};
    const int mx = m_view.m_nMarginX;
    const int my = m_view.m_nMarginY;
    m_host.m_presented.clear();
    m_view.PresentCanvas(CRect(1, 2, 9, 3));
    m_view.PresentCanvas(CRect(7, 0, 9, 1)); // wholly outside: nothing to show
    m_view.PresentCanvas();
    ASSERT_EQ(m_host.m_presented.size(), 2u);
    EXPECT_EQ(m_host.m_presented[0], CRect(mx + 3 - 10, my + 6 - 5, mx + 18 - 10, my + 9 - 5));
    EXPECT_EQ(m_host.m_presented[1], CRect(mx - 10, my - 5, mx + 18 - 10, my + 12 - 5));
}

// The screen stands in for the canvas widget: each picture pixel becomes a zoom × zoom block.
TEST_F(CViewTest, PresentedPixelsAreZoomedBlocks) {
    Open(3, 2);
    m_host.m_screenSize = {40, 10}; // a short screen gives a small side margin
    m_view.OnInitialUpdate();
    m_host.AttachScreen(m_view, 40, 40);
    PaintFrame(0, {"#..", ".#."});
    m_view.OnDraw();
    m_view.PresentCanvas();
    const int mx = m_view.m_nMarginX;
    const int my = m_view.m_nMarginY;
    const CBitmap& screen = m_host.GetScreen();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool black = (x / 2 == 0 && y / 2 == 0) || (x / 2 == 1 && y / 2 == 1);
            EXPECT_EQ(ColorFromPixel(screen.GetPixelRow(my + y)[mx + x]),
                      black ? CR_BLACK : CR_WHITE)
                << x << "," << y;
        }
    }
}

TEST_F(CViewTest, ClientToImageTruncatesTowardZeroAndClamps) {
    Open(160, 120);
    const int mx = m_view.m_nMarginX;
    const int my = m_view.m_nMarginY;
    // One screen pixel left of the picture.
    m_view.m_nZoom = 2;
    EXPECT_EQ(m_view.ClientToImage({mx - 1, my}, false), CPoint(0, 0));
    m_view.m_nZoom = 1;
    EXPECT_EQ(m_view.ClientToImage({mx - 1, my - 1}, false), CPoint(-1, -1));
    EXPECT_EQ(m_view.ClientToImage({mx - 1, my - 1}, true), CPoint(0, 0));
    // The upper bound is the size itself, one past the last pixel.
    EXPECT_EQ(m_view.ClientToImage({mx + 500, my + 500}, true), CPoint(160, 120));
    // The scroll position moves the picture under the mouse.
    m_view.m_nZoom = 4;
    m_host.m_ptScroll = {40, 8};
    EXPECT_EQ(m_view.ClientToImage({mx - 40 + 4 * 7 + 3, my - 8 + 4 * 9}, false), CPoint(7, 9));

    EXPECT_EQ(m_view.ClampX(-5), 0);
    EXPECT_EQ(m_view.ClampX(161), 160);
    EXPECT_EQ(m_view.ClampY(60), 60);
    EXPECT_EQ(m_view.ClampY(121), 120);
}

TEST_F(CViewTest, ZoomOutsideOneToThirtyIsRefusedButStillReachesTheField) {
    Open(160, 120);
    for (int n : {0, 31}) {
        m_host.m_calls.clear();
        m_view.m_bZoomLatch = true;
        m_view.SetZoom(n);
        EXPECT_EQ(m_view.m_nZoom, 2);
        EXPECT_FALSE(m_view.m_bZoomLatch);
        EXPECT_EQ(m_host.m_calls,
                  std::vector<std::string>{"SetZoomSpin(" + std::to_string(n) + ")"});
    }
}

TEST_F(CViewTest, ZoomSetsScrollSizesKeepsTheMousePixelAndRepaints) {
    Open(160, 120);
    const int mx = m_view.m_nMarginX;
    const int my = m_view.m_nMarginY;
    m_host.m_nScrollLimit[SB_HORZ] = 1700;
    m_host.m_nScrollLimit[SB_VERT] = 500;
    m_host.m_ptCursor = {mx + 20 * 40, my + 20 * 30}; // over pixel (40, 30) at the new zoom
    m_host.m_calls.clear();
    m_view.SetZoom(20);
    EXPECT_EQ(m_view.m_nZoom, 20);
    EXPECT_EQ(m_host.m_scrollTotal, CSize(20 * 160 + 2 * mx, 20 * 120 + 2 * my));
    EXPECT_EQ(m_host.m_scrollPage, CSize(160 + 2 * mx, 120 + 2 * my));
    // The limit is divided first: 1700 / 160 = 10, 500 / 120 = 4.
    EXPECT_EQ(m_host.m_calls,
              (std::vector<std::string>{"SetScrollPos(h,400)", "SetScrollPos(v,120)",
                                        "Invalidate(erase)", "SetZoomSpin(20)"}));

    // A zoom that fits the screen leaves the scroll bars alone.
    m_host.m_calls.clear();
    m_view.SetZoom(3);
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"Invalidate(erase)", "SetZoomSpin(3)"}));
}

TEST_F(CViewTest, ZoomThirtyLatchesTheNextCall) {
    Open(160, 120);
    m_view.SetZoom(30);
    EXPECT_EQ(m_view.m_nZoom, 30);
    EXPECT_TRUE(m_view.m_bZoomLatch);
    m_view.SetZoom(29); // only clears the latch
    EXPECT_EQ(m_view.m_nZoom, 30);
    EXPECT_FALSE(m_view.m_bZoomLatch);
    EXPECT_EQ(m_host.m_nZoomSpin, 29);
    m_view.SetZoom(29);
    EXPECT_EQ(m_view.m_nZoom, 29);
}

// Wired like the shell, where the zoom field calls SetZoom with every value it is given: the
// echo of 30 is swallowed by the latch, and stepping back from 30 still lands.
TEST_F(CViewTest, ZoomFieldEchoStepsBackFromThirty) {
    Open(160, 120);
    m_host.m_pZoomEcho = &m_view;
    m_view.SetZoom(30);
    EXPECT_EQ(m_view.m_nZoom, 30);
    m_view.SetZoom(29);
    EXPECT_EQ(m_view.m_nZoom, 29);
    EXPECT_EQ(m_host.m_nZoomSpin, 29);
    EXPECT_FALSE(m_view.m_bZoomLatch);
}

TEST_F(CViewTest, RefreshOverlaysRebuildsTheOnionAndRepaintsWithoutErasing) {
    Open(2, 1, 2);
    PaintFrame(1, {".#"});
    m_view.m_bNextOverlay = false;
    m_view.UpdateOnionLayer();
    m_view.m_bNextOverlay = true;
    m_host.m_calls.clear();
    m_view.RefreshOverlays();
    EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"Invalidate"});
    m_view.OnDraw(); // what the paint does
    EXPECT_EQ(ComposeGrid(), Grid{".n"});
}
