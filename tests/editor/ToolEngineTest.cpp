/*
 * Drives the view's drawing tools with simulated mouse input on a fresh 40 × 40 picture and checks
 * the frame pixel by pixel. Frames are read as grids of '#' and '.'. They are compared with
 * Reference drawings made by plain CDC calls, with ComposeGrid, which also shows pending previews,
 * and with the undo counters m_nUndoPos and m_nUndoTop. The mouse helpers take an optional button,
 * where 1 is the right button; it erases, or cancels a gesture already in progress. ToneAt gives
 * the expected tone pixel, so toned strokes and fills can be checked wherever the tone's cell
 * repeats.
 */
#include "MouseFixture.h"

#include <functional>

namespace {

class ToolEngine : public CMouseTest {
protected:
    ToolEngine() { Open(40, 40); }
    // Tone cell value at picture pixel (x, y): '#' where the tone paints the ink colour.
    char ToneAt(int x, int y) {
        // The 8 × 8 cell repeats over the picture from its origin, so pixel (13, 3) reads row 3,
        // column 5 of the current tone.
        return GridFrom(g_tonePattern.GetToneBitmap(
            m_view.m_nTone))[static_cast<std::size_t>(y % 8)][static_cast<std::size_t>(x % 8)];
    }
};

} // namespace

