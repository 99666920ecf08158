// The rectangular selection through the mouse: the lift and its paste back, the four modes'
// drags, transparency, undo while floating, the outline on the window and the hit tests.
#include "MouseFixture.h"
#include "SelQuadPixels.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

// Fixture for the mouse-driven selection tests. Its helpers build expected grids with '#' for ink
// and '.' for paper, the same characters FrameGrid and ComposeGrid return.
class Selection : public CMouseTest {
protected:
    // Each test gets a fresh 40 × 30 picture with the selection tool chosen. The host's outline
    // view is set to this view, and the outline checks below compare what is in m_host.m_outlines.
    Selection() {
        Open(40, 30);
        m_host.m_pOutlineView = &m_view;
        Tool(TOOL_SELECTION);
    }

    static Grid Pattern(int width, int height) { return InkInEveryRowAndColumn(width, height); }
    // One string per row, so White(40, 30) has 30 rows of 40 characters, indexed rows[y][x].
    static Grid White(int width, int height) { return Grid(height, std::string(width, '.')); }
    // The rectangle's right and bottom are passed on as ends, so {10, 10, 20, 15} gives the 5 rows
    // of 10 that a 10 × 5 lifted bitmap is compared with.
    static Grid Part(const Grid& rows, const CRect& r) {
        return GridPart(rows, r.left, r.top, r.right, r.bottom);
    }
    // White with black over the part of r that lies on the 40 × 30 picture.
    static Grid Block(const CRect& r) {
        // Only the part inside the picture is inked. For {-2, 2, 34, 14} the loops run x from 0 to
        // 33 and y from 2 to 13, so an expected rectangle reaching off the picture still matches
        // what lands.
        Grid rows = White(40, 30);
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, 30); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, 40); ++x)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '#';
        return rows;
    }
    // The mode commands are consecutive ids from ID_SELMODE_SCALE, so adding a mode index names
    // that mode's command. The loop from ID_SELMODE_SCALE to ID_SELMODE_DISTORT below relies on
    // the same order.
    void Mode(int mode) { m_view.OnCommand(ID_SELMODE_SCALE + mode); }
    // The rubber band from one corner to the other, released there: the lift.
    void Select(int x1, int y1, int x2, int y2) { Drag({{x1, y1}, {(x1 + x2) / 2, y2}, {x2, y2}}); }
};

} // namespace

// Runs twice in one fixture, once per transparency setting. PaintFrame restores the picture and
// the paste click returns the tool to TOOL_SELECTION, so the second pass starts like the first.
TEST_F(Selection, LiftLeavesAWhiteHoleAndPastesBackUnchanged) {
    const Grid picture = Pattern(40, 30);
    for (bool transparent : {true, false}) {
        PaintFrame(0, picture);
        m_view.m_bTransparent = transparent;
        Select(10, 10, 20, 15);
        EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING);
        EXPECT_EQ(m_view.m_rcSelOrig, CRect(10, 10, 20, 15));
        EXPECT_EQ(m_view.m_rcSel, m_view.m_rcSelOrig);
        ASSERT_TRUE(m_view.m_pSelBitmap);
        EXPECT_EQ(GridFrom(*m_view.m_pSelBitmap), Part(picture, {10, 10, 20, 15}));
        // replace(10, 10, 10, '.') blanks columns 10 to 19 in rows 10 to 14, exactly the 10 × 5
        // area lifted.
        Grid hole = picture;
        for (int y = 10; y < 15; ++y)
            hole[static_cast<std::size_t>(y)].replace(10, 10, 10, '.');
        EXPECT_EQ(FrameGrid(0), hole);
        // The frame now has the hole, but the floating bitmap sits over it at the same place, so
        // the composed canvas must still equal the untouched picture.
        m_view.ComposeCanvas();
        EXPECT_EQ(ComposeGrid(), picture) << "the picture floats in place";

        // The pixels go back exactly where they came from, so the pasted frame equals the original
        // in both transparency settings.
        Click(35, 25); // outside: paste back
        EXPECT_EQ(FrameGrid(0), picture) << "transparent " << transparent;
        EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
        EXPECT_EQ(m_view.m_nTool, TOOL_SELECTION);
    }
}

// A press and release on one point draws no band, so the tool stays on selection, no undo step is
// recorded and the frame is untouched.
TEST_F(Selection, ClickWithoutMovementLiftsNothing) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    Click(12, 12);
    EXPECT_EQ(m_view.m_nTool, TOOL_SELECTION);
    EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(FrameGrid(0), picture);
}

