/*
 * Checks rectangles, ellipses, polygons and polylines. It covers how pen and brush share pixels,
 * the ellipse inside and ring rules, the even-odd polygon rule with top and left edges in,
 * inverting raster operations, clipping at surface edges, coordinates near the int limits, and
 * calls on a context with no surface. Paint draws through a device context on a white colour
 * surface with a red pen and a blue brush, then reads it back as letters. Ellipse and Polygon call
 * the rasterizers directly into span recorders, and InPolygon is the pixel-by-pixel oracle for the
 * random polygon test.
 */
#include "DC.h"
#include "PixelGrid.h"
#include "Rasterize.h"
#include "SpanRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Colours are read back as letters; the expected grids show white as '.' and black as '#'.
const std::map<COLORREF, char> kLegend = {{kRed, 'r'}, {kBlue, 'b'}};

using Draw = std::function<void(CDC&)>;

// Runs a drawing on a white colour surface with a red pen of the given width (0: null pen)
// and a blue brush (or none), and reads it back with pen pixels 'r' and brush pixels 'b'.
Grid Paint(int width, int height, int penWidth, bool brush, const Draw& draw) {
    CBitmap bmp = WhiteColor(width, height);
    CDC dc;
    dc.SelectObject(&bmp);
    // Pen width 0 selects the stock null pen, so only the brush shows; brush false selects the
    // null brush.
    dc.SelectObject(penWidth > 0 ? CPen(PS_SOLID, penWidth, kRed) : StockPen(NULL_PEN));
    dc.SelectObject(brush ? CBrush::Solid(kBlue) : CBrush::Null());
    draw(dc);
    return GridFrom(bmp, kLegend);
}

CBrush PatternBrush(const Grid& cell) {
    CBrush brush;
    brush.CreatePatternBrush(MonoFromGrid(cell));
    return brush;
}

const Grid kChecker = {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#",
                       "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#"};

CSpanRecorder Ellipse(const CRect& box, int outlineWidth, const CRect& clip) {
    CSpanRecorder rec(clip);
    // A positive width rasterizes only the ring of that width; zero rasterizes the filled inside.
    if (outlineWidth > 0)
        RasterizeEllipseOutline(box, outlineWidth, clip, rec);
    else
        RasterizeEllipse(box, clip, rec);
    return rec;
}

CSpanRecorder Polygon(const std::vector<CPoint>& points, const CRect& clip) {
    CSpanRecorder rec(clip);
    RasterizePolygon(points.data(), static_cast<int>(points.size()), clip, rec);
    return rec;
}

// Even-odd by counting crossings at or left of the pixel centre, each edge taking rows
// y0 <= y < y1.
bool InPolygon(const std::vector<CPoint>& points, int x, int y) {
    bool inside = false;
    // Worked, triangle (1,1), (7,1), (1,7) at row 1. The left edge toggles for x ≥ 1. The edge
    // (7,1)-(1,7) toggles for x ≥ 7, since (7 − 7) · 6 ≥ 0 · (−6). So x = 1..6 are inside, and x =
    // 7, on the right edge, is out.
    for (std::size_t i = 0; i < points.size(); ++i) {
        CPoint a = points[i], b = points[(i + 1) % points.size()];
        // Ordering each edge upwards makes the half-open row rule hold whatever the edge's
        // direction. A horizontal edge has a.y == b.y and is skipped by the next test.
        if (a.y > b.y)
            std::swap(a, b);
        if (y < a.y || y >= b.y)
            continue;
        // crossing x <= x  <=>  (x − ax)(by − ay) >= (y − ay)(bx − ax)
        if (std::int64_t{x - a.x} * (b.y - a.y) >= std::int64_t{y - a.y} * (b.x - a.x))
            inside = !inside;
    }
    return inside;
}

} // namespace