TEST_F(ToolEngine, PenClickOfWidthOneSetsOnePixel) {
    Click(7, 4);
    const Grid frame = FrameGrid(0);
    EXPECT_EQ(CountBlack(frame), 1);
    EXPECT_EQ(frame[4][7], '#');
    EXPECT_FALSE(m_host.HasCapture());
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(ToolEngine, PenClickOfWidthFiveIsARoundDot) {
    m_view.m_nPenWidth = 5;
    Click(20, 20);
    // The expected dot is a zero-length LineTo with a pen 5 wide.
    const Grid dot = Reference([](CDC& dc) {
        dc.SelectObject(CPen(PS_SOLID, 5, CR_BLACK));
        dc.MoveTo(20, 20);
        dc.LineTo(20, 20);
    });
    EXPECT_EQ(FrameGrid(0), dot);
    // Round and of diameter 5: the centre's row and column span five pixels, the corners of
    // its 5 × 5 box stay white.
    EXPECT_EQ(BlackBounds(dot), CRect(18, 18, 23, 23));
    EXPECT_EQ(dot[18][18], '.');
    EXPECT_EQ(dot[22][22], '.');
}

TEST_F(ToolEngine, TonedThinStrokeStartsWithOneSolidPixel) {
    // Tone 12 is partly black: 64 − 48 = 16 of its 64 cell pixels.
    m_view.m_nTone = 12;
    // A start pixel where the tone is white, so only the plain first pixel can blacken it.
    int x0 = 0;
    while (ToneAt(x0, 3) != '.')
        ++x0;
    Drag({{x0, 3}, {x0 + 16, 3}});
    const std::string row = FrameGrid(0)[3];
    EXPECT_EQ(row[static_cast<std::size_t>(x0)], '#');
    // Between the plain first pixel and the end, the stroke follows the tone exactly.
    for (int x = x0 + 1; x < x0 + 16; ++x)
        EXPECT_EQ(row[static_cast<std::size_t>(x)], ToneAt(x, 3)) << x;
    EXPECT_EQ(row[static_cast<std::size_t>(x0 + 16)], '.') << "the move's end pixel waits";
}

TEST_F(ToolEngine, PenStrokeChainsItsSegments) {
    // Press at (2, 2), moves to (6, 2) and (6, 5), release at (6, 5).
    Drag({{2, 2}, {6, 2}, {6, 5}});
    // Each segment leaves its end to the next; the release adds nothing.
    EXPECT_EQ(FrameGrid(0), Reference([](CDC& dc) {
                  dc.MoveTo(2, 2);
                  dc.LineTo(6, 2);
                  dc.LineTo(6, 5);
              }));
    EXPECT_EQ(m_view.m_nStrokeSaved, 0);
    // The frame's pen compares equal to a default CPen, so the stroke's own pen was deselected.
    EXPECT_EQ(FrameDC(0).GetCurrentPen(), CPen()) << "the stroke's pen left the frame";
}

TEST_F(ToolEngine, ThinLineSetsBothEnds) {
    Tool(TOOL_LINE);
    // Only the press and release points matter: row 2 gets x = 2 to 6, five pixels in all, so the
    // move through (4, 9) left nothing.
    Drag({{2, 2}, {4, 9}, {6, 2}});
    const Grid frame = FrameGrid(0);
    EXPECT_EQ(frame[2].substr(0, 8), "..#####.");
    EXPECT_EQ(CountBlack(frame), 5);
    EXPECT_EQ(ComposeGrid(), frame) << "no preview is left";
}

TEST_F(ToolEngine, PolylineVerticesAndClosingDoubleClick) {
    Tool(TOOL_POLYLINE);
    // The first click starts the polyline at (1, 1).
    Down(1, 1);
    Up(1, 1);
    EXPECT_TRUE(m_host.HasCapture()) << "the polyline keeps the capture between clicks";
    Move(6, 1);
    Down(6, 1);
    Up(6, 1);
    Move(6, 5);
    EXPECT_EQ(ComposeGrid()[5][6], '#') << "pending segment previewed";
    Down(6, 5);
    Up(6, 5);
    // Row 1 from x = 1 to 6 is six pixels: the first segment plus its end vertex.
    EXPECT_EQ(FrameGrid(0)[1].substr(0, 8), ".######.") << "a vertex is set by the next segment";
    EXPECT_EQ(FrameGrid(0)[5][6], '.') << "the last vertex waits for the double-click";
    EXPECT_TRUE(m_doc.IsModified()) << "the finished segments are on the frame already";

    // The double-click ends the polyline; the Reference sets the last vertex with SetPixel because
    // LineTo leaves out its end point.
    DblClk(6, 5);
    Up(6, 5);
    const Grid frame = FrameGrid(0);
    EXPECT_EQ(frame, Reference([](CDC& dc) {
                  dc.MoveTo(1, 1);
                  dc.LineTo(6, 1);
                  dc.LineTo(6, 5);
                  dc.SetPixel(6, 5, CR_BLACK);
              }));
    EXPECT_FALSE(m_host.HasCapture());
    EXPECT_FALSE(m_view.m_bPolyActive);
    EXPECT_EQ(m_view.m_nPreviewWidth, -1);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(ComposeGrid(), frame);
    // One undo step for the whole polyline.
    m_view.OnEditUndo();
    EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
    EXPECT_FALSE(CanUndo());
}

TEST_F(ToolEngine, ChangingToolEndsAPolylineInOneStep) {
    Tool(TOOL_POLYLINE);
    // The click at (2, 2) starts the polyline and the click at (10, 2) adds a vertex; the mouse
    // then rests at (10, 8).
    Click(2, 2);
    Move(10, 2);
    Down(10, 2);
    Up(10, 2);
    Move(10, 8);
    // Tool commands are addressed as an offset from ID_TOOL_SELECTION.
    m_view.OnCommand(ID_TOOL_SELECTION + TOOL_PEN);
    EXPECT_EQ(m_view.m_nTool, TOOL_PEN);
    EXPECT_FALSE(m_host.HasCapture());
    EXPECT_FALSE(m_view.m_bPolyActive);
    const Grid frame = FrameGrid(0);
    // The pending segment to the resting mouse point (10, 8) is committed with its end pixel.
    EXPECT_EQ(frame, Reference([](CDC& dc) {
                  dc.MoveTo(2, 2);
                  dc.LineTo(10, 2);
                  dc.LineTo(10, 8);
                  dc.SetPixel(10, 8, CR_BLACK);
              }));
    EXPECT_EQ(ComposeGrid(), frame);
    m_view.OnEditUndo();
    EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
    EXPECT_FALSE(CanUndo());
    // The pen works at once.
    Click(30, 30);
    EXPECT_EQ(FrameGrid(0)[30][30], '#');
}

TEST_F(ToolEngine, ChangingToolMidStrokeFinishesTheStroke) {
    Down(1, 1);
    Move(5, 1);
    // Switching tool in the middle of a pen drag ends the stroke at once.
    m_view.OnCommand(ID_TOOL_SELECTION + TOOL_LINE);
    EXPECT_FALSE(m_host.HasCapture());
    EXPECT_EQ(FrameDC(0).GetCurrentPen(), CPen());
    Up(5, 1); // the release after it finds no drag
    // Row 1 has x = 1 to 4: the pixel at the move's end (5, 1) is never added, because the release
    // finds the stroke already ended.
    EXPECT_EQ(FrameGrid(0)[1].substr(0, 6), ".####.");
    m_view.OnEditUndo();
    EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
}

TEST_F(ToolEngine, FillPaintsTheBoundedRegionWithTheTone) {
    m_view.m_nTone = 12;
    // With the null brush the rectangle is only an outline, x 4 to 19 and y 4 to 13.
    FrameDC(0).SelectStockObject(NULL_BRUSH);
    FrameDC(0).Rectangle(4, 4, 20, 14);
    Tool(TOOL_FILL);
    Click(10, 8);
    const Grid frame = FrameGrid(0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // The region strictly inside the outline, x 5 to 18 and y 5 to 12, takes the tone; the
            // outline stays black and the rest white.
            const bool bInside = x > 4 && x < 19 && y > 4 && y < 13;
            const bool bBorder = !bInside && x >= 4 && x < 20 && y >= 4 && y < 14;
            const char expected = bInside ? ToneAt(x, y) : bBorder ? '#' : '.';
            ASSERT_EQ(frame[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], expected)
                << x << "," << y;
        }
    EXPECT_EQ(ComposeGrid(), frame);
}

TEST_F(ToolEngine, FillThatPaintsNothingIsStillOneUndoStep) {
    FrameDC(0).SetPixel(5, 5, CR_BLACK);
    const Grid before = FrameGrid(0);
    Tool(TOOL_FILL);
    // Clicks on the single black pixel and at two points outside the 40 × 40 picture all leave the
    // frame unchanged.
    for (const CPoint p : {CPoint(5, 5), CPoint(-3, -3), CPoint(45, 10)}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const int pos = m_view.m_nUndoPos;
        Click(p.x, p.y);
        EXPECT_EQ(FrameGrid(0), before);
        // Yet each click still records one undo step, and both counters advance by one.
        EXPECT_EQ(m_view.m_nUndoPos, pos + 1);
        EXPECT_EQ(m_view.m_nUndoTop, pos + 1);
    }
    m_view.OnEditUndo();
    EXPECT_EQ(FrameGrid(0), before);
}

TEST_F(ToolEngine, RightButtonFillPaintsTheComplementaryTone) {
    m_view.m_nTone = 12;
    Tool(TOOL_FILL);
    Click(3, 3);
    const Grid left = FrameGrid(0);
    // PaintBlack turns the whole frame black, so the right-button fill at the same point covers
    // the whole frame, as the left fill did.
    PaintBlack();
    Click(3, 3, 1);
    const Grid right = FrameGrid(0);
    ASSERT_GT(CountBlack(left), 0);
    ASSERT_GT(CountBlack(right), 0);
    // Every pixel must differ between the two fills, so the right tone is the exact complement of
    // the left one.
    for (std::size_t y = 0; y < left.size(); ++y)
        for (std::size_t x = 0; x < left[y].size(); ++x)
            ASSERT_NE(left[y][x], right[y][x]) << x << "," << y;
}

// The right button draws in the secondary colour with the eraser size, whatever the tool.
TEST_F(ToolEngine, RightButtonErasesWithTheEraserSize) {
    struct CCase {
        int tool;
        std::function<void(CDC&)> draw;
    };
    // The expected drawings use a white pen 10 wide, the eraser size this test expects after a
    // fresh Open.
    const CPen eraser(PS_SOLID, 10, CR_WHITE);
    const CCase cases[] = {
        {TOOL_PEN,
         [&](CDC& dc) {
             // The pen stroke starts with a dot at the press point, then a segment to the release
             // point.
             dc.SelectObject(eraser);
             dc.MoveTo(10, 10);
             dc.LineTo(10, 10);
             dc.LineTo(25, 20);
         }},
        {TOOL_LINE,
         [&](CDC& dc) {
             dc.SelectObject(eraser);
             dc.MoveTo(10, 10);
             dc.LineTo(25, 20);
         }},
        {TOOL_FILLED_RECTANGLE,
         [&](CDC& dc) {
             dc.SelectObject(eraser);
             // The filled rectangle is also filled white.
             dc.SelectObject(CBrush::Solid(CR_WHITE));
             dc.Rectangle(10, 10, 25, 20);
         }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.tool);
        // Each case reopens the picture, so the previous case's erasing is gone.
        Open(40, 40);
        PaintBlack();
        Tool(c.tool);
        Drag({{10, 10}, {25, 20}}, 1);
        EXPECT_EQ(FrameGrid(0), Reference(c.draw, true));
    }
}

TEST_F(ToolEngine, ShiftSquaresTheRectangleByDragDirection) {
    struct CCase {
        CPoint from, to, end;
    };
    // Right-down takes the smaller side, left-up the larger, right-up the vertical extent,
    // left-down the horizontal one.
    const CCase cases[] = {{{10, 10}, {30, 15}, {15, 15}},
                           {{30, 10}, {10, 15}, {10, 30}},
                           {{10, 30}, {30, 25}, {15, 25}},
                           {{30, 30}, {10, 25}, {10, 10}}};
    // Shift is held for all four cases; for example, from (30, 10) to (10, 15) the horizontal
    // extent 20 wins and the end becomes (10, 30).
    m_host.m_bShift = true;
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        Open(40, 40);
        Tool(TOOL_RECTANGLE);
        Down(c.from.x, c.from.y);
        Move(c.to.x, c.to.y);
        EXPECT_EQ(m_view.m_ptEnd, c.end);
        // The press and end points span the square, normalized so it compares whichever way the
        // drag went.
        CRect square(c.from, c.end);
        square.NormalizeRect();
        // The whole square shows while dragging, also where it reaches past the mouse.
        EXPECT_EQ(BlackBounds(ComposeGrid()), square);
        Up(c.to.x, c.to.y);
        EXPECT_EQ(BlackBounds(FrameGrid(0)), square);
    }
}