// However the band is dragged, the same rectangle is lifted.
TEST_F(Selection, RubberBandInEveryDirectionLiftsTheSamePixels) {
    const Grid picture = Pattern(40, 30);
    Grid hole = picture;
    for (int y = 10; y < 15; ++y)
        hole[static_cast<std::size_t>(y)].replace(10, 10, 10, '.');
    // Each band starts on a different corner and ends on the opposite one; all four must normalise
    // to (10, 10)-(20, 15).
    const struct {
        const char* direction;
        CPoint from, to;
    } bands[] = {{"down-right", {10, 10}, {20, 15}},
                 {"up-left", {20, 15}, {10, 10}},
                 {"up-right", {10, 15}, {20, 10}},
                 {"down-left", {20, 10}, {10, 15}}};
    for (const auto& band : bands) {
        SCOPED_TRACE(band.direction);
        PaintFrame(0, picture);
        // Select also passes through the middle x on the end row before releasing, so every band
        // has an intermediate move.
        Select(band.from.x, band.from.y, band.to.x, band.to.y);
        EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING);
        EXPECT_EQ(m_view.m_rcSelOrig, CRect(10, 10, 20, 15));
        ASSERT_TRUE(m_view.m_pSelBitmap);
        EXPECT_EQ(GridFrom(*m_view.m_pSelBitmap), Part(picture, {10, 10, 20, 15}));
        EXPECT_EQ(FrameGrid(0), hole);
        Click(35, 25);
        EXPECT_EQ(FrameGrid(0), picture);
    }
}

// Past the frame the lifted picture is paper, so moving it in brings no ink along.
TEST_F(Selection, RubberBandPastTheFrameLiftsPaperThere) {
    // The 15 × 15 band from (30, 20) reaches 5 pixels past the right and bottom edges and is kept
    // unclipped. Bitmap rows and columns 0 to 9 cover the black picture. Bitmap row 12 is picture
    // row 32, and bitmap columns 10 to 14 are picture columns 40 to 44; both lie off the picture.
    PaintBlack();
    Select(30, 20, 45, 35);
    EXPECT_EQ(m_view.m_rcSelOrig, CRect(30, 20, 45, 35));
    const Grid image = GridFrom(*m_view.m_pSelBitmap);
    EXPECT_EQ(Part(image, {0, 0, 10, 10}), Grid(10, std::string(10, '#')));
    EXPECT_EQ(image[12], std::string(15, '.'));
    EXPECT_EQ(image[3].substr(10), std::string(5, '.'));
}

// Row 5 is black in columns 2 to 11 and column 25 is black from top to bottom. The 10 × 5 lift of
// rows 3 to 7 carries row 5 as its third row.
TEST_F(Selection, TransparentKeepsTheLinesBelowOpaqueCoversThem) {
    for (bool transparent : {true, false}) {
        Grid frame = White(40, 30);
        frame[5].replace(2, 10, 10, '#'); // a line to lift
        for (int y = 0; y < 30; ++y)      // a line to move it onto
            frame[static_cast<std::size_t>(y)][25] = '#';
        PaintFrame(0, frame);
        m_view.m_bTransparent = transparent;
        Select(2, 3, 12, 8);
        // The shift turns (2, 3)-(12, 8) into (17, 10)-(27, 15), so the lifted line lands on row
        // 12, columns 17 to 26, across the column 25 line.
        Drag({{6, 5}, {20, 10}, {21, 12}}); // inside: move by (15, 7)
        EXPECT_EQ(m_view.m_rcSel, CRect(17, 10, 27, 15));
        Click(35, 2);
        const Grid after = FrameGrid(0);
        EXPECT_EQ(after[12].substr(17, 10), std::string(10, '#'));
        // The old area stays white in columns 2 to 11 in both settings; only column 25, outside
        // the old rectangle, stays black.
        EXPECT_EQ(after[5], std::string(25, '.') + "#" + std::string(14, '.'))
            << "the hole stays white";
        // Row 13 of the moved rectangle is white in the selection.
        EXPECT_EQ(after[13][25], transparent ? '#' : '.') << "transparent " << transparent;
        // Row 20 lies below the moved rectangle, so column 25 there is black in both settings.
        EXPECT_EQ(after[20][25], '#');
    }
}

// One drag on a lifted solid block: mode picks the scaling rule, press picks the handle or the
// inside, and expected is the rectangle after the move. lifted defaults to (10, 10)-(30, 20), a 20
// × 10 block.
struct CScaleCase {
    const char* name;
    int mode;
    CPoint press, release;
    CRect expected;
    CRect lifted{10, 10, 30, 20};
};

// Lets the test framework show a case by its name alone in failure messages.
void PrintTo(const CScaleCase& c, std::ostream* os) {
    *os << c.name;
}

// Combines the Selection fixture with a CScaleCase parameter.
class ScaleDrag : public Selection, public ::testing::WithParamInterface<CScaleCase> {};

// A solid block lifted: wherever it is stretched to, the ink shown is exactly the new
// rectangle, at the drag step itself, with the outline around it.
TEST_P(ScaleDrag, ReshapesTheSelection) {
    const CScaleCase& c = GetParam();
    Mode(c.mode);
    PaintFrame(0, Block(c.lifted));
    Select(c.lifted.left, c.lifted.top, c.lifted.right, c.lifted.bottom);
    // Press and move without a release, so the checks below see the drag step itself, before any
    // landing.
    Down(c.press.x, c.press.y);
    Move(c.release.x, c.release.y);
    EXPECT_EQ(m_view.m_rcSel, c.expected);
    EXPECT_EQ(ComposeGrid(), Block(c.expected));
    CSelOutline outline;
    // The host must hold exactly one outline, the one the view builds for the expected rectangle;
    // the band's outline is no longer in the list.
    ASSERT_TRUE(m_view.MakeSelFrameOutline(c.expected, 4, outline));
    EXPECT_EQ(m_host.m_outlines, std::vector<CSelOutline>{outline});
    Up(c.release.x, c.release.y);
    EXPECT_EQ(m_view.m_rcSel, c.expected);
    // (39, 29) lies outside every expected rectangle in the table, so this click pastes the
    // selection.
    Click(39, 29);
    EXPECT_EQ(FrameGrid(0), Block(c.expected)) << "lands as shown";
}