TEST(Rectangle, OutlineOnTheBorderAndInsideWithoutRightColumnAndBottomRow) {
    struct Case {
        const char* name;
        int pen;
        bool brush;
        CRect box;
        Grid expected;
    };
    // In the first case the pen covers x = 1..6 and y = 1..5, because the box's right and bottom
    // are exclusive. The null-pen case shows that the brush alone stops one pixel short of them,
    // at x = 1..5 and y = 1..4.
    const Case cases[] = {
        {"pen and brush",
         1,
         true,
         {1, 1, 7, 6},
         {"........", ".rrrrrr.", ".rbbbbr.", ".rbbbbr.", ".rbbbbr.", ".rrrrrr.", "........"}},
        {"corners given backwards",
         1,
         true,
         {7, 6, 1, 1},
         {"........", ".rrrrrr.", ".rbbbbr.", ".rbbbbr.", ".rbbbbr.", ".rrrrrr.", "........"}},
        {"null pen",
         0,
         true,
         {1, 1, 7, 6},
         {"........", ".bbbbb..", ".bbbbb..", ".bbbbb..", ".bbbbb..", "........", "........"}},
        {"null brush",
         1,
         false,
         {1, 1, 7, 6},
         {"........", ".rrrrrr.", ".r....r.", ".r....r.", ".r....r.", ".rrrrrr.", "........"}},
        {"width 2 leans up and left",
         2,
         true,
         {2, 2, 7, 6},
         {"........", ".rrrrrr.", ".rrrrrr.", ".rrbbrr.", ".rrrrrr.", ".rrrrrr.", "........"}},
        {"width 3 centred",
         3,
         true,
         {2, 2, 6, 6},
         {"........", ".rrrrrr.", ".rrrrrr.", ".rrrrrr.", ".rrrrrr.", ".rrrrrr.", ".rrrrrr."}},
        {"one pixel box",
         1,
         true,
         {3, 2, 4, 3},
         {"........", "........", "...r....", "........", "........", "........", "........"}},
        {"one row box",
         1,
         true,
         {2, 2, 6, 3},
         {"........", "........", "..rrrr..", "........", "........", "........", "........"}},
        {"empty box", 1, true, {3, 1, 3, 6}, Grid(7, "........")},
    };
    // Width 2 at the left border x = 2 covers x = 1..2, and at the right border x = 6 covers 5..6,
    // leaving the brush only (3..4, 3). Width 3 at borders 2 and 5 covers 1..6, leaving nothing
    // for the brush. Each call, even on the empty box, returns true.
    for (const Case& c : cases)
        EXPECT_EQ(Paint(8, 7, c.pen, c.brush, [&](CDC& dc) { EXPECT_TRUE(dc.Rectangle(c.box)); }),
                  c.expected)
            << c.name;
}

TEST(Rectangle, WidePenInsideShowsOnlyWithinTheOutline) {
    // The width-3 outline covers x = 1..3 and 6..8, and the same rows, so the brush shows only at
    // x, y = 4..5.
    EXPECT_EQ(Paint(10, 9, 3, true, [](CDC& dc) { dc.Rectangle(2, 2, 8, 8); }),
              (Grid{"..........", //
                    ".rrrrrrrr.", //
                    ".rrrrrrrr.", //
                    ".rrrrrrrr.", //
                    ".rrrbbrrr.", //
                    ".rrrbbrrr.", //
                    ".rrrrrrrr.", //
                    ".rrrrrrrr.", //
                    ".rrrrrrrr."}));
}

TEST(Rectangle, PatternBrushTakesTheContextColours) {
    // Swapped colours: the cell's black paints white and its white black, anchored at (0, 0).
    CBitmap bmp = WhiteMono(9, 4);
    CDC dc;
    dc.SelectObject(&bmp);
    dc.SelectStockObject(NULL_PEN);
    dc.SelectObject(PatternBrush(kChecker));
    dc.SetTextColor(CR_WHITE);
    dc.SetBkColor(CR_BLACK);
    // With no pen the brush fills x = 1..7 and y = 1..2. At (1, 1) the checker cell is black and
    // paints white; at (2, 1) it is white and paints black.
    dc.Rectangle(1, 1, 9, 4);
    EXPECT_EQ(GridFrom(bmp), (Grid{".........", //
                                   "..#.#.#..", //
                                   ".#.#.#.#.", //
                                   "........."}));
}