TEST_F(ToolEngine, ShiftMakesACircleOfTheSmallerRadius) {
    m_host.m_bShift = true;
    // Every direction must give the same circle: the end points are 8 across and 3 up or down from
    // (20, 20), and the smaller 3 becomes the radius.
    const Grid circle = Reference([](CDC& dc) {
        dc.SelectStockObject(NULL_BRUSH);
        dc.Ellipse(17, 17, 23, 23);
    });
    for (const CPoint to : {CPoint(28, 23), CPoint(12, 23), CPoint(28, 17), CPoint(12, 17)}) {
        SCOPED_TRACE(std::to_string(to.x) + "," + std::to_string(to.y));
        Open(40, 40);
        Tool(TOOL_ELLIPSE);
        // The drag passes through a point 3 further out before the last one, so only the final
        // position decides the circle.
        Drag({{20, 20}, {to.x + 3, to.y}, to});
        EXPECT_EQ(FrameGrid(0), circle);
    }
}

TEST_F(ToolEngine, ParallelLinesFollowTheReference) {
    Tool(TOOL_PARALLEL_LINES);
    // The first line sets the reference direction: 10 across and 5 down.
    Drag({{0, 0}, {10, 5}});
    EXPECT_TRUE(m_view.m_bParallelSet);
    Down(0, 20);
    Move(20, 25);
    // From (0, 20), the mouse's 20 across keeps the reference's 1 : 2 slope, so the end is 10 down
    // at (20, 30), not at the mouse's (20, 25).
    EXPECT_EQ(m_view.m_ptEnd, CPoint(20, 30));
    Up(20, 25);
    EXPECT_EQ(FrameGrid(0)[30][20], '#');
    EXPECT_EQ(FrameGrid(0)[20][0], '#');
    EXPECT_EQ(FrameGrid(0)[25][20], '.');
}

