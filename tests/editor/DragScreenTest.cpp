// Drags recompose and show only what they change. After every press, move and release of
// each kind of drag the fake host's screen must show what a full recomposition gives, and
// what a selection drag presents must stay near the selection.
#include "MouseFixture.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;
constexpr int ZOOM = 2;

class DragScreen : public CMouseTest {
protected:
    // Three frames of specks with the middle one active and an onion layer either side, so
    // a wrong area shows against the tints too; the screen starts with the whole canvas.
    void SetUp() override {
        Open(WIDTH, HEIGHT, 3);
        std::mt19937 rng(11);
        for (int i = 0; i < 3; ++i) {
            Grid rows(HEIGHT, std::string(WIDTH, '.'));
            for (std::string& row : rows)
                for (char& c : row)
                    c = rng() % 7 == 0 ? '#' : '.';
            PaintFrame(i, rows);
        }
        m_doc.SetPrevOverlays(1);
        m_doc.SetNextOverlays(1);
        m_view.m_nFrame = 1;
        m_view.m_nZoom = ZOOM;
        m_host.AttachScreen(m_view, 2 * m_view.m_nMarginX + ZOOM * WIDTH,
                            2 * m_view.m_nMarginY + ZOOM * HEIGHT);
        m_view.UpdateOnionLayer();
        m_view.OnDraw();
        m_view.PresentCanvas();
    }

    // Compares the screen with a full recomposition, then puts the surfaces back as they
    // were, so that the next step builds on what the drag itself composed.
    ::testing::AssertionResult ScreenShowsFullComposition() {
        CBitmap& compose = *m_view.m_pComposeBitmap;
        CBitmap& work = *m_view.m_pWorkBitmap;
        const std::vector<std::uint8_t> composeBits(compose.GetBits(),
                                                    compose.GetBits() + compose.GetByteSize());
        const std::vector<std::uint8_t> workBits(work.GetBits(),
                                                 work.GetBits() + work.GetByteSize());
        const CRect shown = m_view.m_rcSelShown;
        m_view.ComposeCanvas();
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        const CBitmap& screen = m_host.GetScreen();
        const int mx = m_view.m_nMarginX;
        const int my = m_view.m_nMarginY;
        for (int y = 0; y < ZOOM * HEIGHT && result; ++y)
            for (int x = 0; x < ZOOM * WIDTH; ++x)
                if (screen.GetPixelRow(my + y)[mx + x] != compose.GetPixelRow(y / ZOOM)[x / ZOOM]) {
                    result = ::testing::AssertionFailure()
                             << "picture pixel " << x / ZOOM << "," << y / ZOOM;
                    break;
                }
        compose.SetBitmapBits(composeBits.size(), composeBits.data());
        work.SetBitmapBits(workBits.size(), workBits.data());
        m_view.m_rcSelShown = shown;
        return result;
    }

    // A 12 × 10 picture lifted from the active frame in the given mode.
    void Lift(int mode, bool transparent) {
        m_view.OnCommand(ID_SELMODE_SCALE + mode);
        m_view.m_bTransparent = transparent;
        Tool(TOOL_SELECTION);
        Drag({{10, 8}, {22, 18}});
    }
};

// One drag: press at the first point, move through the rest, release at the last.
using Path = std::vector<CPoint>;

struct CSelectionCase {
    const char* name;
    int mode;
    std::vector<Path> drags;
};

const CSelectionCase SELECTION_CASES[] = {
    {"move", SELMODE_SCALE, {{{15, 12}, {18, 14}, {30, 25}, {60, 44}, {2, 1}}}},
    {"scale right edge", SELMODE_SCALE, {{{22, 13}, {30, 13}, {14, 12}, {40, 13}}}},
    {"scale corner", SELMODE_SCALE, {{{22, 18}, {35, 30}, {11, 9}, {28, 20}}}},
    {"uniform scale", SELMODE_UNIFORM_SCALE, {{{16, 18}, {16, 30}, {16, 12}, {16, 26}}}},
    {"rotate", SELMODE_ROTATE, {{{22, 18}, {20, 24}, {12, 26}, {4, 20}}, {{16, 13}, {30, 22}}}},
    {"distort", SELMODE_DISTORT, {{{22, 18}, {30, 30}, {40, 36}}, {{16, 13}, {24, 8}}}},
};