TEST(Ellipse, SmallShapesWithAndWithoutPen) {
    EXPECT_EQ(Paint(9, 7, 1, true, [](CDC& dc) { EXPECT_TRUE(dc.Ellipse(1, 1, 8, 6)); }),
              (Grid{".........", //
                    "..rrrrr..", //
                    ".rbbbbbr.", //
                    ".rbbbbbr.", //
                    ".rbbbbbr.", //
                    "..rrrrr..", //
                    "........."}));
    // Without a pen the inside is the ellipse one pixel smaller.
    EXPECT_EQ(Paint(9, 7, 0, true, [](CDC& dc) { dc.Ellipse(8, 6, 1, 1); }),
              (Grid{".........", //
                    "..bbbb...", //
                    ".bbbbbb..", //
                    ".bbbbbb..", //
                    "..bbbb...", //
                    ".........", //
                    "........."}));
    EXPECT_EQ(Paint(12, 12, 1, false, [](CDC& dc) { dc.Ellipse(1, 1, 11, 11); }),
              (Grid{"............", //
                    "....rrrr....", //
                    "..rr....rr..", //
                    "..r......r..", //
                    ".r........r.", //
                    ".r........r.", //
                    ".r........r.", //
                    ".r........r.", //
                    "..r......r..", //
                    "..rr....rr..", //
                    "....rrrr....", //
                    "............"}));
    // A box of zero width paints nothing.
    EXPECT_EQ(Paint(6, 6, 1, true, [](CDC& dc) { dc.Ellipse(2, 2, 2, 5); }), Grid(6, "......"));
}

// The inside follows the rule pixel by pixel, reaches every edge of its box even when thin,
// and is symmetric; a w × w box is the round dot of a pen of width w.
TEST(Ellipse, InsideFollowsTheRuleAndIsSymmetric) {
    const CRect clip(-5, -5, 40, 40);
    for (int w = 1; w <= 24; ++w) {
        for (int h = 1; h <= 24; h += (w % 3) + 1) {
            const CRect box(3, 2, 3 + w, 2 + h);
            const CSpanRecorder rec = Ellipse(box, 0, clip);
            ASSERT_TRUE(rec.IsClean());
            int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
            for (int y = clip.top; y < clip.bottom; ++y) {
                for (int x = clip.left; x < clip.right; ++x) {
                    // Doubled offsets from the box centre keep halves integral, and the semi-axis
                    // w / 2 becomes w. For w = 4 at box.left = 3, left + right − 1 = 9, so x =
                    // 3..6 give dx = −3, −1, 1, 3.
                    const std::int64_t dx = 2 * x - (box.left + box.right - 1);
                    const std::int64_t dy = 2 * y - (box.top + box.bottom - 1);
                    // The inscribed ellipse, plus the middle row(s) and column(s) of the box.
                    const bool in =
                        dx * dx * h * h + dy * dy * w * w <= std::int64_t{w} * w * h * h ||
                        (std::abs(dy) <= 1 && std::abs(dx) < w) ||
                        (std::abs(dx) <= 1 && std::abs(dy) < h);
                    // in also keeps the middle row or rows, where |dy| ≤ 1 means one row for odd h
                    // and two for even h, and likewise the middle columns. This lets a box 1 or 2
                    // pixels thin reach all four edges.
                    ASSERT_EQ(rec.Has(x, y), in) << w << "x" << h << " at " << x << "," << y;
                    // Both mirror images about the box centre must match.
                    ASSERT_EQ(rec.Has(x, y), rec.Has(box.left + box.right - 1 - x, y));
                    ASSERT_EQ(rec.Has(x, y), rec.Has(x, box.top + box.bottom - 1 - y));
                    if (in) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
                }
            }
            // The extent of the inside pixels must be the box itself.
            EXPECT_EQ(CRect(left, top, right + 1, bottom + 1), box) << w << "x" << h;
        }
        CSpanRecorder dot(clip);
        // Worked: w = 4 gives the box 8..11 in both axes, the same pixels as a width-4 dot at (10,
        // 10).
        RasterizeWideLine({10, 10}, {10, 10}, w, clip, dot);
        EXPECT_EQ(
            Ellipse(CRect(10 - w / 2, 10 - w / 2, 10 - w / 2 + w, 10 - w / 2 + w), 0, clip).pixels,
            dot.pixels)
            << "diameter " << w;
    }
}

