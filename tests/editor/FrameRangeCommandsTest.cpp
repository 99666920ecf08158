// The strip's selection and the commands on it, through the view with the fake host: which
// frames end where, which is active and shown, what stays selected, and what the user is
// asked and told.
#include "MouseFixture.h"

#include <string>
#include <vector>

namespace {

class FrameRanges : public CMouseTest {
protected:
    // Frame i carries a black pixel at x = i and time exposure i + 1, so a picture and a
    // time tell which frame it was.
    void OpenMarked(int frames, int height = 2) {
        // The height is a parameter because the duplicate test needs room for a selection drag.
        Open(16, height, frames);
        for (int i = 0; i < frames; ++i) {
            FrameDC(i).SetPixel(i, 0, CR_BLACK);
            // Times start at 1, so no marked frame has time 0. A 0 then shows up only on a blank
            // frame.
            m_doc.SetFrameTime(i, i + 1);
        }
        // The marking set the modified flag. Clearing it lets copy, a cancel and a refused paste
        // be shown to leave the document unmodified.
        m_doc.SetModifiedFlag(false);
    }
    static int MarkOf(const std::string& row) {
        const auto x = row.find('#');
        return x == std::string::npos ? -1 : static_cast<int>(x);
    }
    // Lists each frame's mark in document order. Since frame i was marked at x = i, the list is
    // the order of the original frames, with -1 for a blank frame.
    std::vector<int> Marks() {
        std::vector<int> marks;
        for (int i = 0; i < m_doc.GetFrameCount(); ++i)
            marks.push_back(MarkOf(FrameGrid(i)[0]));
        return marks;
    }
    std::vector<int> Times() {
        std::vector<int> times;
        for (int i = 0; i < m_doc.GetFrameCount(); ++i)
            times.push_back(m_doc.GetFrameTime(i));
        return times;
    }
    int ShownMark() { return MarkOf(ComposeGrid()[0]); }
    // Frames of another animation as clipboard bytes: marks at x = 15 − i.
    static std::vector<std::uint8_t> OtherClipBytes(int width, int frames) {
        // A separate document is built so that its marks (15 − i) and times (40 + i) cannot be
        // mistaken for those of the fixture's frames.
        CTavimoroDoc other;
        other.SetAnimSize(width, 2);
        other.OnNewDocument();
        std::vector<int> all;
        for (int i = 0; i < frames; ++i) {
            // A new document already has one frame, so frames are appended only from the second
            // one on.
            if (i > 0)
                other.AppendFrame();
            other.GetFrameDC(i)->SetPixel(15 - i, 0, CR_BLACK);
            other.SetFrameTime(i, 40 + i);
            all.push_back(i);
        }
        // All frames are copied and turned into bytes, which is what the host's clipboard field
        // holds.
        return other.CopyFrames(all).ToBytes();
    }
};

} // namespace

