/*
 * Checks the view's state after OnInitialUpdate: the host calls it makes and their order, the
 * margins and scroll size taken from the screen and the picture, and the drawing surfaces and undo
 * slots. It also checks that every tool setting is reset when a document is opened again. The last
 * test runs the view on a document that was sized but never given frames.
 */
#include "ViewFixture.h"

TEST_F(CViewTest, InitialUpdateFillsTheMainFrameFieldsInOrder) {
    m_doc.SetAnimSize(160, 120);
    m_doc.OnNewDocument();
    m_doc.AppendFrame();
    m_doc.SetFrameTime(0, 7);
    m_view.OnInitialUpdate();
    EXPECT_EQ(m_host.m_calls,
              (std::vector<std::string>{"AttachMemoryPanel", "SetPenWidthSpin(1)",
                                        "SetEraserSpin(10)", "SetDurationSpin(7)", "SetZoomSpin(2)",
                                        "SetSegmentSpins(1,1)", "SetSegmentRange(2)"}));
    // The side margin centres on the screen's height: (1080 − 120) / 2.
    EXPECT_EQ(m_view.m_nMarginX, 480);
    EXPECT_EQ(m_view.m_nMarginY, 20);
    // The width is zoom 2 × 160 plus two side margins of 480; the height is 2 × 120 plus two top
    // margins of 20.
    EXPECT_EQ(m_host.m_scrollTotal, CSize(2 * 160 + 960, 2 * 120 + 40));
    EXPECT_EQ(m_view.m_pComposeBitmap->GetSize(), CSize(160, 120));
    EXPECT_FALSE(m_view.m_pComposeBitmap->IsMonochrome());
    EXPECT_TRUE(m_view.m_pUndoBitmaps[99].IsMonochrome());
    // The undo slots run to index 99 and are monochrome, and the undo DC starts on slot 0.
    EXPECT_EQ(m_view.m_dcUndo.GetSelectedBitmap(), &m_view.m_pUndoBitmaps[0]);
}

TEST_F(CViewTest, PictureTallerThanTheScreenKeepsAZeroMargin) {
    m_host.m_screenSize = {1024, 768};
    Open(64, 1000);
    // The screen is 768 high, less than the 1000-pixel picture, so the margin is 0 where (768 −
    // 1000) / 2 would give −116.
    EXPECT_EQ(m_view.m_nMarginX, 0);
    const int mx = m_view.m_nMarginX;
    // The picture's left column is reachable: it starts inside the scroll area.
    EXPECT_EQ(m_view.ClientToImage({mx, 20}, false), CPoint(0, 0));
    // With no side margin the width is only zoom 2 × 64.
    EXPECT_EQ(m_host.m_scrollTotal, CSize(2 * 64, 2 * 1000 + 40));
}

TEST_F(CViewTest, ReopeningResetsEverySettingAndFollowsTheNewSize) {
    Open(160, 120);
    m_view.SetZoom(5);
    m_view.m_nTool = TOOL_ELLIPSE;
    m_view.m_nTone = 9;
    m_view.m_nPenWidth = 7;
    m_view.m_nEraserSize = 3;
    std::swap(m_view.m_crPrimary, m_view.m_crSecondary);
    m_view.m_nSelMode = SELMODE_ROTATE;
    m_view.m_bTransparent = false;
    m_view.m_bPrevOverlay = false;
    m_view.m_nFrame = 0;
    // A completed undo step, so the reopen has an undo to forget.
    m_view.RecordUndoStep();
    m_view.m_nUndoTop = m_view.m_nUndoPos;

    Open(40, 30, 3);
    EXPECT_EQ(m_view.m_nZoom, 2);
    EXPECT_EQ(m_view.m_nTool, TOOL_PEN);
    EXPECT_EQ(m_view.m_nTone, 0);
    EXPECT_EQ(m_view.m_nPenWidth, 1);
    EXPECT_EQ(m_view.m_nEraserSize, 10);
    EXPECT_EQ(m_view.m_crPrimary, CR_BLACK);
    EXPECT_EQ(m_view.m_crSecondary, CR_WHITE);
    EXPECT_EQ(m_view.m_nSelMode, SELMODE_SCALE);
    EXPECT_TRUE(m_view.m_bTransparent);
    EXPECT_TRUE(m_view.m_bPrevOverlay);
    EXPECT_FALSE(m_view.m_bCanUndo);
    EXPECT_EQ(m_view.m_nUndoPos, 0);
    EXPECT_EQ(m_view.m_nUndoTop, 0);
    for (const CBitmap* surface :
         {m_view.m_pComposeBitmap.get(), m_view.m_pOnionBitmap.get(), m_view.m_pWorkBitmap.get(),
          &m_view.m_pUndoBitmaps[0], &m_view.m_pUndoBitmaps[99]})
        EXPECT_EQ(surface->GetSize(), CSize(40, 30));
    // Slot 1 comes back all white at the new size.
    EXPECT_EQ(GridFrom(m_view.m_pUndoBitmaps[1]), Grid(30, std::string(40, '.')));
    EXPECT_EQ(m_host.m_nSegmentRange, 3);
}

// A failed load leaves no frame: the fields get 0 and the range 1..0, and nothing breaks.
TEST_F(CViewTest, DocumentWithoutFrames) {
    m_doc.SetAnimSize(8, 4);
    m_view.OnInitialUpdate();
    EXPECT_EQ(m_host.m_nDurationSpin, 0);
    EXPECT_EQ(m_host.m_nSegmentRange, 0);
    // Drawing and presenting with no frame still run, and the compose bitmap shows white.
    m_view.OnDraw();
    m_view.PresentCanvas();
    EXPECT_EQ(ComposeGrid(), Grid(4, "........"));
    m_view.RecordUndoStep();
    m_view.OnEditUndo();
}
