/*
 * Tests how the view routes mouse buttons, the wheel, cursor moves and menu commands. Each test
 * presses through the CMouseTest helpers in picture pixels, then checks frame pixels, view fields
 * or the host's recorded calls.
 */
#include "MouseFixture.h"

namespace {

class InputRouting : public CMouseTest {
protected:
    // Every test starts on a 20 by 10 picture; some reopen it with other arguments.
    InputRouting() { Open(20, 10); }
};

} // namespace

TEST_F(InputRouting, QuickDoubleClickWithThePenIsOneDot) {
    m_view.m_nPenWidth = 3;
    Down(5, 5);
    Up(5, 5);
    const Grid dot = FrameGrid(0);
    DblClk(6, 5); // the second click arrives as a double-click, without the capture
    Up(6, 5);
    // The double-click adds no second dot and no second undo step.
    EXPECT_EQ(FrameGrid(0), dot);
    EXPECT_EQ(m_view.m_nUndoPos, 1);
}

TEST_F(InputRouting, RightButtonMoveFlagDrivesTheDrag) {
    PaintBlack();
    m_view.m_nEraserSize = 1;
    // Button 1 is the right button, whose moves carry MK_RBUTTON. With a size-1 eraser on black,
    // the drag from x=2 to x=8 whitens columns 2 through 7 and leaves 8 and 9 black.
    Down(2, 2, 1);
    Move(8, 2, 1);
    Up(8, 2, 1);
    EXPECT_EQ(FrameGrid(0)[2].substr(0, 10), "##......##");
}

TEST_F(InputRouting, WheelZoomsInOnlyOnAPlainForwardNotch) {
    struct CCase {
        int delta, zoom;
    };
    // From zoom 2, only a delta of exactly 120 steps up to 3. A delta of 240, -120 or 60 drops the
    // zoom to 1.
    for (const CCase c : {CCase{120, 3}, CCase{240, 1}, CCase{-120, 1}, CCase{60, 1}}) {
        SCOPED_TRACE(c.delta);
        m_view.m_nZoom = 2;
        m_view.m_bZoomLatch = false;
        EXPECT_TRUE(m_view.OnMouseWheel(c.delta));
        EXPECT_EQ(m_view.m_nZoom, c.zoom);
    }
    // At the minimum, a backward notch keeps the zoom there.
    m_view.m_nZoom = ZOOM_MIN;
    m_view.OnMouseWheel(-120);
    EXPECT_EQ(m_view.m_nZoom, ZOOM_MIN);
}

TEST_F(InputRouting, CursorTextIsClampedOnlyAtTheFarSides) {
    struct CCase {
        CPoint image;
        const char* text;
    };
    // X is clamped to 20 and y to 10, the picture's size, while negative coordinates pass through
    // unchanged.
    const CCase cases[] = {{{12, 7}, "12,7"},
                           {{-3, -2}, "-3,-2"},
                           {{25, 4}, "20,4"},
                           {{4, 99}, "4,10"},
                           {{20, 10}, "20,10"}};
    for (const CCase& c : cases) {
        m_view.OnMouseMove(At(c.image.x, c.image.y), 0);
        EXPECT_EQ(m_host.m_strCursorText, c.text);
    }
    EXPECT_EQ(m_host.CallsStartingWith("SetCanvasCursor").back(), "SetCanvasCursor(61229)");
    EXPECT_EQ(CountBlack(FrameGrid(0)), 0) << "moves without the capture draw nothing";
}

TEST_F(InputRouting, MiddleButtonUndoesOnlyWhenUndoIsAvailable) {
    // The middle button undoes this click, leaving the frame blank.
    Click(3, 3);
    m_view.OnMButtonDown(At(0, 0));
    EXPECT_EQ(CountBlack(FrameGrid(0)), 0);

    Click(4, 4);
    // After stepping to the next frame and back, the middle button leaves the dot at (4,4), since
    // nothing is left to undo.
    m_view.OnCommand(ID_FRAME_NEXT);
    m_view.OnCommand(ID_FRAME_PREVIOUS);
    m_view.OnMButtonDown(At(0, 0));
    EXPECT_EQ(FrameGrid(0)[4][4], '#');
}