// Width 1: exactly the inside pixels with a 4-neighbour outside, so a thin closed ring.
// Wider: as thick as the pen where it crosses the axes and reaching width / 2 beyond the box.
TEST(Ellipse, OutlinesAreRingsOfThePenWidth) {
    const CRect clip(-20, -20, 60, 60);
    for (const CRect& box : {CRect(0, 0, 9, 9), CRect(2, 5, 30, 14), CRect(1, 1, 2, 12),
                             CRect(4, 4, 24, 44), CRect(3, 3, 7, 6)}) {
        const CSpanRecorder inside = Ellipse(box, 0, clip);
        const CSpanRecorder ring = Ellipse(box, 1, clip);
        ASSERT_TRUE(ring.IsClean());
        for (const auto& [y, x] : inside.pixels) {
            const bool edge = !inside.Has(x - 1, y) || !inside.Has(x + 1, y) ||
                              !inside.Has(x, y - 1) || !inside.Has(x, y + 1);
            // For width 1 the ring is exactly the inside pixels that have an outside
            // four-neighbour.
            EXPECT_EQ(ring.Has(x, y), edge) << x << "," << y;
        }
        // Every ring pixel lies within the clip, and the next loop checks that it lies inside the
        // filled ellipse too.
        EXPECT_EQ(ring.Within(clip).size(), ring.pixels.size());
        for (const auto& [y, x] : ring.pixels)
            EXPECT_TRUE(inside.Has(x, y));
    }
    for (int width : {2, 3, 5, 8, 9}) {
        // The centre is (20, 20), since (10 + 31 − 1) / 2 = 20 and (11 + 30 − 1) / 2 = 20.
        const CRect box(10, 11, 31, 30); // odd sides: rows and columns through the centre
        const CSpanRecorder ring = Ellipse(box, width, clip);
        ASSERT_TRUE(ring.IsClean());
        const int cx = 20, cy = 20;
        int across = 0, down = 0;
        // Counting from the clip's left edge to the centre along row 20, and down column 20, gives
        // the ring's thickness on each axis.
        for (int x = clip.left; x <= cx; ++x)
            across += ring.Has(x, cy);
        for (int y = clip.top; y <= cy; ++y)
            down += ring.Has(cx, y);
        EXPECT_EQ(across, width);
        EXPECT_EQ(down, width);
        // Pixels are ordered by row first, so begin and rbegin give the top and bottom rows. For
        // width 5 these are 11 − 2 = 9 and 29 + 2 = 31.
        EXPECT_EQ(ring.pixels.begin()->first, box.top - width / 2);
        EXPECT_EQ(ring.pixels.rbegin()->first, box.bottom - 1 + width / 2);
        EXPECT_TRUE(ring.Has(box.left - width / 2, cy) && !ring.Has(box.left - width / 2 - 1, cy));
        EXPECT_TRUE(ring.Has(box.right - 1 + width / 2, cy) &&
                    !ring.Has(box.right + width / 2, cy));
    }
}

