/*
 * Tests the view's single-frame commands through the fake host: navigation with wrap-around,
 * Previous and Next, Insert, Delete and Clear with their confirmations, and what becomes of a
 * floating selection or a half-drawn stroke when the frame changes. Every test opens an animation
 * in which frame i has one black pixel at x = i. Reading the top row of the composed canvas then
 * names the frame on show. Results are read back from the view's active frame, the document's
 * frame count and times, and the spin, range and message fields of the host.
 */
#include "MouseFixture.h"

namespace {

class FrameCommands : public CMouseTest {
protected:
    // Frame i carries a black pixel at x = i, so a picture tells which frame it is.
    void OpenMarked(int frames) {
        Open(16, 2, frames);
        for (int i = 0; i < frames; ++i)
            FrameDC(i).SetPixel(i, 0, CR_BLACK);
    }
    // Gives the x of the first black pixel in the canvas's top row, or -1 if there is none. With
    // the marks from OpenMarked, that is the index of the frame shown, and -1 means a blank frame.
    int ShownMark() {
        const std::string row = ComposeGrid()[0];
        const auto x = row.find('#');
        return x == std::string::npos ? -1 : static_cast<int>(x);
    }
};

} // namespace

TEST_F(FrameCommands, NavigatorMovesAndWraps) {
    struct CCase {
        int frames, from, id, to;
    };
    // The targets wrap modulo the frame count. From 1 of 3, ten on gives (1 + 10) mod 3 = 2 and
    // ten back gives (1 − 10) mod 3 = 0. From 5 of 12, ten on gives 15 mod 12 = 3. With a single
    // frame, every move stays at 0.
    const CCase cases[] = {
        {3, 1, ID_NAV_FORWARD_TEN, 2},  {3, 1, ID_NAV_BACK_TEN, 0}, {3, 2, ID_NAV_FORWARD, 0},
        {3, 0, ID_NAV_BACK, 2},         {3, 1, ID_NAV_FIRST, 0},    {3, 1, ID_NAV_LAST, 2},
        {12, 5, ID_NAV_FORWARD_TEN, 3}, {1, 0, ID_NAV_BACK_TEN, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " from " + std::to_string(c.from));
        OpenMarked(c.frames);
        m_view.m_nFrame = c.from;
        Click(15, 1); // an undoable action, which navigation forgets
        // The target frame gets a time of its own, so the duration spin must show that frame's
        // time after the move.
        m_doc.SetFrameTime(c.to, 7);
        // The click and the time above set the modified flag. Clearing it here lets the last check
        // see only what the navigation itself did.
        m_doc.SetModifiedFlag(false);
        m_view.OnCommand(c.id);
        EXPECT_EQ(m_view.m_nFrame, c.to);
        // Navigation never adds a frame, even when it wraps past the last one.
        EXPECT_EQ(m_doc.GetFrameCount(), c.frames);
        EXPECT_EQ(ShownMark(), c.to);
        EXPECT_EQ(m_host.m_nDurationSpin, 7);
        EXPECT_FALSE(CanUndo());
        EXPECT_FALSE(m_doc.IsModified()) << "moving between frames changes nothing";
    }
}

TEST_F(FrameCommands, PreviousStopsAtTheFirstFrameAndNextMakesANewOne) {
    OpenMarked(2);
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_FRAME_PREVIOUS));
    // The handler is called directly, past the disabled check, and still stays on frame 0.
    m_view.OnFramePrevious();
    EXPECT_EQ(m_view.m_nFrame, 0);

    m_view.OnCommand(ID_FRAME_NEXT);
    EXPECT_EQ(ShownMark(), 1);
    // Next from the last frame appends a blank frame and makes it active. The host's segment range
    // grows with the count.
    m_view.OnCommand(ID_FRAME_NEXT);
    EXPECT_EQ(m_view.m_nFrame, 2);
    EXPECT_EQ(m_doc.GetFrameCount(), 3);
    EXPECT_EQ(m_host.m_nSegmentRange, 3);
    EXPECT_EQ(ShownMark(), -1) << "the new frame is blank";
    EXPECT_TRUE(m_view.IsCommandEnabled(ID_FRAME_PREVIOUS));
    m_view.OnCommand(ID_FRAME_PREVIOUS);
    EXPECT_EQ(ShownMark(), 1);
}

// The new frame takes the active index and pushes the old frame at that index one place on. Unlike
// Delete and Clear, it asks nothing.
TEST_F(FrameCommands, InsertPutsABlankFrameAtTheActivePlace) {
    OpenMarked(3);
    m_view.m_nFrame = 1;
    m_view.OnCommand(ID_FRAME_INSERT);
    EXPECT_EQ(m_doc.GetFrameCount(), 4);
    EXPECT_EQ(m_view.m_nFrame, 1);
    EXPECT_EQ(ShownMark(), -1);
    EXPECT_EQ(m_host.m_nDurationSpin, 0);
    EXPECT_EQ(m_host.m_nSegmentRange, 4);
    // Row 0, x = 1 is the mark of the frame that was at index 1 before the insert.
    EXPECT_EQ(FrameGrid(2)[0][1], '#') << "the old frame moved one place on";
    EXPECT_TRUE(m_host.m_messages.empty());
}