// InsideMoves presses at (15, 12) and releases at (12, 17), a shift of (−3, 5) that gives (7,
// 15)-(27, 25). UniformWideTopUp raises the top of the 24 × 8 block from 6 to 2, so the height
// goes from 8 to 12. The width grows by the same 1.5 to 36, centred on x = 16, giving (−2, 2)-(34,
// 14). TopPastBottom releases at y = 28, past the bottom at 20, and the top stops at 19.
INSTANTIATE_TEST_SUITE_P(
    View, ScaleDrag,
    ::testing::Values(
        CScaleCase{
            "TopPastBottomStopsAtOnePixel", SELMODE_SCALE, {20, 10}, {20, 28}, {10, 19, 30, 20}},
        CScaleCase{
            "BottomPastTopStopsAtOnePixel", SELMODE_SCALE, {20, 20}, {20, 2}, {10, 10, 30, 11}},
        CScaleCase{
            "LeftPastRightStopsAtOnePixel", SELMODE_SCALE, {10, 15}, {38, 15}, {29, 10, 30, 20}},
        CScaleCase{
            "RightPastLeftStopsAtOnePixel", SELMODE_SCALE, {30, 15}, {1, 15}, {10, 10, 11, 20}},
        // Stopping exactly on the opposite edge leaves one pixel too.
        CScaleCase{
            "TopOntoBottomLeavesOnePixel", SELMODE_SCALE, {20, 10}, {20, 20}, {10, 19, 30, 20}},
        CScaleCase{
            "BottomOntoTopLeavesOnePixel", SELMODE_SCALE, {20, 20}, {20, 10}, {10, 10, 30, 11}},
        CScaleCase{
            "LeftOntoRightLeavesOnePixel", SELMODE_SCALE, {10, 15}, {30, 15}, {29, 10, 30, 20}},
        CScaleCase{
            "RightOntoLeftLeavesOnePixel", SELMODE_SCALE, {30, 15}, {10, 15}, {10, 10, 11, 20}},
        CScaleCase{"UniformTopOntoBottomLeavesOnePixel",
                   SELMODE_UNIFORM_SCALE,
                   {20, 10},
                   {20, 20},
                   {19, 19, 21, 20}},
        CScaleCase{"UniformBottomOntoTopLeavesOnePixel",
                   SELMODE_UNIFORM_SCALE,
                   {20, 20},
                   {20, 10},
                   {19, 10, 21, 11}},
        CScaleCase{"UniformLeftOntoRightLeavesOnePixel",
                   SELMODE_UNIFORM_SCALE,
                   {10, 15},
                   {30, 15},
                   {29, 15, 30, 16}},
        CScaleCase{"UniformRightOntoLeftLeavesOnePixel",
                   SELMODE_UNIFORM_SCALE,
                   {30, 15},
                   {10, 15},
                   {10, 15, 11, 16}},
        CScaleCase{"CornerMovesBothEdges", SELMODE_SCALE, {30, 20}, {34, 25}, {10, 10, 34, 25}},
        CScaleCase{"InsideMoves", SELMODE_SCALE, {15, 12}, {12, 17}, {7, 15, 27, 25}},
        CScaleCase{"UniformTopUpDoublesAroundTheCentre",
                   SELMODE_UNIFORM_SCALE,
                   {20, 10},
                   {20, 0},
                   {0, 0, 40, 20}},
        CScaleCase{"UniformRightEdgeKeepsProportions",
                   SELMODE_UNIFORM_SCALE,
                   {30, 15},
                   {20, 15},
                   {10, 13, 20, 17}},
        // Proportions asking for less than a pixel still leave one: the picture stays.
        CScaleCase{
            "UniformNeverVanishes", SELMODE_UNIFORM_SCALE, {30, 15}, {0, 15}, {10, 15, 11, 16}},
        // A 24 × 8 selection away from the diagonal: a width taken for a height, or a centre
        // taken from the wrong axis, lands elsewhere.
        CScaleCase{"UniformWideTopUp",
                   SELMODE_UNIFORM_SCALE,
                   {16, 6},
                   {16, 2},
                   {-2, 2, 34, 14},
                   {4, 6, 28, 14}},
        CScaleCase{"UniformWideBottomDown",
                   SELMODE_UNIFORM_SCALE,
                   {16, 14},
                   {16, 16},
                   {1, 6, 31, 16},
                   {4, 6, 28, 14}},
        CScaleCase{"UniformWideLeftIn",
                   SELMODE_UNIFORM_SCALE,
                   {4, 10},
                   {10, 10},
                   {10, 7, 28, 13},
                   {4, 6, 28, 14}},
        CScaleCase{"UniformWideRightOut",
                   SELMODE_UNIFORM_SCALE,
                   {28, 10},
                   {34, 10},
                   {4, 5, 34, 15},
                   {4, 6, 28, 14}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the selection's top row is ink. Raising the uniform top from 10 to 0 gives (0, 0)-(40, 20),
// twice the size, so the one-pixel row lands as two full-width rows.
TEST_F(Selection, UniformStretchShowsThePictureDoubled) {
    Grid frame = White(40, 30);
    frame[10].replace(10, 20, 20, '#'); // the selection's top row
    PaintFrame(0, frame);
    Mode(SELMODE_UNIFORM_SCALE);
    Select(10, 10, 30, 20);
    Drag({{20, 10}, {20, 0}});
    Click(39, 29);
    const Grid after = FrameGrid(0);
    EXPECT_EQ(BlackBounds(after), CRect(0, 0, 40, 2));
}

// Drawn on the window by inversion: the rubber band and the drags of the rotate and distort
// modes only move the outline, nothing is presented until the release.
TEST_F(Selection, OutlineFollowsTheMouseWithoutRedrawingThePicture) {
    // While the band is dragged no frame is presented and only the latest outline is kept; on
    // release that same outline stays for the lifted selection.
    PaintFrame(0, Pattern(40, 30));
    CSelOutline expected;
    Down(5, 5);
    // Counted after the press, so only the moves are checked for presents.
    const std::size_t presents = m_host.m_presented.size();
    Move(9, 8);
    Move(12, 9);
    ASSERT_TRUE(m_view.MakeSelFrameOutline({5, 5, 12, 9}, 4, expected));
    EXPECT_EQ(m_host.m_outlines, std::vector<CSelOutline>{expected});
    EXPECT_EQ(m_host.m_presented.size(), presents);
    Up(12, 9);
    EXPECT_EQ(m_host.m_outlines, std::vector<CSelOutline>{expected})
        << "the band becomes the selection's";

    // In the rotate and distort modes the lifted selection is outlined as a quadrilateral from
    // m_ptQuad. Dragging its bottom-right corner moves only the outline until Up; then a present
    // follows and the canvas changes.
    for (int mode : {SELMODE_ROTATE, SELMODE_DISTORT}) {
        // Pastes whatever the previous round left floating, since (1, 28) lies outside it.
        Click(1, 28);
        Mode(mode);
        Select(10, 10, 30, 20);
        ASSERT_TRUE(m_view.MakeSelQuadOutline(m_view.m_ptQuad, 4, expected));
        EXPECT_EQ(m_host.m_outlines, std::vector<CSelOutline>{expected}) << "rectangle replaced";
        const std::size_t before = m_host.m_presented.size();
        m_view.ComposeCanvas();
        const Grid composed = ComposeGrid();
        Down(30, 20);
        Move(33, 26);
        EXPECT_EQ(m_host.m_presented.size(), before) << "mode " << mode;
        ASSERT_TRUE(m_view.MakeSelQuadOutline(m_view.m_ptQuad, 4, expected));
        EXPECT_EQ(m_host.m_outlines, std::vector<CSelOutline>{expected}) << "mode " << mode;
        Up(33, 26);
        EXPECT_GT(m_host.m_presented.size(), before);
        // The same value the transparency toggle test expects once its drag has ended.
        EXPECT_EQ(m_view.m_nHandle, 10);
        EXPECT_NE(ComposeGrid(), composed) << "remapped at the release";
    }
}

// m_nSelMode is set directly with nothing lifted, so only the outline built from a rectangle is
// checked: 8 handles in scale mode, 4 in the others.
TEST_F(Selection, OutlineHandlesDependOnTheMode) {
    for (auto [mode, handles] : {std::pair{SELMODE_SCALE, 8}, std::pair{SELMODE_UNIFORM_SCALE, 4},
                                 std::pair{SELMODE_ROTATE, 4}, std::pair{SELMODE_DISTORT, 4}}) {
        m_view.m_nSelMode = mode;
        CSelOutline outline;
        ASSERT_TRUE(m_view.MakeSelFrameOutline({10, 10, 30, 20}, 4, outline));
        // Rubber bands of the rotate and distort modes have corner handles only.
        EXPECT_EQ(outline.nHandles, handles) << mode;
        const CRect w = m_view.ImageToClient({10, 10, 30, 20});
        // ptCorner[0] is the top-left of the client rectangle and ptCorner[2] its last pixel
        // inside, one less than right and bottom.
        EXPECT_EQ(outline.ptCorner[0], w.TopLeft());
        EXPECT_EQ(outline.ptCorner[2], CPoint(w.right - 1, w.bottom - 1));
    }
    // A collapsed quadrilateral and an empty rectangle give no outline, so both calls return
    // false.
    const CPoint cleared[4];
    CSelOutline outline;
    EXPECT_FALSE(m_view.MakeSelQuadOutline(cleared, 4, outline));
    EXPECT_FALSE(m_view.MakeSelFrameOutline({}, 4, outline));
}

// Only the top row is ink and the mode is opaque. The lifted (10, 10)-(30, 20) turns around its
// middle, (20, 15).
TEST_F(Selection, RotateQuarterTurnAndMoveOfTheCentre) {
    Grid frame = White(40, 30);
    frame[10].replace(10, 20, 20, '#'); // the selection's top row
    PaintFrame(0, frame);
    Mode(SELMODE_ROTATE);
    m_view.m_bTransparent = false;
    Select(10, 10, 30, 20);
    ASSERT_EQ(m_view.m_ptCentre, CPoint(20, 15));

    // Inside: the quadrilateral moves and does not turn.
    Drag({{20, 15}, {24, 16}, {25, 18}});
    // Pressing inside at (20, 15) and releasing at (25, 18) shifts everything by (5, 3): the
    // centre goes to (25, 18), the corners to (15, 13) and (35, 23), and the angle stays 0.
    EXPECT_EQ(m_view.m_fAngle, 0.0f);
    EXPECT_EQ(m_view.m_ptCentre, CPoint(25, 18));
    EXPECT_EQ(m_view.m_ptQuad[0], CPoint(15, 13));
    EXPECT_EQ(m_view.m_ptQuad[2], CPoint(35, 23));

    // The bottom-right corner, (10, 5) from the centre, a quarter turn clockwise to (−5, 10).
    Drag({{35, 23}, {20, 28}});
    // The target (20, 28) is (−5, 10) from the centre (25, 18), a quarter turn of the corner's
    // (10, 5), so the angle is within 0.01 of π/2.
    EXPECT_NEAR(m_view.m_fAngle, 1.5708, 0.01);
    EXPECT_EQ(m_view.m_ptQuad[0].x - m_view.m_ptQuad[3].x, 10 - 1) << "width 10 truncated";
    Click(1, 1);
    // The top row is now a column at the right.
    const CRect ink = BlackBounds(FrameGrid(0));
    EXPECT_LE(ink.Width(), 3);
    EXPECT_GE(ink.Height(), 19);
    EXPECT_GE(ink.left, 27);
}

// The press lands on the bottom-right corner itself, yet the angle changes. It becomes 1.57 minus
// acos(0), which is π/2, so about −0.0008, the same small angle the quad drawing tests include.
TEST_F(Selection, RotatePressWithoutMoveTurnsByTheRoundingOfOnePointFiftySeven) {
    Mode(SELMODE_ROTATE);
    Select(10, 10, 30, 20);
    Click(30, 20);
    EXPECT_FLOAT_EQ(m_view.m_fAngle, 1.57f - std::acos(0.0f));
    EXPECT_NEAR(m_view.m_fAngle, -0.0008, 0.0001);
}

// A one-pixel selection has its centre on its top-left corner: no direction, no turn.
TEST_F(Selection, RotateAroundACornerOnTheCentreKeepsTheAngle) {
    // In a 1 × 1 selection the centre and the top-left corner coincide at (10, 10), so a drag from
    // there leaves the angle at 0 and corner 0 in place.
    Mode(SELMODE_ROTATE);
    Select(10, 10, 11, 11);
    ASSERT_EQ(m_view.m_ptCentre, CPoint(10, 10));
    Drag({{10, 10}, {14, 13}});
    EXPECT_EQ(m_view.m_fAngle, 0.0f);
    EXPECT_EQ(m_view.m_ptQuad[0], CPoint(10, 10));
}

// The bottom-right corner goes from (30, 20) to (35, 27) and the other three stay. After the
// paste, the frame must equal the hole with the lifted 20 × 10 part drawn onto that quadrilateral
// by the per-polygon drawing.
TEST_F(Selection, DistortMovesOneCornerAndRemapsAtTheRelease) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    Mode(SELMODE_DISTORT);
    m_view.m_bTransparent = false;
    Select(10, 10, 30, 20);
    // Captured right after the lift, so it is the frame with its white hole, the base the expected
    // drawing starts from.
    const Grid hole = FrameGrid(0);
    Drag({{30, 20}, {33, 24}, {35, 27}});
    EXPECT_EQ(m_view.m_ptQuad[0], CPoint(10, 10));
    EXPECT_EQ(m_view.m_ptQuad[1], CPoint(30, 10));
    EXPECT_EQ(m_view.m_ptQuad[2], CPoint(35, 27));
    EXPECT_EQ(m_view.m_ptQuad[3], CPoint(10, 20));
    Click(1, 1);

    // The expected frame is the hole with DrawQuadPixelsPerPolygon applied, given the lifted
    // part's size of 20 × 10 as the source size.
    CBitmap expected = MonoFromGrid(hole);
    CDC dc;
    dc.SelectObject(&expected);
    const CPoint quad[4] = {{10, 10}, {30, 10}, {35, 27}, {10, 20}};
    DrawQuadPixelsPerPolygon(dc, MonoFromGrid(Part(picture, {10, 10, 30, 20})), quad, 20, 10);
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
    EXPECT_EQ(FrameGrid(0), GridFrom(expected));
}

// Each corner handle takes its own corner, and only that one, to the mouse.
TEST_F(Selection, DistortEachCornerMovesOnlyItself) {
    // Corners are listed in quad order: top-left, top-right, bottom-right, bottom-left. The handle
    // codes 2, 4, 9 and 7 expected on them are the codes the hit tests below give those corners.
    const CPoint lifted[4] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
    const struct {
        int handle, corner;
        CPoint to;
    } corners[] = {{2, 0, {6, 5}}, {4, 1, {35, 4}}, {9, 2, {36, 27}}, {7, 3, {4, 26}}};
    Mode(SELMODE_DISTORT);
    for (const auto& c : corners) {
        SCOPED_TRACE(c.handle);
        Select(10, 10, 30, 20);
        const CPoint from = lifted[c.corner];
        Down(from.x, from.y);
        EXPECT_EQ(m_view.m_nHandle, c.handle);
        Move(c.to.x, c.to.y);
        Up(c.to.x, c.to.y);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m_view.m_ptQuad[i], i == c.corner ? c.to : lifted[i]) << "corner " << i;
        CSelOutline expected;
        ASSERT_TRUE(m_view.MakeSelQuadOutline(m_view.m_ptQuad, 4, expected));
        EXPECT_EQ(m_host.m_outlines, std::vector<CSelOutline>{expected});
        // (20, 28) is outside every distorted quadrilateral here, so it pastes before the next
        // round lifts again.
        Click(20, 28);
    }
}

TEST_F(Selection, TransparencyToggleRedrawsAtOnceAndModesWaitForThePaste) {
    // All black except a white 10 × 10 square at the top-left. Lifting the square and moving it by
    // (15, 15) puts white over black at (15, 15)-(25, 25).
    Grid frame = Grid(30, std::string(40, '#'));
    for (int y = 0; y < 10; ++y)
        frame[static_cast<std::size_t>(y)].replace(0, 10, 10, '.');
    PaintFrame(0, frame);
    Select(0, 0, 10, 10);     // a white picture
    Drag({{5, 5}, {20, 20}}); // over black
    m_view.ComposeCanvas();
    EXPECT_EQ(ComposeGrid()[20][20], '#') << "transparent: white lets black through";
    // Transparency is on by default, as the check of ID_SEL_TRANSPARENT shows.
    EXPECT_TRUE(m_view.IsCommandChecked(ID_SEL_TRANSPARENT));

    const std::size_t presents = m_host.m_presented.size();
    // Toggling presents at once and the white now covers the black; the selection still floats,
    // with m_nHandle at 10.
    m_view.OnCommand(ID_SEL_TRANSPARENT);
    EXPECT_GT(m_host.m_presented.size(), presents);
    EXPECT_EQ(ComposeGrid()[20][20], '.');
    EXPECT_FALSE(m_view.IsCommandChecked(ID_SEL_TRANSPARENT));
    EXPECT_EQ(m_view.m_nHandle, 10);

    // While a selection floats, every mode command is disabled and sending one changes nothing.
    // After the paste at (39, 0), the same command sets the mode.
    for (int id = ID_SELMODE_SCALE; id <= ID_SELMODE_DISTORT; ++id)
        EXPECT_FALSE(m_view.IsCommandEnabled(id));
    m_view.OnCommand(ID_SELMODE_SCALE + SELMODE_ROTATE);
    EXPECT_EQ(m_view.m_nSelMode, SELMODE_SCALE);
    Click(39, 0);
    // Row 20 is black at columns 14 and 25 and white between them, where the opaque white square
    // landed at x 15 to 24.
    EXPECT_EQ(FrameGrid(0)[20].substr(14, 12), "#..........#");
    m_view.OnCommand(ID_SELMODE_SCALE + SELMODE_ROTATE);
    EXPECT_EQ(m_view.m_nSelMode, SELMODE_ROTATE);
    EXPECT_TRUE(m_view.IsCommandChecked(ID_SELMODE_SCALE + SELMODE_ROTATE));
}

// The move by (10, 8) gives (20, 18)-(30, 23), then the bottom-right corner is stretched to (33,
// 27) and the paste follows. One undo must give the untouched picture with nothing left to undo,
// and redo the final result.
TEST_F(Selection, LiftTransformAndPasteAreOneUndoStep) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    Select(10, 10, 20, 15);
    Drag({{15, 12}, {25, 20}});
    Drag({{30, 23}, {33, 27}}); // bottom-right corner
    Click(1, 28);
    const Grid edited = FrameGrid(0);
    ASSERT_NE(edited, picture);
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(0), picture);
    EXPECT_FALSE(CanUndo());
    m_view.OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(FrameGrid(0), edited);
}