TEST_F(ToolEngine, VerticalAndZeroLengthReferences) {
    Tool(TOOL_PARALLEL_LINES);
    // A vertical reference keeps the press x, so the drag from (20, 5) to (30, 18) ends at (20,
    // 18).
    Drag({{5, 0}, {5, 10}});
    Drag({{20, 5}, {30, 18}});
    EXPECT_EQ(m_view.m_ptEnd, CPoint(20, 18));
    EXPECT_EQ(FrameGrid(0)[18][20], '#');

    // Choosing the tool again frees the next line, which becomes the new reference.
    Tool(TOOL_PARALLEL_LINES);
    EXPECT_FALSE(m_view.m_bParallelSet);
    // This zero-length first line becomes the new reference.
    Click(33, 33);
    const Grid before = FrameGrid(0);
    Drag({{35, 2}, {39, 9}});
    EXPECT_EQ(m_view.m_ptEnd, CPoint(35, 2)) << "a zero-length reference pins every line";
    // Only the press pixel (35, 2) is added.
    Grid expected = before;
    expected[2][35] = '#';
    EXPECT_EQ(FrameGrid(0), expected);
}

TEST_F(ToolEngine, CancelledParallelPressDoesNotMoveTheNextLine) {
    Tool(TOOL_PARALLEL_LINES);
    Drag({{0, 0}, {10, 5}});
    Down(0, 20);
    // The right press cancels the pending line; the reference from the first drag survives.
    Down(0, 20, 1); // cancelled by the other button
    // With the 1 : 2 slope, 10 across from (0, 30) gives 5 down, (10, 35), so the line is measured
    // from its own press.
    Drag({{0, 30}, {10, 35}});
    EXPECT_EQ(m_view.m_ptEnd, CPoint(10, 35)) << "through its own press point";
}