TEST_F(InputRouting, ToolAndToneCommandsAndTheirMarks) {
    m_view.OnCommand(ID_TOOL_SELECTION + TOOL_ELLIPSE);
    EXPECT_EQ(m_view.m_nTool, TOOL_ELLIPSE);
    EXPECT_TRUE(m_view.IsCommandChecked(ID_TOOL_SELECTION + TOOL_ELLIPSE));
    EXPECT_FALSE(m_view.IsCommandChecked(ID_TOOL_SELECTION + TOOL_PEN));
    m_view.OnCommand(ID_TOOL_SELECTION);
    EXPECT_EQ(m_view.m_nTool, TOOL_SELECTION);

    // The presented count is saved so the test can show that choosing a tone presents nothing.
    const std::size_t presents = m_host.m_presented.size();
    m_view.OnCommand(ID_TONE_FIRST + 7);
    EXPECT_EQ(m_view.m_nTone, 7);
    EXPECT_TRUE(m_view.IsCommandChecked(ID_TONE_FIRST + 7));
    EXPECT_EQ(m_host.m_presented.size(), presents) << "nothing is redrawn";

    m_view.OnCommand(ID_NEXT_TONE_PAGE);
    m_view.OnCommand(ID_PREV_TONE_PAGE);
    EXPECT_EQ(m_host.CallsStartingWith("ChangeTonePage"),
              (std::vector<std::string>{"ChangeTonePage(next)", "ChangeTonePage(previous)"}));
    // Paging the tones keeps the index at 7.
    EXPECT_EQ(m_view.m_nTone, 7);
    EXPECT_FALSE(m_view.OnCommand(12345));
}

TEST_F(InputRouting, ChoosingAToolCommitsAFloatingSelection) {
    // The floating 2 by 2 block is committed at (2,2), so row 3 shows black at x=2 and x=3.
    m_view.FloatSelection(MonoFromGrid({"##", "##"}), {2, 2, 4, 4});
    m_view.OnCommand(ID_TOOL_SELECTION + TOOL_LINE);
    EXPECT_EQ(m_view.m_nTool, TOOL_LINE);
    EXPECT_EQ(FrameGrid(0)[3].substr(0, 5), "..##.");
}

TEST_F(InputRouting, OverlayTogglesRebuildTheOnionLayer) {
    Open(4, 1, 2);
    PaintFrame(1, {"#..."});
    m_view.UpdateOnionLayer();
    m_view.ComposeCanvas();
    EXPECT_EQ(ComposeGrid()[0], "n...");
    // Switching the overlay off only invalidates; OnDraw rebuilds the layer and composes without
    // the tint.
    m_view.OnCommand(ID_NEXT_OVERLAY);
    EXPECT_FALSE(m_view.m_bNextOverlay);
    EXPECT_FALSE(m_view.IsCommandChecked(ID_NEXT_OVERLAY));
    EXPECT_EQ(m_host.m_calls.back(), "Invalidate");
    m_view.OnDraw();
    EXPECT_EQ(ComposeGrid()[0], "....");
    m_view.OnCommand(ID_PREV_OVERLAY);
    EXPECT_FALSE(m_view.m_bPrevOverlay);
}

TEST_F(InputRouting, PreviewCommandsRunThePlayDialog) {
    Open(8, 8, 5);
    m_view.m_nZoom = 3;
    m_host.m_nSegmentStart = 2;
    m_host.m_nSegmentEnd = 4;
    m_view.OnCommand(ID_PREVIEW);
    // With 5 frames, the full preview plays frames 0 to 4. The segment 2 to 4 is passed one lower,
    // as 1 to 3.
    m_view.OnCommand(ID_PREVIEW_SEGMENT);
    EXPECT_EQ(m_host.CallsStartingWith("RunPlayDlg"),
              (std::vector<std::string>{"RunPlayDlg(3,0,4)", "RunPlayDlg(3,1,3)"}));
}