// Undo straight after the lift gives the frame back whole, and a new band lifts again.
TEST_F(Selection, UndoRightAfterTheLiftRestoresTheFrame) {
    // Runs for both the scale and the rotate mode.
    const Grid picture = Pattern(40, 30);
    for (int mode : {SELMODE_SCALE, SELMODE_ROTATE}) {
        SCOPED_TRACE(mode);
        PaintFrame(0, picture);
        Tool(TOOL_SELECTION);
        Mode(mode);
        Select(10, 10, 20, 15);
        ASSERT_NE(FrameGrid(0), picture);
        ASSERT_TRUE(CanUndo());
        m_view.OnCommand(ID_EDIT_UNDO);
        EXPECT_EQ(FrameGrid(0), picture);
        EXPECT_EQ(ComposeGrid(), picture);
        EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
        EXPECT_FALSE(CanUndo());
        Select(5, 5, 9, 9);
        EXPECT_EQ(m_view.m_rcSelOrig, CRect(5, 5, 9, 9));
        EXPECT_EQ(GridFrom(*m_view.m_pSelBitmap), Part(picture, {5, 5, 9, 9}));
        // Undoes the second lift too, so the next round starts with no floating selection.
        m_view.OnCommand(ID_EDIT_UNDO);
    }
}

// Opaque, moved by (10, 8) to (20, 18)-(30, 23). Undo while floating lands the selection and then
// takes back lift, move and landing together. Redo gives the landed result, with the old area's
// first row still white.
TEST_F(Selection, UndoWhileFloatingPastesFirstThenRestores) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    m_view.m_bTransparent = false;
    Select(10, 10, 20, 15);
    Drag({{15, 12}, {25, 20}});
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(0), picture);
    EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
    m_view.OnCommand(ID_EDIT_REDO);
    // Redo brings back the moved selection, landed.
    EXPECT_EQ(Part(FrameGrid(0), {20, 18, 30, 23}), Part(picture, {10, 10, 20, 15}));
    EXPECT_EQ(Part(FrameGrid(0), {10, 10, 20, 15})[0], std::string(10, '.'));
}