TEST(Ellipse, HugeBoxesStayExactAndQuick) {
    // The right edge of an ellipse two billion pixels wide is a straight column here.
    const Grid edge = Paint(16, 4, 1, true,
                            [](CDC& dc) { dc.Ellipse(-1999999990, -1000000000, 10, 1000000000); });
    // The box's right edge is 10, so column 9 is the pen and columns 0..8 are the brush.
    EXPECT_EQ(edge, Grid(4, "bbbbbbbbbr......"));
    // Without a pen the brush still stops at x = 8, one short of the box's right edge.
    EXPECT_EQ(
        Paint(16, 4, 0, true, [](CDC& dc) { dc.Ellipse(INT_MIN, -1000000000, 10, 1000000000); }),
        Grid(4, "bbbbbbbbb......."));
    // The surface lies deep inside this box, far from any edge, so only the brush shows.
    EXPECT_EQ(Paint(5, 3, 7, true, [](CDC& dc) { dc.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }),
              Grid(3, "bbbbb"));
    // This box ends at x = −100, far left of the surface even with the width-7 pen.
    EXPECT_EQ(Paint(5, 3, 7, true, [](CDC& dc) { dc.Ellipse(INT_MIN, INT_MIN, -100, INT_MAX); }),
              Grid(3, "....."));
    const CRect clip(0, 0, 32, 32);
    for (int width : {1, 4, INT_MAX}) {
        // Ring widths up to INT_MAX, on boxes spanning the whole int range, including one only a
        // row high.
        EXPECT_TRUE(Ellipse(CRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), width, clip).IsClean());
        EXPECT_TRUE(Ellipse(CRect(INT_MIN, 0, INT_MAX, 1), width, clip).IsClean());
    }
}

TEST(Polygon, RectangleCornersCoverExactlyTheRectangle) {
    for (const CRect& rc :
         {CRect(2, 3, 9, 5), CRect(0, 0, 1, 1), CRect(-4, -4, 3, 2), CRect(5, 1, 20, 30)}) {
        const std::vector<CPoint> corners = {
            {rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}};
        const CRect clip(0, 0, 12, 10);
        CSpanRecorder expected(clip);
        // The expected region is the rectangle's half-open area, clipped by hand to 12 × 10 and
        // added one span per row.
        for (int y = std::max(rc.top, 0); y < std::min(rc.bottom, 10); ++y)
            expected(std::max(rc.left, 0), y, std::min(rc.right, 12));
        EXPECT_EQ(Polygon(corners, clip).pixels, expected.pixels);
        std::vector<CPoint> reversed(corners.rbegin(), corners.rend());
        // The reversed winding must cover the same pixels.
        EXPECT_EQ(Polygon(reversed, clip).pixels, expected.pixels);
        // Through the context: the same as the pen-less rectangle one pixel larger.
        const Grid polygon =
            Paint(12, 10, 0, true, [&](CDC& dc) { dc.Polygon(corners.data(), 4); });
        // A pen-less rectangle leaves out its right column and bottom row, so it needs corners one
        // larger to match the polygon.
        const Grid rectangle = Paint(12, 10, 0, true, [&](CDC& dc) {
            dc.Rectangle(rc.left, rc.top, rc.right + 1, rc.bottom + 1);
        });
        EXPECT_EQ(polygon, rectangle);
    }
}

TEST(Polygon, TopAndLeftEdgesInRightAndBottomOut) {
    // The hypotenuse (7,1)-(1,7) is a right edge, so its pixels are out: row 1 spans x = 1..6.
    const std::vector<CPoint> triangle = {{1, 1}, {7, 1}, {1, 7}};
    EXPECT_EQ(Paint(8, 8, 0, true, [&](CDC& dc) { dc.Polygon(triangle.data(), 3); }),
              (Grid{"........", //
                    ".bbbbbb.", //
                    ".bbbbb..", //
                    ".bbbb...", //
                    ".bbb....", //
                    ".bb.....", //
                    ".b......", //
                    "........"}));
    // With a thin pen the closed outline sets every vertex; the inside fills the rest.
    EXPECT_EQ(Paint(8, 8, 1, true, [&](CDC& dc) { dc.Polygon(triangle.data(), 3); }),
              (Grid{"........", //
                    ".rrrrrrr", //
                    ".rbbbbr.", //
                    ".rbbbr..", //
                    ".rbbr...", //
                    ".rbr....", //
                    ".rr.....", //
                    ".r......"}));
}

TEST(Polygon, FollowsTheEvenOddRuleOnRandomShapes) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> coord(-6, 26), countOf(3, 9);
    const CRect clip(0, 0, 20, 20);
    for (int n = 0; n < 300; ++n) {
        std::vector<CPoint> points(static_cast<std::size_t>(countOf(rng)));
        for (CPoint& p : points)
            p = {coord(rng), coord(rng)};
        // Random points can make self-crossing polygons, which the even-odd oracle also handles.
        const CSpanRecorder rec = Polygon(points, clip);
        ASSERT_TRUE(rec.IsClean());
        for (int y = clip.top; y < clip.bottom; ++y)
            for (int x = clip.left; x < clip.right; ++x)
                ASSERT_EQ(rec.Has(x, y), InPolygon(points, x, y)) << n << " at " << x << "," << y;
    }
}

