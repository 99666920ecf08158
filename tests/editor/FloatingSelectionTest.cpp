#include "ViewFixture.h"

namespace {

class FloatingSelection : public CViewTest {
protected:
    FloatingSelection() { Open(8, 2); }

    // Floats `picture` at rcOrig in the given mode, then shows it at rcSel.
    void Float(const Grid& picture, CRect rcOrig, CRect rcSel, int mode, bool transparent) {
        m_view.m_nSelMode = mode;
        m_view.FloatSelection(MonoFromGrid(picture), rcOrig);
        m_view.m_rcSel = rcSel;
        m_view.m_bTransparent = transparent;
    }
};

struct CClipCase {
    const char* name;
    CRect rcSel;
    const char* expected;
};

class ClippedSelection : public FloatingSelection,
                         public ::testing::WithParamInterface<CClipCase> {};

} // namespace

// A selection partly outside the picture shows the part of it that lands inside, scaled as
// the whole is.
TEST_P(ClippedSelection, ShowsTheMatchingSourcePart) {
    const CClipCase& c = GetParam();
    Float({"##.#", "##.#"}, CRect(0, 0, 4, 2), c.rcSel, SELMODE_SCALE, false);
    m_view.DrawFloatingSelection(false);
    EXPECT_EQ(FrameGrid(0)[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    View, ClippedSelection,
    ::testing::Values(CClipCase{"Inside", CRect(2, 0, 6, 2), "..##.#.."},
                      CClipCase{"LeftHalfOutside", CRect(-2, 0, 2, 2), ".#......"},
                      CClipCase{"DoubledLeftOutside", CRect(-4, 0, 4, 2), "..##...."},
                      CClipCase{"DoubledRightOutside", CRect(6, 0, 14, 2), "......##"},
                      CClipCase{"HalvedBlackWins", CRect(3, 0, 5, 1), "...##..."},
                      CClipCase{"WhollyOutside", CRect(8, 0, 12, 2), "........"}),
    [](const auto& info) { return std::string(info.param.name); });

// At the picture's right edge, where the quadrilaterals of the rotate mode have nothing to
// spill onto, both branches must agree.
TEST_F(FloatingSelection, TransparentShowsOnlyBlackOpaqueAlsoWhite) {
    for (int mode : {SELMODE_SCALE, SELMODE_ROTATE}) {
        for (bool transparent : {true, false}) {
            PaintFrame(0, {"########", "........"});
            Float({"#.", ".#"}, CRect(6, 0, 8, 2), CRect(6, 0, 8, 2), mode, transparent);
            m_view.ComposeCanvas(); // the preview, on the work surface
            const Grid shown = ComposeGrid();
            m_view.DrawFloatingSelection(false); // the commit, into the frame
            const Grid expected =
                transparent ? Grid{"########", ".......#"} : Grid{"#######.", ".......#"};
            EXPECT_EQ(shown, expected) << "mode " << mode << " transparent " << transparent;
            EXPECT_EQ(FrameGrid(0), expected) << "mode " << mode << " transparent " << transparent;
        }
    }
}

// Each source pixel of a rotated or distorted selection becomes one quadrilateral; in place
// they tile the picture back exactly.
TEST_F(FloatingSelection, QuadrilateralInPlaceReproducesThePicture) {
    Open(8, 6);
    const Grid picture = {"#..#", ".##.", "#.#."};
    Float(picture, CRect(2, 1, 6, 4), CRect(2, 1, 6, 4), SELMODE_DISTORT, false);
    m_view.DrawFloatingSelection(false);
    const Grid frame = FrameGrid(0);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(frame[static_cast<std::size_t>(1 + y)].substr(2, 4),
                  picture[static_cast<std::size_t>(y)]);
    EXPECT_EQ(frame[0], "........");
}

// A white picture turned by a quarter: opaque it whitens its whole quadrilateral, transparent
// it changes nothing, not even where neighbouring quadrilaterals overlap.
TEST_F(FloatingSelection, RotatedWhitePictureOnlyShowsWhenOpaque) {
    Open(8, 8);
    const Grid black(8, "########");
    for (bool transparent : {true, false}) {
        PaintFrame(0, black);
        Float({"....", "...."}, CRect(0, 0, 4, 2), CRect(0, 0, 4, 2), SELMODE_ROTATE, transparent);
        m_view.m_ptQuad[0] = {4, 1}; // top-left now top-right: a quarter turn clockwise
        m_view.m_ptQuad[1] = {4, 5};
        m_view.m_ptQuad[2] = {2, 5};
        m_view.m_ptQuad[3] = {2, 1};
        m_view.DrawFloatingSelection(false);
        const Grid frame = FrameGrid(0);
        if (transparent) {
            EXPECT_EQ(frame, black);
        } else {
            for (int y = 1; y < 5; ++y)
                EXPECT_EQ(frame[static_cast<std::size_t>(y)].substr(1, 5), "#...#") << y;
            EXPECT_EQ(frame[0], "########");
            EXPECT_EQ(frame[7], "########");
        }
    }
    EXPECT_EQ(m_view.m_pSelCopy, nullptr);
}

TEST_F(FloatingSelection, CommitLandsItOnceAndClearsIt) {
    Float({"#"}, CRect(1, 1, 2, 2), CRect(6, 0, 7, 1), SELMODE_SCALE, true);
    m_view.CommitSelection();
    EXPECT_EQ(FrameGrid(0), (Grid{"......#.", "........"}));
    EXPECT_TRUE(m_view.m_rcSel.IsRectEmpty());
    EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
    EXPECT_EQ(m_view.m_ptQuad[2], CPoint());
    EXPECT_EQ(ComposeGrid()[0], "......#.");
    // Nothing floats any more: the next compose draws no selection.
    PaintFrame(0, {"........", "........"});
    m_view.CommitSelection();
    EXPECT_EQ(ComposeGrid()[0], "........");
}