TEST_F(FrameRanges, CommandsOnTheSelectionLeaveItValid) {
    // MOVE is a marker for the cases that call OnMoveFrames, not a command id.
    constexpr int MOVE = -1;
    struct CCase {
        const char* name;
        std::vector<int> selection;
        int active;
        int id;  // the command, or MOVE to gap
        int gap; // for MOVE
        std::vector<int> marks;
        int nowActive;
        std::vector<int> nowSelected;
    };
    // Duplicating {1, 3} inserts the copies after frame 3 and gives 0,1,2,3,1,3,4, with the copies
    // {4, 5} selected and the first copy active. A gap is an index between frames: moving {0, 2}
    // to gap 5, the end, gives 1,3,4,0,2 with {3, 4} selected. Deleting {1, 2} gives 0,3,4, and
    // the frame after the deleted ones, index 1, becomes active. Deleting all five leaves one
    // blank frame.
    const CCase cases[] = {
        {"duplicate one", {2}, 2, ID_FRAME_DUPLICATE, 0, {0, 1, 2, 2, 3, 4}, 3, {3}},
        {"duplicate a gapped range",
         {1, 3},
         3,
         ID_FRAME_DUPLICATE,
         0,
         {0, 1, 2, 3, 1, 3, 4},
         4,
         {4, 5}},
        {"reverse", {1, 2, 3}, 1, ID_FRAME_REVERSE, 0, {0, 3, 2, 1, 4}, 1, {1, 2, 3}},
        {"move a block on", {0, 1}, 1, MOVE, 4, {2, 3, 0, 1, 4}, 3, {2, 3}},
        {"move one to the front", {3}, 3, MOVE, 0, {3, 0, 1, 2, 4}, 0, {0}},
        {"move a gapped range to the end", {0, 2}, 2, MOVE, 5, {1, 3, 4, 0, 2}, 4, {3, 4}},
        {"delete a range", {1, 2}, 2, ID_FRAME_DELETE, 0, {0, 3, 4}, 1, {1}},
        {"delete the last ones", {3, 4}, 4, ID_FRAME_DELETE, 0, {0, 1, 2}, 2, {2}},
        {"delete every frame", {0, 1, 2, 3, 4}, 0, ID_FRAME_DELETE, 0, {-1}, 0, {0}},
        {"cut", {0, 1}, 0, ID_FRAME_CUT, 0, {2, 3, 4}, 0, {0}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenMarked(5);
        m_view.SelectFrames(c.selection, c.active);
        // OK answers any confirmation the command asks for.
        m_host.m_messageBoxAnswers = {IDOK};
        if (c.id == MOVE)
            m_view.OnMoveFrames(c.gap);
        else
            EXPECT_TRUE(m_view.OnCommand(c.id));
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_EQ(m_view.m_nFrame, c.nowActive);
        EXPECT_EQ(m_view.GetFrameSelection(), c.nowSelected);
        // The canvas shows the picture at the new active index.
        EXPECT_EQ(ShownMark(), c.marks[static_cast<std::size_t>(c.nowActive)]);
        // The duration spin follows the time of the new active frame.
        EXPECT_EQ(m_host.m_nDurationSpin, m_doc.GetFrameTime(c.nowActive));
        EXPECT_EQ(m_host.m_nSegmentRange, m_doc.GetFrameCount());
        EXPECT_TRUE(m_doc.IsModified());
        // Times travel with their pictures.
        for (int i = 0; i < m_doc.GetFrameCount(); ++i) {
            const int mark = c.marks[static_cast<std::size_t>(i)];
            // A frame with mark m started with time m + 1. The blank frame left after deleting
            // every frame has time 0.
            EXPECT_EQ(m_doc.GetFrameTime(i), mark >= 0 ? mark + 1 : 0);
        }
    }
}

TEST_F(FrameRanges, SelectionAlwaysHoldsTheActiveFrameAndNavigationCollapsesIt) {
    OpenMarked(5);
    // Out-of-range indices 9 and -1 are dropped, the duplicate 4 is merged, and the result is
    // sorted with the active frame 2 included, giving {0, 2, 4}.
    m_view.SelectFrames({4, 9, -1, 0, 4}, 2);
    EXPECT_EQ(m_view.GetFrameSelection(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(m_view.m_nFrame, 2);
    EXPECT_EQ(ShownMark(), 2);
    EXPECT_TRUE(m_view.IsCommandEnabled(ID_FRAME_REVERSE));

    // Moving to another frame shrinks the selection to that frame alone.
    m_view.OnCommand(ID_NAV_FORWARD);
    EXPECT_EQ(m_view.GetFrameSelection(), std::vector<int>{3});
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_FRAME_REVERSE)) << "nothing to reverse alone";

    // Selecting around the active frame is no visit of another: its undo history stays.
    Click(10, 1);
    // The active frame stays 3, so the click's undo step is kept.
    m_view.SelectFrames({1, 3}, 3);
    EXPECT_TRUE(CanUndo());
    EXPECT_EQ(m_view.GetFrameSelection(), (std::vector<int>{1, 3}));
}

TEST_F(FrameRanges, DeleteAsksOnceWithTheCount) {
    struct CCase {
        std::vector<int> selection;
        const char* text;
        const char* caption;
    };
    const CCase cases[] = {
        {{2}, "Are you sure you want to delete this frame", "Delete frame"},
        {{0, 2, 3}, "Are you sure you want to delete these 3 frames", "Delete frames"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.text);
        OpenMarked(4);
        // Frame 2 is active and lies in both selections, so the count in the question is that of
        // the selection.
        m_view.SelectFrames(c.selection, 2);
        m_host.m_messages.clear();
        m_view.OnCommand(ID_FRAME_DELETE); // answered Cancel
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        EXPECT_EQ(m_host.m_messages[0].text, c.text);
        EXPECT_EQ(m_host.m_messages[0].caption, c.caption);
        EXPECT_EQ(m_host.m_messages[0].type, MB_OKCANCEL);
        // A cancel leaves frames, order and flag as they were.
        EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(m_view.GetFrameSelection(), c.selection) << "a cancel keeps the selection";
        EXPECT_FALSE(m_doc.IsModified());
    }
}

TEST_F(FrameRanges, CopyOffersTheFramesAndPasteInsertsThemAfterTheActiveFrame) {
    OpenMarked(5);
    m_view.SelectFrames({1, 2}, 1);
    // Copy hands the serialized frames to the host's clipboard. FromBytes reads them back to check
    // that both frames are in them.
    m_view.OnCommand(ID_FRAME_COPY);
    ASSERT_TRUE(m_host.m_clipboardFrames.has_value());
    CFrameClip offered;
    std::string error;
    ASSERT_TRUE(CFrameClip::FromBytes(*m_host.m_clipboardFrames, offered, error)) << error;
    EXPECT_EQ(offered.frames.size(), 2u);
    EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 2, 3, 4})) << "copy leaves the frames";
    EXPECT_FALSE(m_doc.IsModified());

    // From the last frame, Paste inserts after index 4. The pasted frames keep their times 2 and
    // 3, the first pasted one becomes active, and the pasted pair is selected.
    m_view.OnCommand(ID_NAV_LAST);
    m_view.OnCommand(ID_FRAME_PASTE);
    EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 2, 3, 4, 1, 2}));
    EXPECT_EQ(Times(), (std::vector<int>{1, 2, 3, 4, 5, 2, 3}));
    EXPECT_EQ(m_view.m_nFrame, 5);
    EXPECT_EQ(m_view.GetFrameSelection(), (std::vector<int>{5, 6}));
    EXPECT_EQ(ShownMark(), 1);
    EXPECT_EQ(m_host.m_nSegmentRange, 7);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(FrameRanges, PasteTakesTheSystemClipboardFirstAndTheOwnCopyWithout) {
    OpenMarked(3);
    // The host refuses the copy, so Paste can only use the view's own copy. That copy is inserted
    // after frame 0.
    m_host.m_bClipboardFramesRefused = true;
    m_view.OnCommand(ID_FRAME_COPY); // frame 0, kept by the view alone
    m_view.OnCommand(ID_FRAME_PASTE);
    EXPECT_EQ(Marks(), (std::vector<int>{0, 0, 1, 2}));

    // Once the host holds frames, they win over the view's own copy. They are inserted after the
    // active frame 1 and bring their times 40 and 41.
    m_host.m_clipboardFrames = OtherClipBytes(16, 2);
    m_view.OnCommand(ID_FRAME_PASTE);
    EXPECT_EQ(Marks(), (std::vector<int>{0, 0, 15, 14, 1, 2}));
    EXPECT_EQ(Times(), (std::vector<int>{1, 1, 40, 41, 2, 3}));
    EXPECT_EQ(m_view.GetFrameSelection(), (std::vector<int>{2, 3}));
}