// Quads sharing edges, as the rotated selection draws them, cover every pixel of their union
// exactly once.
TEST(Polygon, NeighboursSharingEdgesNeitherOverlapNorLeaveGaps) {
    // The map is affine, so the quads tile the parallelogram with corners lattice(0, 0), (5, 0),
    // (5, 6) and (0, 6). Parts reaching x = −8 lie outside the clip.
    auto lattice = [](int i, int j) { return CPoint(4 + 5 * i - 2 * j, 3 + 2 * i + 4 * j); };
    const CRect clip(0, 0, 40, 40);
    CSpanRecorder tiles(clip);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) {
            const CPoint quad[] = {lattice(i, j), lattice(i + 1, j), lattice(i + 1, j + 1),
                                   lattice(i, j + 1)};
            RasterizePolygon(quad, 4, clip, tiles);
        }
    // nRepeated must stay zero where quads share an edge, and the union must equal the single
    // large quad.
    EXPECT_EQ(tiles.nRepeated, 0);
    EXPECT_EQ(tiles.pixels,
              Polygon({lattice(0, 0), lattice(5, 0), lattice(5, 6), lattice(0, 6)}, clip).pixels);
}

TEST(Polygon, HugeCoordinatesStayExactAndQuick) {
    // Below the diagonal y = x; the diagonal itself is the right edge, so it is out.
    const CPoint half[] = {
        {-1000000000, -1000000000}, {1000000000, 1000000000}, {-1000000000, 1000000000}};
    // Row y holds x = 0..y − 1: the diagonal pixel lies on the right edge and is out.
    EXPECT_EQ(Paint(5, 5, 0, true, [&](CDC& dc) { dc.Polygon(half, 3); }),
              (Grid{".....", "b....", "bb...", "bbb..", "bbbb."}));
    const CPoint extreme[] = {
        {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN + 1}, {INT_MAX, INT_MAX}, {INT_MIN + 7, INT_MAX - 3}};
    // The quad covers the whole surface, and its edges, even with the width-3 pen, lie far outside
    // it.
    EXPECT_EQ(Paint(5, 5, 3, true, [&](CDC& dc) { dc.Polygon(extreme, 4); }), Grid(5, "bbbbb"));
}

// NOTXOR with a black ink on white paints like a copy only when no pixel comes twice, and a
// second drawing restores the surface.
TEST(InvertingShapes, NotXorOnceEqualsCopyAndTwiceRestores) {
    const CPoint bowtie[] = {{2, 2}, {14, 12}, {14, 2}, {2, 12}};
    const CPoint zigzag[] = {{1, 1}, {15, 13}, {15, 1}, {1, 13}, {8, 0}, {8, 14}};
    struct Case {
        const char* name;
        Draw draw;
    };
    const Case cases[] = {
        {"rectangle", [](CDC& dc) { dc.Rectangle(2, 3, 13, 11); }},
        {"thin box", [](CDC& dc) { dc.Rectangle(2, 3, 3, 11); }},
        {"ellipse", [](CDC& dc) { dc.Ellipse(1, 2, 15, 13); }},
        {"polygon", [&](CDC& dc) { dc.Polygon(bowtie, 4); }},
        {"polyline", [&](CDC& dc) { dc.Polyline(zigzag, 6); }},
        {"line",
         [](CDC& dc) {
             dc.MoveTo(1, 1);
             dc.LineTo(14, 9);
         }},
    };
    for (const Case& c : cases) {
        for (int penWidth : {1, 2, 5}) {
            for (bool brush : {false, true}) {
                // The same drawing goes to two surfaces: plainly on copy, and with R2_NOTXORPEN on
                // inverted.
                CBitmap copy = WhiteMono(17, 15), inverted = WhiteMono(17, 15);
                for (CBitmap* bmp : {&copy, &inverted}) {
                    CDC dc;
                    dc.SelectObject(bmp);
                    dc.SelectObject(CPen(PS_SOLID, penWidth, CR_BLACK));
                    dc.SelectObject(brush ? CBrush::Solid(CR_BLACK) : CBrush::Null());
                    // With a black pen, NOTXOR gives ~(0 ^ d) = ~d, so each painted pixel is
                    // inverted. A pixel painted twice in one call would come back white and differ
                    // from the copy. The crossing bowtie, the self-crossing zigzag and pen over
                    // brush probe exactly that.
                    if (bmp == &inverted)
                        dc.SetROP2(R2_NOTXORPEN);
                    c.draw(dc);
                }
                EXPECT_EQ(GridFrom(inverted), GridFrom(copy))
                    << c.name << " width " << penWidth << (brush ? " with brush" : "");
                CDC dc;
                dc.SelectObject(&inverted);
                dc.SelectObject(CPen(PS_SOLID, penWidth, CR_BLACK));
                dc.SelectObject(brush ? CBrush::Solid(CR_BLACK) : CBrush::Null());
                dc.SetROP2(R2_NOTXORPEN);
                c.draw(dc);
                // Inverting the same pixels again must restore the all-white surface.
                EXPECT_EQ(GridFrom(inverted), Grid(15, "................."))
                    << c.name << " width " << penWidth << (brush ? " with brush" : "");
            }
        }
    }
}