// The pen tool command and the next-frame command must each land the floating selection first.
// After a move by (1, 0), frame 0 shows the lifted part at (11, 10)-(21, 15).
TEST_F(Selection, ToolAndFrameCommandsPasteFirst) {
    const Grid picture = Pattern(40, 30);
    m_view.m_bTransparent = false;
    for (int id : {ID_TOOL_SELECTION + TOOL_PEN, ID_FRAME_NEXT}) {
        PaintFrame(0, picture);
        // Returns to the first frame before each round, so the lift is made on frame 0 whichever
        // command ran last.
        m_view.OnCommand(ID_NAV_FIRST);
        Tool(TOOL_SELECTION);
        Select(10, 10, 20, 15);
        Drag({{15, 12}, {16, 12}});
        m_view.OnCommand(id);
        EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty()) << id;
        EXPECT_EQ(Part(FrameGrid(0), {11, 10, 21, 15}), Part(picture, {10, 10, 20, 15})) << id;
    }
}

// The other button during a drag ends it where it is.
TEST_F(Selection, OtherButtonCancelsTheDragInPlace) {
    // The press inside at (15, 12) and the move to (20, 12) shift the selection by (5, 0) to (15,
    // 10)-(25, 15). The other button's press, third argument 1, releases capture, so the later
    // move to (30, 20) changes nothing and the selection still floats.
    Select(10, 10, 20, 15);
    Down(15, 12);
    Move(20, 12);
    Down(20, 12, 1);
    EXPECT_FALSE(m_host.HasCapture());
    Move(30, 20);
    EXPECT_EQ(m_view.m_rcSel, CRect(15, 10, 25, 15));
    EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING);
}

