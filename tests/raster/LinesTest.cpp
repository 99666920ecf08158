/*
 * Checks thin and wide lines, wide polylines and patterned pens, both through the device context's
 * MoveTo and LineTo and by calling the rasterizers into span recorders. Thin lines must follow a
 * nearest-pixel rule that leaves out the end point and gives the same pixels in either direction.
 * Wide lines and polylines must follow the round-capped distance rule computed by InCapsule. A
 * clipped result must equal the unclipped result restricted to the clip, and endpoints near the
 * int limits must give the same pixels as shorter lines on the same path.
 */
#include "DC.h"
#include "PixelGrid.h"
#include "Rasterize.h"
#include "SpanRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// The default clip lies far beyond every coordinate the random tests use, so nothing they produce
// is cut.
constexpr CRect kEverywhere(-100000, -100000, 100000, 100000);

// Draws a chain of lines with the pen on a white 1-bit surface.
Grid DrawChain(int width, int height, const CPen& pen, const std::vector<CPoint>& points) {
    CBitmap bmp = WhiteMono(width, height);
    CDC dc;
    dc.SelectObject(&bmp);
    dc.SelectObject(pen);
    // points must not be empty, since front() is read first.
    dc.MoveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        dc.LineTo(points[i]);
    return GridFrom(bmp);
}

// Returns the recorder so tests can read its pixels, call IsClean and restrict it with Within.
CSpanRecorder ThinLine(CPoint from, CPoint to, const CRect& clip = kEverywhere) {
    CSpanRecorder rec(clip);
    RasterizeThinLine(from, to, clip, rec);
    return rec;
}

CSpanRecorder WideLine(CPoint from, CPoint to, int width, const CRect& clip = kEverywhere) {
    CSpanRecorder rec(clip);
    RasterizeWideLine(from, to, width, clip, rec);
    return rec;
}

// The capsule rule pixel by pixel, in doubled coordinates: is the centre of (x, y) within
// width / 2 of the segment (taken half a pixel up-left for even widths)?
bool InCapsule(CPoint a, CPoint b, int width, int x, int y) {
    // Doubling keeps the half-pixel shift of even widths in integers: the radius width / 2 becomes
    // width, so r2 = width². Worked: width 2, a = b = (4, 4) gives s = 1 and ax = ay = 7. Pixels
    // (3, 3) and (4, 4) give 1 + 1 = 2 ≤ 4, but (5, 4) gives 9 + 1 = 10 > 4. The dot is therefore
    // x, y = 3..4, as in the width-2 dot case below.
    const std::int64_t s = width % 2 == 0 ? 1 : 0;
    const std::int64_t ax = 2 * a.x - s, ay = 2 * a.y - s, bx = 2 * b.x - s, by = 2 * b.y - s;
    const std::int64_t px = 2 * x, py = 2 * y, r2 = std::int64_t{width} * width;
    const std::int64_t dx = bx - ax, dy = by - ay;
    const std::int64_t dot = (px - ax) * dx + (py - ay) * dy, len2 = dx * dx + dy * dy;
    // A non-positive projection puts the nearest point of the segment at a, as does a segment of
    // zero length.
    if (dot <= 0 || len2 == 0)
        return (px - ax) * (px - ax) + (py - ay) * (py - ay) <= r2;
    // A projection at or past the segment's squared length puts the nearest point at b.
    if (dot >= len2)
        return (px - bx) * (px - bx) + (py - by) * (py - by) <= r2;
    // cross² / len2 is the squared distance from the line, compared with r2 by multiplying instead
    // of dividing.
    const std::int64_t cross = dx * (py - ay) - dy * (px - ax);
    return cross * cross <= r2 * len2;
}

} // namespace

