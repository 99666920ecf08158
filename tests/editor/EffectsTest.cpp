// The frame effects through their commands: mirrors and negative of the whole frame or of
// the floating selection, the mask between two frames, swapping the colours; with undo.
#include "MouseFixture.h"

#include <algorithm>
#include <random>

namespace {

class Effects : public CMouseTest {
protected:
    Grid RandomPicture(int width, int height, unsigned seed) {
        std::mt19937 rng(seed);
        Grid rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x)
                row += rng() % 3 == 0 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
    static Grid Mirrored(Grid rows, int direction) {
        if (direction == 0)
            for (auto& row : rows)
                std::reverse(row.begin(), row.end());
        else
            std::reverse(rows.begin(), rows.end());
        return rows;
    }
    static Grid Inverted(Grid rows) {
        for (auto& row : rows)
            for (char& c : row)
                c = c == '#' ? '.' : '#';
        return rows;
    }
    void Select(int x1, int y1, int x2, int y2) {
        Tool(TOOL_SELECTION);
        Drag({{x1, y1}, {x2, y2}});
    }
};

} // namespace

// Widths around byte, word and 256-pixel block boundaries: each row is mirrored in its own
// bits.
TEST_F(Effects, MirrorOfTheWholeFrameAndItsUndo) {
    for (int width : {1, 7, 8, 9, 15, 21, 64, 70, 128, 256, 768}) {
        for (int direction : {0, 1}) {
            Open(width, 5);
            const Grid picture = RandomPicture(width, 5, static_cast<unsigned>(width));
            PaintFrame(0, picture);
            m_view.OnCommand(direction == 0 ? ID_MIRROR_HORIZONTAL : ID_MIRROR_VERTICAL);
            EXPECT_EQ(FrameGrid(0), Mirrored(picture, direction)) << width << " " << direction;
            m_view.OnCommand(direction == 0 ? ID_MIRROR_HORIZONTAL : ID_MIRROR_VERTICAL);
            EXPECT_EQ(FrameGrid(0), picture) << "twice is the frame again";
            m_view.OnCommand(ID_EDIT_UNDO);
            EXPECT_EQ(FrameGrid(0), Mirrored(picture, direction));
            m_view.OnCommand(ID_EDIT_UNDO);
            EXPECT_EQ(FrameGrid(0), picture);
            EXPECT_FALSE(CanUndo());
            m_view.OnCommand(ID_EDIT_REDO);
            EXPECT_EQ(FrameGrid(0), Mirrored(picture, direction));
        }
    }
}

TEST_F(Effects, HorizontalMirrorMovesTheCornerPixelAcross) {
    Open(160, 120);
    Grid picture(120, std::string(160, '.'));
    picture[0][0] = '#';
    PaintFrame(0, picture);
    m_view.OnCommand(ID_MIRROR_HORIZONTAL);
    EXPECT_EQ(BlackBounds(FrameGrid(0)), CRect(159, 0, 160, 1));
    EXPECT_GT(m_host.m_nInvalidations, 0);
}

// The selection is mirrored as shown, then lands in the frame; the lift's undo step covers
// both.
TEST_F(Effects, MirrorOfTheFloatingSelection) {
    for (int direction : {0, 1}) {
        Open(30, 30);
        const Grid picture = RandomPicture(30, 30, 5);
        PaintFrame(0, picture);
        m_view.m_bTransparent = false;
        Select(10, 10, 20, 20);
        m_view.OnCommand(direction == 0 ? ID_MIRROR_HORIZONTAL : ID_MIRROR_VERTICAL);
        Grid expected = picture;
        const Grid part = [&] {
            Grid p;
            for (int y = 10; y < 20; ++y)
                p.push_back(picture[static_cast<std::size_t>(y)].substr(10, 10));
            return Mirrored(p, direction);
        }();
        for (int y = 0; y < 10; ++y)
            expected[static_cast<std::size_t>(10 + y)].replace(10, 10,
                                                               part[static_cast<std::size_t>(y)]);
        EXPECT_EQ(FrameGrid(0), expected) << direction;
        EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
        EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING) << "with nothing floating";
        m_view.OnCommand(ID_EDIT_UNDO);
        EXPECT_EQ(FrameGrid(0), picture);
        m_view.OnCommand(ID_EDIT_REDO);
        EXPECT_EQ(FrameGrid(0), expected);
    }
}

TEST_F(Effects, VerticalMirrorOfASelectionWithABlackTopRow) {
    Open(30, 30);
    Grid picture(30, std::string(30, '.'));
    picture[10].replace(10, 10, 10, '#');
    PaintFrame(0, picture);
    Select(10, 10, 20, 20);
    m_view.OnCommand(ID_MIRROR_VERTICAL);
    EXPECT_EQ(BlackBounds(FrameGrid(0)), CRect(10, 19, 20, 20));
    // Nothing floats: a press starts a new rubber band instead of moving anything.
    Drag({{15, 15}, {18, 18}});
    EXPECT_EQ(m_view.m_rcSelOrig, CRect(15, 15, 18, 18));
}

// A scaled selection hanging past the right edge: what is shown inside the frame is
// mirrored, and what would come from outside is paper.
TEST_F(Effects, MirrorOfASelectionPastTheEdge) {
    Open(20, 4);
    PaintFrame(0, {"..........##........", "....................", "....................",
                   "...................."});
    Select(10, 0, 12, 2);
    m_view.m_rcSel = CRect(14, 0, 22, 2); // four times as wide, the last two columns outside
    m_view.OnCommand(ID_MIRROR_HORIZONTAL);
    EXPECT_EQ(FrameGrid(0)[0], "................####");
    EXPECT_EQ(FrameGrid(0)[1], "....................");
}

