/*
 * Checks what ComposeCanvas draws as the preview of a pending shape: it lands on the compose
 * bitmap while the frame keeps its pixels. Drag sets the tool, both drag points, the preview width
 * and the ink straight on the view in place of mouse events, and each test then composes and reads
 * the compose bitmap as text rows.
 */
#include "ViewFixture.h"

namespace {

class ToolPreview : public CViewTest {
protected:
    ToolPreview() { Open(8, 3); }

    void Drag(int tool, CPoint start, CPoint end, int width = 1, COLORREF ink = CR_BLACK) {
        m_view.m_nTool = tool;
        m_view.m_ptStart = start;
        m_view.m_ptEnd = end;
        m_view.m_nPreviewWidth = width;
        m_view.m_crPreview = ink;
    }
};

struct CSquareCase {
    const char* name;
    CPoint start, end, constrained;
};

class ShiftedRectangle : public CViewTest, public ::testing::WithParamInterface<CSquareCase> {};

} // namespace

// The line tools preview their end pixel too; the frame itself is not touched.
TEST_F(ToolPreview, LinePreviewIncludesTheEndPixel) {
    // From (1, 1) to (4, 1) each of these tools covers x 1 to 4 inclusive.
    for (int tool : {TOOL_LINE, TOOL_POLYLINE, TOOL_PARALLEL_LINES}) {
        Drag(tool, {1, 1}, {4, 1});
        m_view.ComposeCanvas();
        EXPECT_EQ(ComposeGrid(), (Grid{"........", ".####...", "........"})) << tool;
        EXPECT_EQ(FrameGrid(0), (Grid{"........", "........", "........"}));
    }
    // No shape pending, no preview.
    m_view.m_nPreviewWidth = -1;
    m_view.ComposeCanvas();
    // The parallel-lines tool and both points are still set, so the width alone turns the preview
    // off.
    EXPECT_EQ(ComposeGrid()[1], "........");
}

TEST_F(ToolPreview, PenAndFillDrawNoPreview) {
    for (int tool : {TOOL_SELECTION, TOOL_PEN, TOOL_FILL}) {
        Drag(tool, {1, 1}, {4, 1}, 3);
        m_view.ComposeCanvas();
        EXPECT_EQ(ComposeGrid(), (Grid{"........", "........", "........"})) << tool;
    }
}

// Black ink through the all-white tone 17 shows a white outline; otherwise it shows the tone.
TEST_F(ToolPreview, OutlinePreviewWhiteForToneSeventeen) {
    PaintFrame(0, {"########", "########", "########"});
    // Rectangles stop before their end point: (0, 0) to (5, 3) outlines x 0 to 4 and y 0 to 2, and
    // the black frame shows inside the outline and to its right.
    Drag(TOOL_RECTANGLE, {0, 0}, {5, 3});
    m_view.m_nTone = 17;
    m_view.ComposeCanvas();
    EXPECT_EQ(ComposeGrid(), (Grid{".....###", ".###.###", ".....###"}));
    m_view.m_nTone = 0;
    PaintFrame(0, {"........", "........", "........"});
    m_view.ComposeCanvas();
    EXPECT_EQ(ComposeGrid(), (Grid{"#####...", "#...#...", "#####..."}));
}

TEST_F(ToolPreview, FilledPreviewHasASolidOutlineAndATonedInside) {
    Open(16, 8);
    m_view.m_nTone = 8; // 55 AA …: a checkerboard
    Drag(TOOL_FILLED_RECTANGLE, {1, 1}, {11, 7});
    m_view.ComposeCanvas();
    const Grid shown = ComposeGrid();
    for (int y = 1; y < 7; ++y) {
        for (int x = 1; x < 11; ++x) {
            // With (11, 7) exclusive the outline runs along x 1 and 10 and y 1 and 6; inside, (2,
            // 3) has an odd sum and is black, while (2, 2) stays white.
            const bool border = y == 1 || y == 6 || x == 1 || x == 10;
            const char tone = (x + y) % 2 == 1 ? '#' : '.';
            EXPECT_EQ(shown[y][x], border ? '#' : tone) << x << "," << y;
        }
    }
}

TEST_F(ToolPreview, EllipseIsCentredOnTheStart) {
    Open(24, 24);
    // The radii come from the start: 14 − 10 = 4 across and 10 − 7 = 3 down, so the box spans 10 ±
    // 4 by 10 ± 3.
    Drag(TOOL_ELLIPSE, {10, 10}, {14, 7});
    m_view.ComposeCanvas();
    // Inscribed in (6, 7)–(14, 13), right and bottom exclusive.
    int left = 99, top = 99, right = -1, bottom = -1;
    const Grid shown = ComposeGrid();
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            if (shown[y][x] != '#')
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    EXPECT_EQ(CRect(left, top, right + 1, bottom + 1), CRect(6, 7, 14, 13));
}

// With Shift the rectangle preview squares the end point itself, so the release draws the
// square that was shown.
TEST_P(ShiftedRectangle, SquaresTheEndPointByTheDragDirection) {
    const CSquareCase& c = GetParam();
    Open(40, 40);
    m_host.m_bShift = true;
    m_view.m_nTool = TOOL_RECTANGLE;
    m_view.m_ptStart = c.start;
    m_view.m_ptEnd = c.end;
    m_view.m_nPreviewWidth = 1;
    m_view.ComposeCanvas();
    // ComposeCanvas writes the squared point back into m_ptEnd, and that is what is checked.
    EXPECT_EQ(m_view.m_ptEnd, c.constrained);
}

// Right-down from (10, 10) to (30, 15) spans 20 by 5 and ends on (15, 15), a side of 5; both
// left-going cases end on a side of 20.
INSTANTIATE_TEST_SUITE_P(
    View, ShiftedRectangle,
    ::testing::Values(CSquareCase{"RightDownTakesTheSmaller", {10, 10}, {30, 15}, {15, 15}},
                      CSquareCase{"LeftDownTakesTheHorizontal", {30, 10}, {10, 15}, {10, 30}},
                      CSquareCase{"RightUpTakesTheVertical", {10, 20}, {30, 15}, {15, 15}},
                      CSquareCase{"LeftUpTakesTheLarger", {30, 30}, {10, 15}, {10, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConstrainSquare, CentredBoxGivesACircleOfTheSmallerRadius) {
    CPoint end(17, 4);
    // Both offsets from the centre become the smaller radius, 6, and keep their signs: (17, 4)
    // becomes (10 + 6, 10 − 6).
    CTavimoroView::ConstrainSquare(CRect(3, 4, 17, 16), {10, 10}, end); // rx 7, ry 6
    EXPECT_EQ(end, CPoint(16, 4));
    end = {13, 0};
    // Here the smaller radius is 3: the x offset of +3 stays, and the y offset of −10 becomes −3,
    // giving (13, 7).
    CTavimoroView::ConstrainSquare(CRect(7, 0, 13, 20), {10, 10}, end); // rx 3, ry 10
    EXPECT_EQ(end, CPoint(13, 7));
}