TEST(InvertingShapes, SelectionOutlineOverAPictureRestores) {
    CBitmap bmp = WhiteColor(12, 9);
    CDC dc;
    dc.SelectObject(&bmp);
    // Black columns at even x give a striped picture to invert over.
    for (int x = 0; x < 12; x += 2)
        dc.FillSolidRect(CRect(x, 0, x + 1, 9), CR_BLACK);
    const Grid before = GridFrom(bmp);
    dc.SetROP2(R2_NOTXORPEN);
    dc.SelectStockObject(HOLLOW_BRUSH);
    dc.SelectObject(CPen(PS_SOLID, 1, kRed));
    // With R2_NOTXORPEN the result is ~(pen ^ surface): ~(red ^ white) is red, and ~(red ^ black)
    // is ~red, which is cyan.
    dc.Rectangle(1, 1, 11, 8);
    // Red over white shows red; over black, cyan.
    EXPECT_EQ(GridFrom(bmp, {{kRed, 'r'}, {RGB(0, 255, 255), 'c'}})[1], "#rcrcrcrcrc.");
    // Row 4 crosses only the outline's sides: x = 1, which is white so turns red, and x = 10,
    // which is black so turns cyan. Between them the picture is untouched.
    EXPECT_EQ(GridFrom(bmp, {{kRed, 'r'}, {RGB(0, 255, 255), 'c'}})[4], "#r#.#.#.#.c.");
    // ~(p ^ ~(p ^ d)) = d, so drawing the same outline again restores each pixel.
    dc.Rectangle(1, 1, 11, 8);
    EXPECT_EQ(GridFrom(bmp), before);
    // A handle square: red pen and red brush together still invert each pixel once.
    dc.SelectObject(CBrush::Solid(kRed));
    dc.Rectangle(2, 2, 10, 7);
    // The second call with the same pen and brush must bring back the striped picture.
    dc.Rectangle(2, 2, 10, 7);
    EXPECT_EQ(GridFrom(bmp), before);
}