TEST_F(ToolEngine, OtherButtonCancelsAStrokeKeepingWhatItDrew) {
    Down(1, 1);
    Move(6, 1);
    // A right press during a left stroke cancels it, letting go of the capture and the pen.
    Down(6, 1, 1);
    EXPECT_FALSE(m_host.HasCapture());
    const Grid drawn = FrameGrid(0);
    // x = 1 to 5 stay black; the end pixel of the move to (6, 1) is not added.
    EXPECT_EQ(drawn[1].substr(0, 8), ".#####..");
    // The cancelled stroke records no undo step, though its pixels stay.
    EXPECT_EQ(m_view.m_nUndoPos, 0);
    EXPECT_EQ(m_view.m_nUndoTop, 0);
    EXPECT_EQ(FrameDC(0).GetCurrentPen(), CPen());
    // Neither release does anything.
    Up(6, 1, 1);
    Move(9, 9);
    Up(9, 9);
    EXPECT_EQ(FrameGrid(0), drawn);
    EXPECT_EQ(m_view.m_nUndoPos, 0);
    EXPECT_TRUE(m_doc.IsModified()) << "what the stroke drew stays on the frame";
}

TEST_F(ToolEngine, OtherButtonCancelsAShapeAndHidesItsPreview) {
    for (const int tool : {TOOL_LINE, TOOL_FILLED_RECTANGLE, TOOL_ELLIPSE}) {
        SCOPED_TRACE(tool);
        Open(40, 40);
        Tool(tool);
        Down(10, 10);
        Move(20, 18);
        ASSERT_GT(CountBlack(ComposeGrid()), 0);
        // Cancelling removes the shape's preview from the composed picture.
        Down(20, 18, 1);
        EXPECT_EQ(CountBlack(ComposeGrid()), 0);
        EXPECT_EQ(m_view.m_nPreviewWidth, -1);
        // Both releases that follow find no shape to finish, so the frame stays empty and no undo
        // step is added.
        Up(20, 18);
        Up(20, 18, 1);
        EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
        EXPECT_EQ(m_view.m_nUndoTop, 0);
    }
}