// One hit test: mode picks which test runs, point is the press, and code is the expected result.
// rect defaults to (10, 10)-(30, 20).
struct CHitCase {
    int mode;
    CPoint point;
    int code;
    CRect rect{10, 10, 30, 20};
};

// Shows mode, point and rectangle in failure messages.
void PrintTo(const CHitCase& c, std::ostream* os) {
    *os << "mode " << c.mode << " at (" << c.point.x << ", " << c.point.y << ") on (" << c.rect.left
        << ", " << c.rect.top << ")-(" << c.rect.right << ", " << c.rect.bottom << ")";
}

// Parameterised by CHitCase on the CViewTest fixture.
class HitTest : public CViewTest, public ::testing::WithParamInterface<CHitCase> {};

// Rectangle (10, 10)-(30, 20) unless a row names another in the scale modes, its four corners
// as a quadrilateral in the rotate and distort modes.
TEST_P(HitTest, FindsTheHandle) {
    const CHitCase& c = GetParam();
    m_view.m_nSelMode = c.mode;
    const CPoint quad[4] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
    // The rotate and distort modes come after the scale modes, so they go to the static
    // quadrilateral test on the fixed corners. The scale modes call the view's rectangle test,
    // whose result also depends on m_nSelMode, as the uniform rows show.
    const int code = c.mode >= SELMODE_ROTATE ? CTavimoroView::HitTestSelQuad(quad, 2, c.point)
                                              : m_view.HitTestSelRect(c.rect, 2, c.point);
    EXPECT_EQ(code, c.code);
}