// Any shape hanging over any edge of a surface of any width shows exactly the part a larger
// surface shows there.
TEST(ShapeClipping, EveryEdgeCutsLikeALargerSurface) {
    const CPoint star[] = {{0, -6}, {5, 9}, {-8, -1}, {8, -1}, {-5, 9}};
    struct Case {
        const char* name;
        std::function<void(CDC&, CPoint)> draw;
    };
    const Case cases[] = {
        {"rectangle", [](CDC& dc, CPoint c) { dc.Rectangle(c.x - 7, c.y - 5, c.x + 8, c.y + 6); }},
        {"ellipse", [](CDC& dc, CPoint c) { dc.Ellipse(c.x - 9, c.y - 6, c.x + 8, c.y + 7); }},
        {"polygon",
         [&](CDC& dc, CPoint c) {
             CPoint moved[5];
             for (int i = 0; i < 5; ++i)
                 moved[i] = {star[i].x + c.x, star[i].y + c.y};
             dc.Polygon(moved, 5);
         }},
        {"polyline",
         [&](CDC& dc, CPoint c) {
             CPoint moved[5];
             for (int i = 0; i < 5; ++i)
                 moved[i] = {star[i].x + c.x, star[i].y + c.y};
             dc.Polyline(moved, 5);
         }},
    };
    const int margin = 16; // a multiple of 8 keeps the pattern's phase
    const CBrush tone = PatternBrush(kChecker);
    for (const Case& c : cases) {
        for (int penWidth : {1, 4}) {
            // Surface widths lie around multiples of 8, 16 and 32 pixels.
            for (int width : {1, 7, 8, 9, 15, 16, 17, 33}) {
                const int height = 9;
                // Centres sit on the left, right, top and bottom edges and in the middle of the
                // surface.
                for (CPoint centre : {CPoint(0, 4), CPoint(width - 1, 4), CPoint(width / 2, 0),
                                      CPoint(width / 2, height - 1), CPoint(width / 2, 4)}) {
                    CBitmap small = WhiteMono(width, height);
                    CBitmap large = WhiteMono(width + 2 * margin, height + 2 * margin);
                    for (CBitmap* bmp : {&small, &large}) {
                        CDC dc;
                        dc.SelectObject(bmp);
                        dc.SelectObject(CPen(PS_SOLID, penWidth, CR_BLACK));
                        dc.SelectObject(tone);
                        // The large surface gets the same shape shifted by the margin, and cut
                        // takes back the window that matches the small surface.
                        const int shift = bmp == &large ? margin : 0;
                        c.draw(dc, {centre.x + shift, centre.y + shift});
                    }
                    const Grid big = GridFrom(large);
                    Grid cut;
                    for (int y = 0; y < height; ++y)
                        cut.push_back(big[static_cast<std::size_t>(y + margin)].substr(
                            margin, static_cast<std::size_t>(width)));
                    ASSERT_EQ(GridFrom(small), cut)
                        << c.name << " pen " << penWidth << " width " << width << " at " << centre.x
                        << "," << centre.y;
                }
            }
        }
    }
}

TEST(ShapeClipping, HugeRectanglesAndNoSurface) {
    EXPECT_EQ(
        Paint(6, 4, 5, true,
              [](CDC& dc) { dc.Rectangle(-1000000000, -1000000000, 1000000000, 1000000000); }),
        Grid(4, "bbbbbb"));
    // The top edge at y = 1 is the pen's row and the other edges are far outside, so rows 2 and 3
    // are brush.
    EXPECT_EQ(Paint(6, 4, 1, true, [](CDC& dc) { dc.Rectangle(INT_MIN, 1, INT_MAX, INT_MAX); }),
              (Grid{"......", "rrrrrr", "bbbbbb", "bbbbbb"}));
    // Corners given backwards are ordered to (3, 2, INT_MAX, INT_MAX). The width-2 pen leans up
    // and left, covering rows 1..2 along the top and x = 2..3 down the left, with no brush inside.
    EXPECT_EQ(Paint(6, 4, 2, false, [](CDC& dc) { dc.Rectangle(INT_MAX, INT_MAX, 3, 2); }),
              (Grid{"......", "..rrrr", "..rrrr", "..rr.."}));
    // With no bitmap selected, each of these calls reports failure.
    CDC dc;
    EXPECT_FALSE(dc.Rectangle(0, 0, 4, 4));
    EXPECT_FALSE(dc.Ellipse(0, 0, 4, 4));
    const CPoint points[] = {{0, 0}, {3, 3}, {0, 3}};
    EXPECT_FALSE(dc.Polygon(points, 3));
    EXPECT_FALSE(dc.Polyline(points, 3));
    EXPECT_FALSE(dc.LineTo(5, 5));
}