TEST(ThinLine, EveryOctantLeavesOutItsEnd) {
    // Eight lines from the centre; halves round towards +x / +y.
    CBitmap bmp = WhiteMono(9, 9);
    CDC dc;
    dc.SelectObject(&bmp);
    // Each line leaves out its end, so the eight ends on the ring stay white while the shared
    // start (4, 4) is painted.
    for (CPoint end : {CPoint(8, 6), CPoint(6, 8), CPoint(2, 8), CPoint(0, 6), CPoint(0, 2),
                       CPoint(2, 0), CPoint(6, 0), CPoint(8, 2)}) {
        dc.MoveTo(4, 4);
        dc.LineTo(end);
    }
    EXPECT_EQ(GridFrom(bmp), (Grid{".........", //
                                   "...#..#..", //
                                   "...#.#...", //
                                   ".##.####.", //
                                   "...###...", //
                                   "..#####..", //
                                   ".#.#.#.#.", //
                                   "...#..#..", //
                                   "........."}));
}

TEST(ThinLine, AxisAndDiagonalLinesStopBeforeTheirEnd) {
    struct Case {
        CPoint from, to;
        Grid expected;
    };
    // The first pair sets x = 1..5 going right and 5..1 going left. These are the same pixels,
    // because each line includes its start and leaves out its end.
    const Case cases[] = {
        {{1, 1}, {6, 1}, {"......", ".#####", "......", "......"}},
        {{5, 1}, {0, 1}, {"......", ".#####", "......", "......"}},
        {{2, 0}, {2, 4}, {"..#...", "..#...", "..#...", "..#..."}},
        {{2, 3}, {2, -1}, {"..#...", "..#...", "..#...", "..#..."}},
        {{0, 0}, {4, 4}, {"#.....", ".#....", "..#...", "...#.."}},
        {{4, 3}, {0, -1}, {".#....", "..#...", "...#..", "....#."}},
        {{5, 0}, {1, 4}, {".....#", "....#.", "...#..", "..#..."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawChain(6, 4, CPen(), {c.from, c.to}), c.expected)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
}

TEST(ThinLine, NextSegmentSetsTheVertexAndAZeroLengthLineNothing) {
    // The line tool's closing step: (2,2)-(6,2) then (6,2)-(5,2) sets x = 2..6.
    EXPECT_EQ(DrawChain(9, 3, CPen(), {{2, 2}, {6, 2}, {5, 2}})[2], "..#####..");
    // A zero-length line paints nothing, both through the context and through the rasterizer.
    EXPECT_EQ(DrawChain(5, 5, CPen(), {{2, 2}, {2, 2}}), Grid(5, "....."));
    EXPECT_TRUE(ThinLine({3, 3}, {3, 3}).pixels.empty());
}

TEST(ThinLine, LineToMovesTheCurrentPositionEvenWithANullPen) {
    CBitmap bmp = WhiteMono(8, 2);
    CDC dc;
    dc.SelectObject(&bmp);
    dc.SelectStockObject(NULL_PEN);
    dc.MoveTo(0, 0);
    // A null pen paints nothing, yet LineTo still reports success and moves the position to its
    // end.
    EXPECT_TRUE(dc.LineTo(7, 0));
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(7, 0));
    EXPECT_EQ(GridFrom(bmp)[0], "........");
    dc.SelectStockObject(BLACK_PEN);
    // Drawing from (7, 0) to (3, 0) sets x = 4..7: the start is painted and the end is left out.
    dc.LineTo(3, 0);
    EXPECT_EQ(GridFrom(bmp)[0], "....####");
}

// Each pixel is the nearest to the true line on its major step (halves towards +), one per
// step, the reverse line takes the same pixels, and clipping only removes pixels.
TEST(ThinLine, RandomLinesAreNearestPixelsReversibleAndClipExactly) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-15, 40);
    const CRect clips[] = {{0, 0, 24, 24}, {5, -3, 9, 30}, {-20, 11, 50, 12}, {3, 3, 4, 4}};
    for (int n = 0; n < 400; ++n) {
        const CPoint a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
        const CSpanRecorder line = ThinLine(a, b);
        ASSERT_TRUE(line.IsClean());
        const int dx = b.x - a.x, dy = b.y - a.y;
        // The major axis is the longer one, or x on a tie. There is one pixel per step and the end
        // is left out, so there are steps pixels in all.
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int steps = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(line.pixels.size(), static_cast<std::size_t>(steps));
        for (const auto& [y, x] : line.pixels) {
            const int i = xMajor ? std::abs(x - a.x) : std::abs(y - a.y);
            const int minor = xMajor ? y - a.y : x - a.x;
            const int exact = i * (xMajor ? dy : dx); // true minor offset × steps
            // error is twice the pixel's minor-axis distance from the true line, times steps.
            // Worked: (0, 0) to (4, 1) has steps 4, and at i = 2, exact = 2. minor 1 gives 2 · (4
            // − 2) = 4 = steps, which is accepted; minor 0 gives −4, which is rejected, so a half
            // goes towards +y.
            const int error = 2 * (minor * steps - exact);
            ASSERT_TRUE(error > -steps && error <= steps)
                << a.x << "," << a.y << " -> " << b.x << "," << b.y << " at " << x << "," << y;
        }
        auto forward = line.pixels, backward = ThinLine(b, a).pixels;
        // Each direction leaves out its own end, so adding it back gives the closed segment on
        // both sides. When a == b, both sets stay empty.
        if (a != b) {
            forward.insert({b.y, b.x});
            backward.insert({a.y, a.x});
        }
        ASSERT_EQ(forward, backward) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
        for (const CRect& clip : clips) {
            const CSpanRecorder clipped = ThinLine(a, b, clip);
            ASSERT_TRUE(clipped.IsClean());
            // Clipping may only remove pixels: the clipped set must be the full line restricted to
            // the clip.
            ASSERT_EQ(clipped.pixels, line.Within(clip))
                << a.x << "," << a.y << " -> " << b.x << "," << b.y;
        }
    }
}