TEST_F(FrameRanges, PasteRefusesBadBytesAndAnotherSizeWithTheReason) {
    OpenMarked(3);
    // A one-frame clip 20 pixels wide does not fit the 16 by 2 animation. The expected reason is
    // taken from PasteFrames on a document of the same size.
    const std::vector<std::uint8_t> wide = OtherClipBytes(20, 1);
    CFrameClip wideClip;
    std::string ignored;
    ASSERT_TRUE(CFrameClip::FromBytes(wide, wideClip, ignored));
    CTavimoroDoc same;
    same.SetAnimSize(16, 2);
    same.OnNewDocument();
    const std::string sizeReason = same.PasteFrames(wideClip, 0).m_strMessage;
    ASSERT_FALSE(sizeReason.empty());

    std::vector<std::uint8_t> cutShort = OtherClipBytes(16, 2);
    // Cutting 3 bytes off the end makes FromBytes fail, and its message is the expected reason.
    cutShort.resize(cutShort.size() - 3);
    CFrameClip broken;
    std::string badReason;
    ASSERT_FALSE(CFrameClip::FromBytes(cutShort, broken, badReason));

    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {{wide, sizeReason},
                                                                       {cutShort, badReason}};
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        m_host.m_clipboardFrames = bytes;
        m_host.m_messages.clear();
        m_view.OnCommand(ID_FRAME_PASTE);
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        // The message only has to contain the reason, so text around it is allowed.
        EXPECT_NE(m_host.m_messages[0].text.find(reason), std::string::npos)
            << m_host.m_messages[0].text;
        EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 2}));
        EXPECT_FALSE(m_doc.IsModified());
    }

    // With no clipboard bytes and no copy made in this test, Paste has nothing to use.
    m_host.m_clipboardFrames.reset();
    m_host.m_messages.clear();
    m_view.OnCommand(ID_FRAME_PASTE);
    EXPECT_EQ(m_host.m_messages.size(), 1u) << "nothing to paste is said, not silent";
    EXPECT_EQ(m_doc.GetFrameCount(), 3);
}