// A turned selection shows past its rectangle: every shown pixel lands, mirrored or
// inverted, none is dropped with the selection.
TEST_F(Effects, EffectsOnATurnedSelectionKeepAllItShows) {
    for (int id : {ID_MIRROR_HORIZONTAL, ID_MIRROR_VERTICAL, ID_NEGATIVE}) {
        Open(40, 40);
        m_view.m_nSelMode = SELMODE_ROTATE;
        PaintFrame(0, Grid(40, std::string(40, '.')));
        PaintBlack();
        Select(10, 10, 20, 20);
        PaintFrame(0, Grid(40, std::string(40, '.')));
        const CPoint diamond[4] = {{15, 3}, {27, 15}, {15, 27}, {3, 15}};
        std::copy(diamond, diamond + 4, m_view.m_ptQuad);
        m_view.ComposeCanvas();
        const Grid shown = ComposeGrid();
        ASSERT_GT(CountBlack(shown), 150);
        m_view.OnCommand(id);
        const Grid frame = FrameGrid(0);
        if (id == ID_NEGATIVE) {
            // Inside the box around the quadrilateral (3, 3)-(28, 28) all is inverted.
            EXPECT_EQ(CountBlack(frame), 25 * 25 - CountBlack(shown)) << id;
        } else {
            EXPECT_EQ(CountBlack(frame), CountBlack(shown)) << id;
            EXPECT_EQ(BlackBounds(frame), BlackBounds(shown)) << "symmetric diamond";
        }
        EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
    }
}

TEST_F(Effects, NegativeOfTheFrameAndOfTheSelection) {
    Open(24, 16);
    PaintFrame(0, Grid(16, std::string(24, '.')));
    m_view.OnCommand(ID_NEGATIVE);
    EXPECT_EQ(FrameGrid(0), Grid(16, std::string(24, '#')));
    EXPECT_GT(m_host.m_nErasingInvalidations, 0);
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(0), Grid(16, std::string(24, '.')));

    const Grid picture = RandomPicture(24, 16, 9);
    PaintFrame(0, picture);
    m_view.OnCommand(ID_NAV_FIRST); // a fresh history
    Select(4, 3, 12, 9);
    m_view.OnCommand(ID_NEGATIVE);
    Grid expected = picture;
    const Grid inverted = Inverted(picture);
    for (int y = 3; y < 9; ++y)
        expected[static_cast<std::size_t>(y)].replace(4, 8, inverted[static_cast<std::size_t>(y)],
                                                      4, 8);
    EXPECT_EQ(FrameGrid(0), expected);
    EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
    EXPECT_EQ(ComposeGrid(), expected);
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(0), picture);
    m_view.OnCommand(ID_NEGATIVE);
    EXPECT_EQ(FrameGrid(0), Inverted(picture));
    m_view.OnCommand(ID_NEGATIVE);
    EXPECT_EQ(FrameGrid(0), picture);
}

TEST_F(Effects, MaskTakesInkThePreviousFrameHasAndTheNextLacks) {
    Open(8, 8, 3);
    Grid prev(8, "........"), next(8, "........"), active(8, "........");
    prev[5][5] = '#'; // next white: taken
    prev[6][6] = '#'; // next black too: not taken
    next[6][6] = '#';
    active[1][1] = '#'; // ink of its own stays
    PaintFrame(0, prev);
    PaintFrame(1, active);
    PaintFrame(2, next);
    m_view.OnCommand(ID_FRAME_NEXT);
    m_view.OnCommand(ID_MASK);
    Grid expected = active;
    expected[5][5] = '#';
    EXPECT_EQ(FrameGrid(1), expected);
    EXPECT_EQ(FrameGrid(0), prev);
    EXPECT_EQ(FrameGrid(2), next);
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(1), active);

    // On the first and the last frame there is no pair of neighbours: nothing happens.
    for (int id : {ID_NAV_FIRST, ID_NAV_LAST}) {
        m_view.OnCommand(id);
        const Grid before = FrameGrid(m_view.m_nFrame);
        m_view.OnCommand(ID_MASK);
        EXPECT_EQ(FrameGrid(m_view.m_nFrame), before) << id;
        EXPECT_FALSE(CanUndo()) << id;
    }
}

TEST_F(Effects, MaskPastesAFloatingSelectionFirst) {
    Open(8, 8, 3);
    Grid active(8, "........");
    active[0][0] = '#';
    PaintFrame(1, active);
    m_view.OnCommand(ID_FRAME_NEXT);
    Select(0, 0, 8, 8);
    m_view.m_bTransparent = false;
    Drag({{3, 3}, {6, 6}});
    m_view.OnCommand(ID_MASK);
    EXPECT_TRUE(m_view.m_rcSelOrig.IsRectEmpty());
    EXPECT_EQ(BlackBounds(FrameGrid(1)), CRect(3, 3, 4, 4));
}

TEST_F(Effects, SwapColorsExchangesTheInkOfTheButtons) {
    Open(10, 10);
    PaintBlack();
    m_view.OnCommand(ID_SWAP_COLORS);
    EXPECT_EQ(m_view.InkColour(0), CR_WHITE);
    EXPECT_EQ(m_view.InkColour(1), CR_BLACK);
    Click(4, 4); // left: white, still with the pen width 1
    EXPECT_EQ(CountBlack(FrameGrid(0)), 99);
    m_view.OnCommand(ID_SWAP_COLORS);
    EXPECT_EQ(m_view.InkColour(0), CR_BLACK);
    EXPECT_EQ(m_view.InkColour(1), CR_WHITE);
    EXPECT_EQ(m_view.InkWidth(0), 1);
}