TEST(ThinLine, FarEndpointsGiveTheSamePixelsQuickly) {
    const CRect clip(-10, -10, 30, 30);
    // Both lines run through the origin with slope one half, so within the 40 × 40 clip they must
    // match.
    EXPECT_EQ(ThinLine({-1000000000, -500000000}, {1000000000, 500000000}, clip).pixels,
              ThinLine({-1000, -500}, {1000, 500}, clip).pixels);
    EXPECT_EQ(ThinLine({7, -999999999}, {-999999993, 1000000001}, clip).pixels,
              ThinLine({7, -99}, {-93, 101}, clip).pixels);
    // INT_MAX − INT_MIN does not fit in an int. The diagonal x = y crosses all 40 rows of the
    // clip, one pixel in each.
    const CSpanRecorder corner = ThinLine({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, clip);
    EXPECT_TRUE(corner.IsClean());
    EXPECT_EQ(corner.pixels.size(), 40u);
    for (const auto& [y, x] : corner.pixels)
        EXPECT_EQ(x, y);
    EXPECT_TRUE(ThinLine({INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, clip).IsClean());
    EXPECT_TRUE(ThinLine({INT_MIN, 0}, {INT_MAX, 1}, clip).IsClean());
    // This line stays near x = INT_MIN, far left of the clip, so it paints nothing.
    EXPECT_TRUE(ThinLine({INT_MIN, INT_MIN}, {INT_MIN + 1, INT_MAX}, clip).pixels.empty());
}

TEST(WideLine, ZeroLengthLinesAreRoundDots) {
    struct Case {
        int width;
        Grid expected;
    };
    // A dot of width w starts at 4 − w / 2 and spans w pixels, so even widths lean up and left.
    // Width 2 covers 3..4, width 4 covers 2..5 and width 8 covers 0..7.
    const Case cases[] = {
        {2,
         {".........", ".........", ".........", "...##....", "...##....", ".........", ".........",
          ".........", "........."}},
        {3,
         {".........", ".........", ".........", "...###...", "...###...", "...###...", ".........",
          ".........", "........."}},
        {4,
         {".........", ".........", "...##....", "..####...", "..####...", "...##....", ".........",
          ".........", "........."}},
        {5,
         {".........", ".........", "...###...", "..#####..", "..#####..", "..#####..", "...###...",
          ".........", "........."}},
        {8,
         {"..####...", ".######..", "########.", "########.", "########.", "########.", ".######..",
          "..####...", "........."}},
        {9,
         {"..#####..", ".#######.", "#########", "#########", "#########", "#########", "#########",
          ".#######.", "..#####.."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawChain(9, 9, CPen(PS_SOLID, c.width, CR_BLACK), {{4, 4}, {4, 4}}), c.expected)
            << "width " << c.width;
}

TEST(WideLine, HasRoundCapsAndSetsItsEnd) {
    // Width 5 reaches 2 pixels past each end. Unlike a thin line, the end (7, 3) is painted, and
    // row 3 spans x = 1..9.
    EXPECT_EQ(DrawChain(11, 7, CPen(PS_SOLID, 5, CR_BLACK), {{3, 3}, {7, 3}}),
              (Grid{"...........", //
                    "..#######..", //
                    ".#########.", //
                    ".#########.", //
                    ".#########.", //
                    "..#######..", //
                    "..........."}));
}

TEST(WideLine, EveryPixelFollowsTheDistanceRule) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-8, 30), widthOf(1, 13);
    const CRect window(-20, -20, 45, 45);
    for (int n = 0; n < 300; ++n) {
        const CPoint a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
        const int width = widthOf(rng);
        // Every pixel of the 65 × 65 window is checked against InCapsule; then three clips are
        // checked against the unclipped set.
        const CSpanRecorder line = WideLine(a, b, width, window);
        ASSERT_TRUE(line.IsClean());
        for (int y = window.top; y < window.bottom; ++y)
            for (int x = window.left; x < window.right; ++x)
                ASSERT_EQ(line.Has(x, y), InCapsule(a, b, width, x, y))
                    << a.x << "," << a.y << " -> " << b.x << "," << b.y << " width " << width
                    << " at " << x << "," << y;
        for (const CRect& clip : {CRect(0, 0, 20, 20), CRect(9, -30, 10, 60), CRect(-5, 7, 40, 9)})
            ASSERT_EQ(WideLine(a, b, width, clip).pixels, line.Within(clip));
    }
}

TEST(WideLine, FarEndpointsGiveTheSamePixelsQuickly) {
    const CRect clip(-10, -10, 30, 30);
    for (int width : {2, 7, 16}) {
        EXPECT_EQ(WideLine({-1000000000, -500000000}, {1000000000, 500000000}, width, clip).pixels,
                  WideLine({-1000, -500}, {1000, 500}, width, clip).pixels);
        // A horizontal line across the whole int range must match a short one on the same row
        // inside the clip.
        EXPECT_EQ(WideLine({INT_MIN, 5}, {INT_MAX, 5}, width, clip).pixels,
                  WideLine({-100, 5}, {100, 5}, width, clip).pixels);
        const CSpanRecorder diagonal =
            WideLine({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, width, clip);
        EXPECT_TRUE(diagonal.IsClean());
        EXPECT_EQ(diagonal.pixels, WideLine({-100, -100}, {100, 100}, width, clip).pixels);
    }
    // A pen wider than any surface covers it.
    EXPECT_EQ(WideLine({0, 0}, {0, 0}, INT_MAX, clip).pixels.size(), 40u * 40u);
    EXPECT_TRUE(WideLine({INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, INT_MAX, clip).IsClean());
}

TEST(WidePolyline, JoinsAreRoundAndEachPixelComesOnce) {
    const CPoint corner[] = {{2, 2}, {8, 2}, {8, 8}};
    const CRect clip(0, 0, 12, 12);
    CSpanRecorder rec(clip);
    // Worked corner at (8, 2), width 5, radius 2.5: (10, 1) and (9, 0) lie √5 from the corner and
    // are in. (10, 0) lies √8 ≈ 2.83 away and is out, although a mitred corner would cover it.
    RasterizeWidePolyline(corner, 3, false, 5, clip, rec);
    EXPECT_TRUE(rec.IsClean());
    // The outer corner is rounded, not mitred.
    EXPECT_TRUE(rec.Has(10, 1));
    EXPECT_TRUE(rec.Has(9, 0));
    EXPECT_FALSE(rec.Has(10, 0));
    EXPECT_EQ(DrawChain(12, 12, CPen(PS_SOLID, 5, CR_BLACK), {{2, 2}, {8, 2}, {8, 8}}),
              (Grid{".#########..", //
                    "###########.", //
                    "###########.", //
                    "###########.", //
                    ".##########.", //
                    "......#####.", //
                    "......#####.", //
                    "......#####.", //
                    "......#####.", //
                    "......#####.", //
                    ".......###..", //
                    "............"}));
}

TEST(WidePolyline, IsTheUnionOfItsSegmentsAndClosesWhenAsked) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(-5, 25), widthOf(1, 9), countOf(1, 6);
    const CRect clip(0, 0, 20, 20);
    for (int n = 0; n < 200; ++n) {
        std::vector<CPoint> points(static_cast<std::size_t>(countOf(rng)));
        for (CPoint& p : points)
            p = {coord(rng), coord(rng)};
        const int width = widthOf(rng);
        const int count = static_cast<int>(points.size());
        for (bool closed : {false, true}) {
            CSpanRecorder rec(clip);
            RasterizeWidePolyline(points.data(), count, closed, width, clip, rec);
            ASSERT_TRUE(rec.IsClean());
            // The union starts with the dot at the first point, so a single-point polyline, with
            // no segments, still shows a dot.
            std::set<std::pair<int, int>> expected =
                WideLine(points[0], points[0], width, clip).pixels;
            for (int i = 0; i + 1 < count; ++i)
                expected.merge(WideLine(points[static_cast<std::size_t>(i)],
                                        points[static_cast<std::size_t>(i + 1)], width, clip)
                                   .pixels);
            // Closing adds the segment from the last point back to the first.
            if (closed)
                expected.merge(WideLine(points.back(), points.front(), width, clip).pixels);
            ASSERT_EQ(rec.pixels, expected) << "count " << count << " width " << width;
        }
    }
}

// A geometric pen paints its pixels through the pattern, anchored at the surface origin:
// cell black takes the text colour (black) and cell white the background colour (white).
TEST(TonedPen, PaintsThroughThePatternAnchoredAtTheOrigin) {
    struct Case {
        const char* name;
        Grid cell;
    };
    const Case cases[] = {
        {"checker",
         {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.",
          ".#.#.#.#"}},
        {"sparse",
         {"#.......", "........", "....#...", "........", "#.......", "...#....", "........",
          "........"}},
        {"tone 0", Grid(8, "########")},
        {"tone 17", Grid(8, "........")},
    };
    const std::vector<CPoint> chain = {{3, 2}, {17, 9}, {4, 15}};
    for (const Case& c : cases) {
        CBitmap cellBitmap = MonoFromGrid(c.cell);
        for (int width : {1, 4, 9}) {
            // The solid stroke of the same width is the mask. Inside it, the patterned pen must
            // show the cell pixel at (x % 8, y % 8); outside it, the surface stays as it was.
            const Grid solid = DrawChain(21, 19, CPen(PS_SOLID, width, CR_BLACK), chain);
            const CPen toned(PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND, width,
                             LOGBRUSH{BS_PATTERN, CR_BLACK, &cellBitmap});
            // On white the cell's black shows; on black its white shows.
            const Grid onWhite = DrawChain(21, 19, toned, chain);
            // A bitmap created without bits is expected here to be all black, as the '#' expected
            // outside the stroke shows.
            CBitmap black;
            black.CreateBitmap(21, 19, 1, 1, nullptr);
            CDC dc;
            dc.SelectObject(&black);
            dc.SelectObject(toned);
            dc.MoveTo(chain[0]);
            dc.LineTo(chain[1]);
            dc.LineTo(chain[2]);
            const Grid onBlack = GridFrom(black);
            for (std::size_t y = 0; y < solid.size(); ++y) {
                for (std::size_t x = 0; x < solid[y].size(); ++x) {
                    const bool stroke = solid[y][x] == '#';
                    // The cell's black paints the text colour, black, and its white paints the
                    // background colour, white. On either surface the stroke therefore shows the
                    // cell pixel unchanged.
                    const char cellPixel = c.cell[y % 8][x % 8];
                    ASSERT_EQ(onWhite[y][x], stroke ? cellPixel : '.')
                        << c.name << " width " << width << " at " << x << "," << y;
                    ASSERT_EQ(onBlack[y][x], stroke ? cellPixel : '#')
                        << c.name << " width " << width << " at " << x << "," << y;
                }
            }
        }
    }
}