// Every action is one step: Undo brings back the picture before it, Redo the one after.
TEST_F(ToolEngine, EveryToolIsOneUndoStep) {
    struct CCase {
        const char* name;
        int tool;
        std::function<void(CMouseTest&)> act;
    };
    // Press, one middle move and release, shared by most cases.
    const auto drag = [](CMouseTest& t) { t.Drag({{3, 3}, {12, 9}, {20, 15}}); };
    const CCase cases[] = {
        {"pen", TOOL_PEN, drag},
        {"fill", TOOL_FILL, [](CMouseTest& t) { t.Click(30, 30); }},
        {"line", TOOL_LINE, drag},
        {"polyline", TOOL_POLYLINE,
         [](CMouseTest& t) {
             t.Click(3, 3);
             t.Move(20, 3);
             t.Click(20, 3);
             t.Move(20, 15);
             t.Down(20, 15);
             t.Up(20, 15);
             t.DblClk(20, 15);
         }},
        {"parallel lines", TOOL_PARALLEL_LINES, drag},
        {"rectangle", TOOL_RECTANGLE, drag},
        {"filled rectangle", TOOL_FILLED_RECTANGLE, drag},
        {"ellipse", TOOL_ELLIPSE, drag},
        {"filled ellipse", TOOL_FILLED_ELLIPSE, drag},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(40, 40);
        m_view.m_nTone = 12;
        // Something to come back to, with a region for the fill.
        FrameDC(0).SetPixel(1, 38, CR_BLACK);
        FrameDC(0).SelectStockObject(NULL_BRUSH);
        FrameDC(0).Rectangle(25, 25, 36, 36);
        const Grid before = FrameGrid(0);
        Tool(c.tool);
        c.act(*this);
        const Grid after = FrameGrid(0);
        ASSERT_NE(after, before);
        // Exactly one step was recorded.
        EXPECT_EQ(m_view.m_nUndoPos, 1);
        EXPECT_EQ(m_view.m_nUndoTop, 1);

        m_view.OnEditUndo();
        EXPECT_EQ(FrameGrid(0), before);
        EXPECT_FALSE(CanUndo());
        m_view.OnEditRedo();
        EXPECT_EQ(FrameGrid(0), after);

        // A second action stacks on the first.
        c.act(*this);
        m_view.OnEditUndo();
        EXPECT_EQ(FrameGrid(0), after);
        m_view.OnEditUndo();
        EXPECT_EQ(FrameGrid(0), before);
    }
}

TEST_F(ToolEngine, ReleaseWithoutAPendingShapeDoesNothing) {
    for (const int tool : {TOOL_LINE, TOOL_RECTANGLE, TOOL_FILLED_ELLIPSE}) {
        SCOPED_TRACE(tool);
        Open(40, 40);
        Tool(tool);
        // A release sent straight to OnToolUp, with no press before it.
        m_view.OnToolUp(At(5, 5), 0);
        EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
        EXPECT_EQ(m_view.m_nUndoPos, 0);
    }
}

