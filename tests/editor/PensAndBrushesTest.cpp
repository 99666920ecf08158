#include "ViewFixture.h"

namespace {

class PensAndBrushes : public CViewTest {
protected:
    PensAndBrushes() { Open(16, 8, 2); }

    // The current tone's cell pixel for frame pixel (x, y): the pattern is anchored at the
    // frame's origin.
    char Cell(int x, int y) {
        return GridFrom(g_tonePattern.GetToneBitmap(
            m_view.m_nTone))[static_cast<std::size_t>(y % 8)][static_cast<std::size_t>(x % 8)];
    }
    static char Complement(char c) { return c == '#' ? '.' : '#'; }

    void Fill(CDC& dc, CPoint at, COLORREF ink) {
        const int saved = dc.SaveDC();
        m_view.SelectFillInk(dc, ink);
        dc.FloodFill(at.x, at.y, ink);
        dc.RestoreDC(saved);
    }
    void Line(CDC& dc, const CPen& pen, CPoint from, CPoint to) {
        const CPen old = dc.SelectObject(pen);
        dc.MoveTo(from);
        dc.LineTo(to);
        dc.SelectObject(old);
    }
};

// Restores the shared tone object's page when a test leaves.
struct CPageGuard {
    ~CPageGuard() {
        while (g_tonePattern.GetPage() != 0)
            g_tonePattern.NextPage();
    }
};

} // namespace

// Two fills in regions split by a line carry one pattern phase, anchored at the frame's
// origin rather than at either click.
TEST_F(PensAndBrushes, SeparateFillsJoinInOnePatternPhase) {
    m_view.m_nTone = 3;
    Line(FrameDC(0), CPen(PS_SOLID, 1, CR_BLACK), {5, 0}, {5, 8});
    Fill(FrameDC(0), {1, 1}, CR_BLACK);
    Fill(FrameDC(0), {12, 6}, CR_BLACK);
    const Grid frame = FrameGrid(0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(frame[y][x], x == 5 ? '#' : Cell(x, y)) << x << "," << y;
}

// Areas take the tone in either ink: white ink paints its complement.
TEST_F(PensAndBrushes, WhiteInkFillPaintsTheComplementaryTone) {
    m_view.m_nTone = 12; // a quarter black
    PaintFrame(0, Grid(8, std::string(16, '#')));
    Fill(FrameDC(0), {3, 3}, CR_WHITE);
    const Grid frame = FrameGrid(0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(frame[y][x], Complement(Cell(x, y))) << x << "," << y;
}

struct CInkCase {
    const char* name;
    int tone;
    COLORREF ink;
};

class InkPen : public PensAndBrushes, public ::testing::WithParamInterface<CInkCase> {};

// White ink never shows a tone, and black ink through the all-white tone 17 draws white:
// both paint exactly a solid white stroke.
TEST_P(InkPen, PaintsASolidWhiteStroke) {
    const CInkCase& c = GetParam();
    m_view.m_nTone = c.tone;
    for (int i = 0; i < 2; ++i)
        PaintFrame(i, Grid(8, std::string(16, '#')));
    m_view.m_crPreview = c.ink;
    m_view.m_nPreviewWidth = 3;
    CPen shapePen;
    m_view.MakeShapePen(shapePen);
    Line(FrameDC(0), shapePen, {1, 1}, {14, 6});
    Line(FrameDC(1), CPen(PS_SOLID, 3, CR_WHITE), {1, 1}, {14, 6});
    EXPECT_EQ(FrameGrid(0), FrameGrid(1));
    CPen strokePen;
    m_view.MakeStrokePen(strokePen, c.ink, 3);
    EXPECT_EQ(strokePen, shapePen);
}

INSTANTIATE_TEST_SUITE_P(View, InkPen,
                         ::testing::Values(CInkCase{"WhiteInkWithATone", 5, CR_WHITE},
                                           CInkCase{"WhiteInkWithToneZero", 0, CR_WHITE},
                                           CInkCase{"BlackInkWithTone17", 17, CR_BLACK}),
                         [](const auto& info) { return std::string(info.param.name); });

// Filled shapes: a solid outline in the ink, never toned, and the inside toned in the ink on
// its complement.
TEST_F(PensAndBrushes, FilledShapeInkOutlinesSolidAndTonesTheInside) {
    m_view.m_nTone = 6;
    PaintFrame(0, Grid(8, std::string(16, '#')));
    CDC& dc = FrameDC(0);
    const int saved = dc.SaveDC();
    m_view.SelectFilledShapeInk(dc, CR_WHITE, 1);
    dc.Rectangle(2, 1, 12, 7);
    dc.RestoreDC(saved);
    const Grid frame = FrameGrid(0);
    for (int y = 1; y < 7; ++y) {
        for (int x = 2; x < 12; ++x) {
            const bool border = y == 1 || y == 6 || x == 2 || x == 11;
            EXPECT_EQ(frame[y][x], border ? '.' : Complement(Cell(x, y))) << x << "," << y;
        }
    }
}

// What a tone index paints follows the page (the index itself stays: see the routing tests).
TEST_F(PensAndBrushes, PageChangeKeepsTheIndexAndPaintsTheNewPage) {
    CPageGuard guard;
    m_view.m_nTone = 1;
    const CPattern8 page0 = m_view.MakeToneBrush().GetPattern();
    g_tonePattern.NextPage();
    const CPattern8 page1 = m_view.MakeToneBrush().GetPattern();
    // Page 1 tone 1 is F7 FF FF FF 77 FF FF FF in ink; the pattern keeps white as 1.
    EXPECT_EQ(page1, (CPattern8{0x08, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00, 0x00}));
    EXPECT_NE(page0, page1);
    EXPECT_EQ(m_view.MakeToneLogBrush(CR_BLACK).lbHatch, &g_tonePattern.GetToneBitmap(1));
}