void PrintTo(const CSelectionCase& c, std::ostream* os) {
    *os << c.name;
}

void RunDrag(CMouseTest& t, const Path& path, const std::function<void(const char*)>& check) {
    t.Down(path[0].x, path[0].y);
    check("press");
    for (std::size_t i = 1; i < path.size(); ++i) {
        t.Move(path[i].x, path[i].y);
        check("move");
    }
    t.Up(path.back().x, path.back().y);
    check("release");
}

} // namespace

class SelectionDrag : public DragScreen,
                      public ::testing::WithParamInterface<std::tuple<CSelectionCase, bool>> {};

// The rotate and distort modes move only the outline until the release, which remaps the
// picture: their screen is compared after each release.
TEST_P(SelectionDrag, ShowsWhatAFullRecompositionShows) {
    const auto& [c, transparent] = GetParam();
    const bool bQuad = c.mode == SELMODE_ROTATE || c.mode == SELMODE_DISTORT;
    Lift(c.mode, transparent);
    if (!bQuad) {
        ASSERT_TRUE(ScreenShowsFullComposition()) << "after the lift";
    }
    for (const Path& path : c.drags)
        RunDrag(*this, path, [&](const char* step) {
            if (!bQuad || std::string(step) == "release") {
                ASSERT_TRUE(ScreenShowsFullComposition()) << step;
            }
        });
}

// A small selection on a larger canvas: a drag's presentations, from its press to its
// release, stay within the selection's places during that drag, a pixel or two more.
TEST_P(SelectionDrag, PresentsOnlyAroundTheSelection) {
    const auto& [c, transparent] = GetParam();
    Lift(c.mode, transparent);
    for (const Path& path : c.drags) {
        m_host.m_presented.clear();
        CRect reach = m_view.m_rcSelShown;
        RunDrag(*this, path,
                [&](const char*) { reach.UnionRect(reach, m_view.GetShownSelRect()); });
        reach.InflateRect(2, 2);
        const CRect client = m_view.ImageToClient(reach);
        for (const CRect& r : m_host.m_presented) {
            CRect inside;
            inside.IntersectRect(r, client);
            EXPECT_EQ(inside, r) << "presented " << r.left << "," << r.top << "," << r.right << ","
                                 << r.bottom;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(View, SelectionDrag,
                         ::testing::Combine(::testing::ValuesIn(SELECTION_CASES),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name + (std::get<1>(info.param) ? "_Transparent" : "_Opaque");
                         });

struct CShapeCase {
    const char* name;
    int tool;
    bool bShift;
};

class ShapeDrag : public DragScreen, public ::testing::WithParamInterface<CShapeCase> {};

TEST_P(ShapeDrag, ShowsWhatAFullRecompositionShows) {
    const CShapeCase& c = GetParam();
    m_view.m_nPenWidth = 5;
    m_view.m_nTone = 12;
    m_host.m_bShift = c.bShift;
    Tool(c.tool);
    RunDrag(*this, {{30, 20}, {40, 28}, {20, 40}, {70, 5}, {33, 22}, {12, 30}},
            [&](const char* step) { ASSERT_TRUE(ScreenShowsFullComposition()) << step; });
}

INSTANTIATE_TEST_SUITE_P(View, ShapeDrag,
                         ::testing::Values(CShapeCase{"Line", TOOL_LINE, false},
                                           CShapeCase{"ParallelLines", TOOL_PARALLEL_LINES, false},
                                           CShapeCase{"Rectangle", TOOL_RECTANGLE, false},
                                           CShapeCase{"Square", TOOL_RECTANGLE, true},
                                           CShapeCase{"FilledRectangle", TOOL_FILLED_RECTANGLE,
                                                      false},
                                           CShapeCase{"Ellipse", TOOL_ELLIPSE, false},
                                           CShapeCase{"Circle", TOOL_ELLIPSE, true},
                                           CShapeCase{"FilledEllipse", TOOL_FILLED_ELLIPSE, false}),
                         [](const auto& info) { return std::string(info.param.name); });