// Every tool, with either button, leaves the frame's surface as it found it — pen, brush,
// colours and mix mode: whatever draws on the frame next relies on them.
TEST_F(ToolEngine, EveryToolLeavesTheFrameSurfaceAsItFoundIt) {
    struct CCase {
        const char* name;
        int tool;
        std::function<void(CMouseTest&, int)> act;
    };
    const auto drag = [](CMouseTest& t, int b) { t.Drag({{3, 3}, {12, 9}, {20, 15}}, b); };
    const CCase cases[] = {
        {"pen", TOOL_PEN, drag},
        {"fill", TOOL_FILL, [](CMouseTest& t, int b) { t.Click(30, 30, b); }},
        {"line", TOOL_LINE, drag},
        {"polyline", TOOL_POLYLINE,
         [](CMouseTest& t, int b) {
             t.Click(3, 3, b);
             t.Move(20, 3, b);
             t.Click(20, 3, b);
             t.DblClk(20, 3, b);
         }},
        {"parallel lines", TOOL_PARALLEL_LINES, drag},
        {"rectangle", TOOL_RECTANGLE, drag},
        {"filled rectangle", TOOL_FILLED_RECTANGLE, drag},
        {"ellipse", TOOL_ELLIPSE, drag},
        {"filled ellipse", TOOL_FILLED_ELLIPSE, drag},
    };
    for (const CCase& c : cases) {
        for (const int button : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (button == 0 ? " left" : " right"));
            Open(40, 40);
            m_view.m_nTone = 12;
            // A wider pen and a tone are set, so the tools draw with settings unlike those of a
            // fresh Open.
            m_view.m_nPenWidth = 3;
            CDC& dc = FrameDC(0);
            // The frame's pen, brush, colours and mix mode are saved before the tool runs.
            const CPen pen = dc.GetCurrentPen();
            const CBrush brush = dc.GetCurrentBrush();
            const COLORREF text = dc.GetTextColor();
            const COLORREF back = dc.GetBkColor();
            const int rop = dc.GetROP2();
            Tool(c.tool);
            c.act(*this, button);
            EXPECT_EQ(dc.GetCurrentPen(), pen);
            EXPECT_EQ(dc.GetCurrentBrush(), brush);
            EXPECT_EQ(dc.GetTextColor(), text);
            EXPECT_EQ(dc.GetBkColor(), back);
            EXPECT_EQ(dc.GetROP2(), rop);
        }
    }
}

// After every step of a wide stroke the screen shows what the frame holds, whichever way
// the stroke goes: each step's redraw reaches as far as the pen's width.
TEST_F(ToolEngine, ScreenFollowsTheFrameThroughWideStrokes) {
    // Two paths that turn in all four directions, so each redraw is checked wherever a wide pen
    // can spill.
    const std::vector<std::vector<CPoint>> paths = {
        {{20, 20}, {28, 21}, {30, 30}, {12, 31}, {10, 12}},
        {{30, 8}, {8, 9}, {9, 30}},
    };
    for (const int button : {0, 1}) {
        for (const auto& path : paths) {
            SCOPED_TRACE(std::to_string(button) + " from " + std::to_string(path[0].x));
            Open(40, 40);
            m_view.m_nPenWidth = 9;
            // The pen and the eraser get different widths, so a redraw sized by the wrong one
            // shows.
            m_view.m_nEraserSize = 11;
            if (button == 1)
                PaintBlack();
            const int mx = m_view.m_nMarginX;
            const int my = m_view.m_nMarginY;
            // The screen shows the picture at double size inside the margins: frame pixel (20, 8)
            // covers screen pixels (mx + 40, my + 16) to (mx + 41, my + 17).
            m_host.AttachScreen(m_view, 2 * mx + 80, 2 * my + 80);
            // A full draw comes first, so the screen matches the frame before the press.
            m_view.OnDraw();
            m_view.PresentCanvas();
            const auto screenAgrees = [&] {
                const Grid frame = FrameGrid(0);
                const CBitmap& screen = m_host.GetScreen();
                for (int y = 0; y < 80; ++y)
                    for (int x = 0; x < 80; ++x) {
                        // Each frame pixel is checked in all four of its screen pixels.
                        const bool black = frame[static_cast<std::size_t>(y / 2)]
                                                [static_cast<std::size_t>(x / 2)] == '#';
                        if (ColorFromPixel(screen.GetPixelRow(my + y)[mx + x]) !=
                            (black ? CR_BLACK : CR_WHITE))
                            return ::testing::AssertionFailure() << x / 2 << "," << y / 2;
                    }
                return ::testing::AssertionSuccess();
            };
            // The screen is compared after the press and after every move, not just at the end.
            Down(path[0].x, path[0].y, button);
            ASSERT_TRUE(screenAgrees());
            for (std::size_t i = 1; i < path.size(); ++i) {
                Move(path[i].x, path[i].y, button);
                ASSERT_TRUE(screenAgrees()) << "after step " << i;
            }
            Up(path.back().x, path.back().y, button);
        }
    }
}
