// Lettering through the view: the font dialog's answer becomes a floating selection at the
// top-left corner, one undo step, a floating selection committed first only on OK. How the
// text is measured and drawn is the shell's renderer's (tests/ui); here the fake host draws
// each character as a box.
#include "MouseFixture.h"

namespace {

class TextTool : public CMouseTest {
protected:
    TextTool() { Open(40, 30); }

    void Answer(const std::string& text, int points = 8) {
        CTextFont font;
        font.strFaceName = "Sans";
        font.nPointSize10 = points * 10;
        m_host.m_fontAnswers.emplace_back(std::make_pair(text, font));
    }
    void Text() { m_view.OnCommand(ID_TEXT_TOOL); }
    // A 6 × 4 block lifted from (2, 2) and left floating at (12, 12).
    void FloatABlock() {
        FrameDC(0).FillSolidRect({2, 2, 8, 6}, CR_BLACK);
        Tool(TOOL_SELECTION);
        Drag({{1, 1}, {9, 7}});
        Drag({{4, 4}, {14, 14}});
        ASSERT_EQ(m_view.m_rcSel, CRect(11, 11, 19, 17));
    }
};

} // namespace

TEST_F(TextTool, TheTextFloatsAtTheTopLeftCorner) {
    Answer("ab\nc d", 8);
    m_doc.SetModifiedFlag(false);
    Text();
    ASSERT_EQ(m_host.m_renderedTexts.size(), 1u);
    EXPECT_EQ(m_host.m_renderedTexts[0].first, "ab\nc d");
    EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING);
    // Three characters of 4 pixels on the longer line, two lines of 8.
    EXPECT_EQ(m_view.m_rcSelOrig, CRect(0, 0, 12, 16));
    EXPECT_EQ(m_view.m_rcSel, CRect(0, 0, 12, 16));
    EXPECT_EQ(m_view.m_ptQuad[1], CPoint(12, 0));
    EXPECT_EQ(m_view.m_ptQuad[3], CPoint(0, 16));
    EXPECT_EQ(m_view.m_ptRotCentre, CPoint(6, 8));
    EXPECT_EQ(m_view.m_fAngle, 0.0f);
    // Only floating: the frame is untouched until the selection lands.
    EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
    m_view.ComposeCanvas();
    EXPECT_EQ(BlackBounds(ComposeGrid()), CRect(0, 0, 12, 16));
    EXPECT_TRUE(CanUndo());
}

TEST_F(TextTool, LandsInBlackAndIsOneUndoStep) {
    // The inks the buttons draw with play no part: lettering is black.
    m_view.OnCommand(ID_SWAP_COLORS);
    Answer("xy");
    Text();
    Tool(TOOL_PEN); // commits it
    const Grid landed = FrameGrid(0);
    EXPECT_EQ(BlackBounds(landed), CRect(0, 0, 8, 8));
    EXPECT_EQ(CountBlack(landed), 64);
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
}

TEST_F(TextTool, CancelKeepsAFloatingSelectionFloating) {
    FloatABlock();
    const Grid before = FrameGrid(0);
    const CBitmap* pImage = m_view.m_pSelBitmap.get();
    Text(); // no answer: cancelled
    EXPECT_EQ(m_host.CallsStartingWith("RunFontDlgEt").size(), 1u);
    EXPECT_TRUE(m_host.m_renderedTexts.empty());
    EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING);
    EXPECT_EQ(m_view.m_rcSel, CRect(11, 11, 19, 17));
    EXPECT_EQ(m_view.m_pSelBitmap.get(), pImage);
    EXPECT_EQ(FrameGrid(0), before);
}

TEST_F(TextTool, OkCommitsAFloatingSelectionFirst) {
    FloatABlock();
    Answer("t");
    Text();
    const Grid frame = FrameGrid(0);
    EXPECT_EQ(BlackBounds(frame), CRect(12, 12, 18, 16)) << "the block landed where it was moved";
    EXPECT_EQ(m_view.m_rcSel, CRect(0, 0, 4, 8));
    // Undo lands the text, then gives back the frame as the text found it.
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(0), frame);
}

TEST_F(TextTool, NothingTypedPlacesNothing) {
    Answer("");
    Text();
    EXPECT_NE(m_view.m_nTool, TOOL_FLOATING);
    EXPECT_TRUE(m_view.m_rcSel.IsRectEmpty());
    EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
}