TEST_F(FrameCommands, DeleteAsksThenKeepsAValidActiveFrame) {
    struct CCase {
        int frames, active, expectedFrame, expectedMark;
    };
    // The only frame leaves a blank one; the last of several hands over to the new last.
    const CCase cases[] = {{1, 0, 0, -1}, {3, 2, 1, 1}, {3, 0, 0, 1}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, delete " + std::to_string(c.active));
        OpenMarked(c.frames);
        m_view.m_nFrame = c.active;
        m_host.m_messageBoxAnswers = {IDOK};
        // Earlier iterations leave messages behind, so the count below covers only this command.
        m_host.m_messages.clear();
        m_view.OnCommand(ID_FRAME_DELETE);
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        EXPECT_EQ(m_host.m_messages[0].text, "Are you sure you want to delete this frame");
        EXPECT_EQ(m_host.m_messages[0].caption, "Delete frame");
        EXPECT_EQ(m_host.m_messages[0].type, MB_OKCANCEL);
        // The document never drops below one frame, so deleting the only frame gives 1, not 0.
        EXPECT_EQ(m_doc.GetFrameCount(), std::max(1, c.frames - 1));
        EXPECT_EQ(m_view.m_nFrame, c.expectedFrame);
        EXPECT_EQ(ShownMark(), c.expectedMark);
        EXPECT_EQ(m_host.m_nSegmentRange, m_doc.GetFrameCount());
    }
}

TEST_F(FrameCommands, ClearKeepsThePictureUndoableAndResetsTheTime) {
    // Both the first and the last frame are cleared.
    for (const int active : {0, 2}) {
        SCOPED_TRACE(active);
        OpenMarked(3);
        m_view.m_nFrame = active;
        // The active frame gets a non-zero time, so the reset to 0 after the clear can be seen.
        m_doc.SetFrameTime(active, 25);
        m_host.m_messageBoxAnswers = {IDOK};
        m_host.m_messages.clear();
        m_view.OnCommand(ID_FRAME_CLEAR);
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        EXPECT_EQ(m_host.m_messages[0].text, "Are you sure you want to clear this frame");
        EXPECT_EQ(m_host.m_messages[0].caption, "Clear frame");
        EXPECT_EQ(m_doc.GetFrameCount(), 3);
        EXPECT_EQ(ShownMark(), -1);
        EXPECT_EQ(m_doc.GetFrameTime(active), 0);
        EXPECT_EQ(m_host.m_nDurationSpin, 0);

        // Undo gives back the cleared picture, and Redo clears it again.
        m_view.OnCommand(ID_EDIT_UNDO);
        EXPECT_EQ(ShownMark(), active);
        EXPECT_EQ(m_doc.GetFrameTime(active), 0) << "Undo brings the picture, not the time";
        m_view.OnCommand(ID_EDIT_REDO);
        EXPECT_EQ(ShownMark(), -1);
    }
}

TEST_F(FrameCommands, CancelInAConfirmationChangesNothing) {
    for (const int id : {ID_FRAME_DELETE, ID_FRAME_CLEAR}) {
        SCOPED_TRACE(id);
        OpenMarked(2);
        // Floats two black pixels over x 8 and 9 of row 1 on frame 0. The checks below show they
        // were not drawn into the frame.
        m_view.FloatSelection(MonoFromGrid({"##"}), {8, 1, 10, 2});
        m_host.m_messageBoxAnswers = {IDCANCEL};
        m_view.OnCommand(id);
        EXPECT_EQ(m_doc.GetFrameCount(), 2);
        EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING) << "the selection still floats";
        // Frame 0 keeps only its own mark in row 0, and row 1 under the selection is still white.
        EXPECT_EQ(FrameGrid(0)[0].substr(0, 3), "#..");
        EXPECT_EQ(FrameGrid(0)[1][8], '.');
    }
}

TEST_F(FrameCommands, NavigatingLandsAFloatingSelectionOnItsOwnFrame) {
    OpenMarked(2);
    m_view.FloatSelection(MonoFromGrid({"##"}), {8, 1, 10, 2});
    // The float is put down on frame 0, where it was lifted, before frame 1 is shown.
    m_view.OnCommand(ID_NAV_FORWARD);
    EXPECT_EQ(m_view.m_nFrame, 1);
    EXPECT_EQ(FrameGrid(0)[1].substr(8, 2), "##");
    EXPECT_EQ(FrameGrid(1)[1].substr(8, 2), "..");
}

TEST_F(FrameCommands, FrameChangeMidStrokeFinishesItOnItsOwnFrame) {
    OpenMarked(2);
    // A pen stroke is started on frame 0 and the frame changes before the button is released.
    Down(10, 1);
    Move(13, 1);
    m_view.OnCommand(ID_FRAME_NEXT);
    EXPECT_FALSE(m_host.HasCapture());
    // The part of the stroke drawn so far stays on frame 0: x 10 to 12 are black and x 13 is not.
    EXPECT_EQ(FrameGrid(0)[1].substr(10, 4), "###.");
    EXPECT_EQ(FrameDC(0).GetCurrentPen(), CPen()) << "the stroke's pen left its frame";
    // The moves and the release that arrive after the change draw nothing on frame 1.
    Move(15, 1);
    Up(15, 1);
    EXPECT_EQ(FrameGrid(1)[1], "................");
}