// Codes: 0 outside, 1 inside, 2 3 4 along the top from left to right, 5 and 6 the left and right
// middles, 7 8 9 along the bottom. For example, (31, 9) falls in the top-right box, x 28 to 31 by
// y 8 to 11, so it gives 4; (32, 10) lies past that box, so it gives 0.
INSTANTIATE_TEST_SUITE_P(
    View, HitTest,
    ::testing::Values(
        // Scale: boxes from h − 2 to h + 2, right and bottom exclusive; edge middles first.
        CHitCase{SELMODE_SCALE, {20, 10}, 3}, CHitCase{SELMODE_SCALE, {10, 10}, 2},
        CHitCase{SELMODE_SCALE, {8, 8}, 2}, CHitCase{SELMODE_SCALE, {12, 12}, 1},
        CHitCase{SELMODE_SCALE, {31, 9}, 4}, CHitCase{SELMODE_SCALE, {32, 10}, 0},
        CHitCase{SELMODE_SCALE, {20, 21}, 8}, CHitCase{SELMODE_SCALE, {9, 21}, 7},
        CHitCase{SELMODE_SCALE, {30, 20}, 9}, CHitCase{SELMODE_SCALE, {11, 15}, 5},
        CHitCase{SELMODE_SCALE, {29, 16}, 6}, CHitCase{SELMODE_SCALE, {25, 18}, 1},
        CHitCase{SELMODE_SCALE, {5, 15}, 0},
        // Uniform: no corners; a press exactly on one is inside or nothing.
        CHitCase{SELMODE_UNIFORM_SCALE, {10, 10}, 1}, CHitCase{SELMODE_UNIFORM_SCALE, {30, 20}, 0},
        CHitCase{SELMODE_UNIFORM_SCALE, {29, 19}, 1}, CHitCase{SELMODE_UNIFORM_SCALE, {20, 11}, 3},
        CHitCase{SELMODE_UNIFORM_SCALE, {31, 15}, 6},
        // A 3 × 3 rectangle: every box overlaps others, and the order decides.
        CHitCase{SELMODE_SCALE, {10, 10}, 3, {10, 10, 13, 13}},
        CHitCase{SELMODE_SCALE, {12, 10}, 3, {10, 10, 13, 13}},
        CHitCase{SELMODE_SCALE, {8, 8}, 2, {10, 10, 13, 13}},
        CHitCase{SELMODE_SCALE, {8, 10}, 2, {10, 10, 13, 13}},
        CHitCase{SELMODE_SCALE, {14, 9}, 4, {10, 10, 13, 13}},
        CHitCase{SELMODE_SCALE, {10, 12}, 8, {10, 10, 13, 13}},
        CHitCase{SELMODE_SCALE, {8, 12}, 7, {10, 10, 13, 13}},
        CHitCase{SELMODE_SCALE, {14, 12}, 9, {10, 10, 13, 13}},
        CHitCase{SELMODE_UNIFORM_SCALE, {8, 10}, 5, {10, 10, 13, 13}},
        CHitCase{SELMODE_UNIFORM_SCALE, {14, 11}, 6, {10, 10, 13, 13}},
        CHitCase{SELMODE_UNIFORM_SCALE, {10, 12}, 8, {10, 10, 13, 13}},
        // Quadrilateral: corners within 2 inclusive; inside strictly, not on an edge.
        CHitCase{SELMODE_ROTATE, {12, 12}, 2}, CHitCase{SELMODE_ROTATE, {28, 8}, 4},
        CHitCase{SELMODE_ROTATE, {32, 22}, 9}, CHitCase{SELMODE_DISTORT, {8, 22}, 7},
        CHitCase{SELMODE_DISTORT, {20, 15}, 1}, CHitCase{SELMODE_DISTORT, {20, 10}, 0},
        CHitCase{SELMODE_DISTORT, {13, 15}, 1}, CHitCase{SELMODE_ROTATE, {33, 15}, 0}));

// The diamond's corners are quad points 0 to 3, from the top round to the left. (21, 38) is within
// 2 of point 2 at (20, 40) and gets 9, the code of the third point wherever it lies. A collapsed
// quadrilateral gives 0 even on its own corners.
TEST(HitTestQuad, TurnedAndClearedQuadrilaterals) {
    const CPoint diamond[4] = {{20, 0}, {40, 20}, {20, 40}, {0, 20}};
    EXPECT_EQ(CTavimoroView::HitTestSelQuad(diamond, 2, {20, 20}), 1);
    EXPECT_EQ(CTavimoroView::HitTestSelQuad(diamond, 2, {3, 3}), 0);
    EXPECT_EQ(CTavimoroView::HitTestSelQuad(diamond, 2, {21, 38}), 9);
    // Turned the other way round: inside is still inside.
    const CPoint mirrored[4] = {{0, 20}, {20, 40}, {40, 20}, {20, 0}};
    EXPECT_EQ(CTavimoroView::HitTestSelQuad(mirrored, 2, {20, 20}), 1);
    const CPoint cleared[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    EXPECT_EQ(CTavimoroView::HitTestSelQuad(cleared, 2, {5, 5}), 0);
}