// Ctrl+D on the canvas: the copy holds what the canvas shows, a floating selection landed.
TEST_F(FrameRanges, DuplicateLandsAFloatingSelectionFirst) {
    OpenMarked(2, 8);
    Tool(TOOL_SELECTION);
    // The selection rectangle covers (0, 0), frame 0's mark, on the 8-row frames.
    Drag({{0, 0}, {6, 6}}); // lifts the mark of frame 0 (x = 0)
    Drag({{3, 3}, {7, 3}}); // moves it 4 on
    ASSERT_FALSE(m_view.m_rcSelOrig.IsRectEmpty());
    m_view.OnCommand(ID_FRAME_DUPLICATE);
    // The moved mark is put down before the copy is made, so frame 0 and its copy both have it at
    // x = 4, and the old frame 1 moves to index 2.
    EXPECT_EQ(Marks(), (std::vector<int>{4, 4, 1}));
    EXPECT_EQ(m_view.m_nFrame, 1);
    EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty()) << "landed";
}

TEST_F(FrameRanges, SetTimeGivesEverySelectedFrameOneValue) {
    OpenMarked(4);
    m_view.SelectFrames({1, 3}, 3);
    // No answer is a cancelled dialog.
    m_host.m_frameTimeAnswers = {std::nullopt};
    m_view.OnCommand(ID_FRAME_SET_TIME);
    EXPECT_EQ(Times(), (std::vector<int>{1, 2, 3, 4})) << "cancelled";
    EXPECT_FALSE(m_doc.IsModified());

    m_host.m_frameTimeAnswers = {25};
    m_view.OnCommand(ID_FRAME_SET_TIME);
    EXPECT_EQ(m_host.CallsStartingWith("RunFrameTimeDlg"),
              (std::vector<std::string>{"RunFrameTimeDlg(4,2)", "RunFrameTimeDlg(4,2)"}))
        << "preset with the active frame's time, for two frames";
    // Only the selected frames 1 and 3 change, and the active frame 3 puts 25 into the spin.
    EXPECT_EQ(Times(), (std::vector<int>{1, 25, 3, 25}));
    EXPECT_EQ(m_host.m_nDurationSpin, 25);
    EXPECT_EQ(m_view.GetFrameSelection(), (std::vector<int>{1, 3}));
}

TEST_F(FrameRanges, ExposureDragShowsTheTimeAtOnce) {
    OpenMarked(3);
    m_view.GoToFrame(1);
    // Every call writes the time into the document at once, whatever the last argument is.
    m_view.SetFrameTimeLive(1, 7, false);
    EXPECT_EQ(m_doc.GetFrameTime(1), 7);
    EXPECT_EQ(m_host.m_nDurationSpin, 7) << "the active frame's field follows";
    m_view.SetFrameTimeLive(1, 9, true);
    EXPECT_EQ(m_host.m_nDurationSpin, 9);
    m_view.SetFrameTimeLive(2, 30, true);
    EXPECT_EQ(m_doc.GetFrameTime(2), 30);
    EXPECT_EQ(m_host.m_nDurationSpin, 9) << "another frame's time is not the field's";
    // An index past the last frame and a negative time are both ignored, as the times checked
    // below show.
    m_view.SetFrameTimeLive(7, 30, true);
    m_view.SetFrameTimeLive(0, -4, true);
    EXPECT_EQ(Times(), (std::vector<int>{1, 9, 30}));
}

TEST_F(FrameRanges, MovingABlockIntoItsOwnPlaceChangesNothing) {
    OpenMarked(5);
    m_view.SelectFrames({1, 2}, 2);
    Click(10, 1);
    // Gap 1 is just before the block, 2 is inside it and 3 is just after it. Each of them leaves
    // the order as it was.
    for (int gap : {1, 2, 3}) {
        m_view.OnMoveFrames(gap);
        EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 2, 3, 4}));
    }
    EXPECT_TRUE(CanUndo()) << "the visit goes on";
    EXPECT_EQ(m_view.GetFrameSelection(), (std::vector<int>{1, 2}));
}
