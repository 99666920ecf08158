/*
 * Checks flood filling on 1-bit and colour surfaces, both through the device context's FloodFill
 * and ExtFloodFill and by calling RasterizeFloodFill into a span recorder. FillMono turns a
 * character grid into a 1-bit bitmap, selects it and a brush, sets the text and background
 * colours, fills using the ink as border colour, and reads the bitmap back as a grid.
 * ReferenceRegion is the slow oracle: a breadth-first walk over four-neighbours that the random
 * test compares with the rasterizer's pixel set. The cases cover diagonal gaps, starts that fill
 * nothing, pattern brushes, both fill modes, and walls on byte and word boundaries.
 */
#include "DC.h"
#include "PixelGrid.h"
#include "Rasterize.h"
#include "SpanRecorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <random>
#include <vector>

namespace {

// Only the colour tests use these; in the random test kRed is pixel value 2.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Fills a 1-bit picture with the brush the fill tool uses: text colour = ink, background the
// other colour, border = ink.
Grid FillMono(const Grid& picture, CPoint start, const CBrush& brush, COLORREF ink,
              bool* filled = nullptr) {
    // The fill changes this bitmap in place, which is why GridFrom(bmp) at the end returns the
    // filled picture.
    CBitmap bmp = MonoFromGrid(picture);
    CDC dc;
    dc.SelectObject(&bmp);
    dc.SelectObject(brush);
    dc.SetTextColor(ink);
    // The background is the colour other than the ink. A pattern brush's black cells therefore
    // paint the ink and its white cells the other tone, as the pattern test shows for both inks.
    dc.SetBkColor(ink == CR_BLACK ? CR_WHITE : CR_BLACK);
    // The ink is also the border colour: the region is the pixels connected to start that are not
    // ink-coloured.
    const bool result = dc.FloodFill(start.x, start.y, ink);
    if (filled)
        *filled = result;
    return GridFrom(bmp);
}

CBrush PatternBrush(const Grid& cell) {
    CBrush brush;
    brush.CreatePatternBrush(MonoFromGrid(cell));
    return brush;
}

// The region pixel by pixel, breadth first.
std::set<std::pair<int, int>> ReferenceRegion(const std::vector<std::vector<int>>& pixels,
                                              CPoint start, bool inRegion(int)) {
    // Pairs are (y, x) so the set orders and compares like the recorder's pixels.
    std::set<std::pair<int, int>> region;
    const int height = static_cast<int>(pixels.size());
    const int width = static_cast<int>(pixels[0].size());
    // A pixel is open when it is on the surface, has a region value and has not yet been taken.
    // Marking pixels as they are queued keeps any pixel from being queued twice.
    auto open = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               inRegion(pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) &&
               !region.count({y, x});
    };
    std::deque<CPoint> queue;
    // A start off the surface or on a non-region pixel gives an empty region.
    if (open(start.x, start.y)) {
        region.insert({start.y, start.x});
        queue.push_back(start);
    }
    while (!queue.empty()) {
        const CPoint p = queue.front();
        queue.pop_front();
        // Only the four edge neighbours count, so pixels touching at a corner are not connected.
        for (CPoint n : {CPoint(p.x - 1, p.y), CPoint(p.x + 1, p.y), CPoint(p.x, p.y - 1),
                         CPoint(p.x, p.y + 1)}) {
            if (open(n.x, n.y)) {
                region.insert({n.y, n.x});
                queue.push_back(n);
            }
        }
    }
    return region;
}

} // namespace

TEST(FloodFill, FillsTheBoundedRegionAndNotThroughADiagonalGap) {
    // The inner region's corner pixel (4, 2) touches the outside pixel (5, 3) only diagonally. The
    // first fill therefore stays inside, while the second fill, from outside, reaches (5, 3)
    // through the pixel below it.
    const Grid picture = {"######..", //
                          "#....#..", //
                          "#....#..", //
                          "#####.#.", //
                          "........"};
    bool filled = false;
    EXPECT_EQ(FillMono(picture, {2, 1}, CBrush::Solid(CR_BLACK), CR_BLACK, &filled),
              (Grid{"######..", //
                    "######..", //
                    "######..", //
                    "#####.#.", //
                    "........"}));
    EXPECT_TRUE(filled);
    // From outside, the outer region flows round the shape but not into it.
    EXPECT_EQ(FillMono(picture, {7, 0}, CBrush::Solid(CR_BLACK), CR_BLACK),
              (Grid{"########", //
                    "#....###", //
                    "#....###", //
                    "########", //
                    "########"}));
}

TEST(FloodFill, StartOnTheBorderColourOrOutsideFillsNothing) {
    const Grid picture = {"#...", ".#..", "...."};
    // Two starts lie on black border pixels and the rest are off the 4 × 3 surface, including the
    // extreme corner. Each must leave the picture unchanged and report false.
    for (CPoint start : {CPoint(0, 0), CPoint(1, 1), CPoint(-1, 0), CPoint(4, 0), CPoint(0, 3),
                         CPoint(0, -1), CPoint(INT_MIN, INT_MAX)}) {
        bool filled = true;
        EXPECT_EQ(FillMono(picture, start, CBrush::Solid(CR_BLACK), CR_BLACK, &filled), picture);
        EXPECT_FALSE(filled) << start.x << "," << start.y;
    }
    // A context with no bitmap selected also reports failure.
    CDC noSurface;
    EXPECT_FALSE(noSurface.FloodFill(0, 0, CR_BLACK));
}

// The pattern paints border-coloured pixels as it goes; the region was found before, so the
// whole of it takes the pattern, anchored at the surface origin.
TEST(FloodFill, PatternFillCoversTheWholeRegion) {
    const Grid stripes = {"#.......", "#.......", "#.......", "#.......",
                          "#.......", "#.......", "#.......", "#......."};
    const Grid picture = {"###########", //
                          "#.........#", //
                          "#.........#", //
                          "###########"};
    // The stripe column falls at x = 0 and x = 8, since 8 % 8 = 0. x = 0 is border, so only column
    // 8 stays black inside the region and the other inside pixels turn white.
    EXPECT_EQ(FillMono(picture, {5, 2}, PatternBrush(stripes), CR_BLACK),
              (Grid{"###########", //
                    "#.......#.#", //
                    "#.......#.#", //
                    "###########"}));
    // The right button: white ink on a black region paints the complementary tone.
    const Grid dark = {"...........", //
                       "..#########", //
                       "..#########", //
                       "..........."};
    // With white ink the region is the black pixels. The stripe's black cells paint the text
    // colour, white, at x = 8, and the rest take the background, black.
    EXPECT_EQ(FillMono(dark, {5, 1}, PatternBrush(stripes), CR_WHITE),
              (Grid{"...........", //
                    "..######.##", //
                    "..######.##", //
                    "..........."}));
}

TEST(FloodFill, ColourSurfacesInBorderAndSurfaceModes) {
    const std::map<COLORREF, char> legend = {{kRed, 'r'}, {kBlue, 'b'}, {kGreen, 'g'}};
    auto picture = [] {
        CBitmap bmp = WhiteColor(7, 3);
        CDC dc;
        dc.SelectObject(&bmp);
        // A red column at x = 3 splits the surface, with blue pixels on each side in row 1.
        dc.FillSolidRect(CRect(3, 0, 4, 3), kRed);
        dc.FillSolidRect(CRect(1, 1, 3, 2), kBlue);
        dc.FillSolidRect(CRect(5, 1, 6, 2), kBlue);
        return bmp;
    };
    CBitmap bmp = picture();
    CDC dc;
    dc.SelectObject(&bmp);
    dc.SelectObject(CBrush::Solid(kGreen));
    // Border mode from (0, 0) fills everything up to the red column, including the blue pixels,
    // since only red bounds the region.
    EXPECT_TRUE(dc.ExtFloodFill(0, 0, kRed, FLOODFILLBORDER));
    EXPECT_EQ(GridFrom(bmp, legend), (Grid{"gggr...", "gggr.b.", "gggr..."}));
    // Reassigning bmp restores the picture. The context was given the address of bmp, and the next
    // fill is checked against the new contents.
    bmp = picture();
    // Surface mode from (6, 2) fills only the white pixels connected to it, so the blue pixel at
    // (5, 1) survives.
    EXPECT_TRUE(dc.ExtFloodFill(6, 2, CR_WHITE, FLOODFILLSURFACE));
    EXPECT_EQ(GridFrom(bmp, legend), (Grid{"...rggg", ".bbrgbg", "...rggg"}));
    // (5, 1) is blue, not the surface colour, and (3, 1) is the border colour, so both fills fail.
    EXPECT_FALSE(dc.ExtFloodFill(5, 1, CR_WHITE, FLOODFILLSURFACE));
    EXPECT_FALSE(dc.ExtFloodFill(3, 1, kRed, FLOODFILLBORDER));
}

// Regions bounded by a wall at every offset around byte and word boundaries, of either
// colour, so the word-wise run search stops exactly at the wall and at the padding.
TEST(FloodFill, StopsExactlyAtWallsAcrossByteAndWordBoundaries) {
    // Widths straddle 8, 16, 32, 64 and 128 pixels. wall = -1 and wall = width both mean there is
    // no wall column.
    for (int width : {1, 7, 8, 9, 15, 16, 17, 33, 63, 64, 65, 127, 128, 129}) {
        for (int wall = -1; wall <= width; ++wall) {
            for (bool whiteRegion : {true, false}) {
                Grid picture(3,
                             std::string(static_cast<std::size_t>(width), whiteRegion ? '.' : '#'));
                if (wall >= 0 && wall < width)
                    for (std::string& row : picture)
                        row[static_cast<std::size_t>(wall)] = whiteRegion ? '#' : '.';
                // The ink is the opposite of the region colour, so the filled part takes the
                // wall's colour.
                const COLORREF ink = whiteRegion ? CR_BLACK : CR_WHITE;
                for (int start : {0, width - 1}) {
                    Grid expected = picture;
                    // Worked case: width 9, wall 4. Start 0 gives from 0, to 4; start 8 gives from
                    // 5, to 9. With wall -1, start 0 < -1 is false, giving from 0 to width. A
                    // start on the wall fills nothing, so expected stays the picture.
                    if (start != wall) {
                        const int from = start < wall ? 0 : wall + 1;
                        const int to = start < wall ? wall : width;
                        for (std::string& row : expected)
                            for (int x = from; x < to; ++x)
                                row[static_cast<std::size_t>(x)] = whiteRegion ? '#' : '.';
                    }
                    ASSERT_EQ(FillMono(picture, {start, 1}, CBrush::Solid(ink), ink), expected)
                        << "width " << width << " wall " << wall << " start " << start
                        << (whiteRegion ? " white" : " black");
                }
            }
        }
    }
}

TEST(FloodFill, RandomPicturesMatchABreadthFirstWalk) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> widthOf(1, 140), heightOf(1, 24), percent(0, 99);
    for (int n = 0; n < 150; ++n) {
        const int width = widthOf(rng), height = heightOf(rng);
        // The density is 0 to 59: the chance, in percent, that a pixel is not white.
        const int density = percent(rng) % 60;
        std::vector<std::vector<int>> pixels(static_cast<std::size_t>(height),
                                             std::vector<int>(static_cast<std::size_t>(width)));
        CBitmap mono, color = WhiteColor(width, height);
        mono.CreateBitmap(width, height, 1, 1, nullptr);
        const COLORREF colours[] = {CR_WHITE, CR_BLACK, kRed};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // v is 0 for white, 1 for black or 2 for red. On the 1-bit surface only white
                // pixels get a set bit, most significant bit first within each byte, so black and
                // red both read as black there.
                const int v = percent(rng) < density ? 1 + percent(rng) % 2 : 0;
                pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = v;
                if (v == 0)
                    mono.GetRow(y)[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
                color.GetPixelRow(y)[x] = PixelFromColor(colours[v]);
            }
        const CPoint start(std::uniform_int_distribution<int>(0, width - 1)(rng),
                           std::uniform_int_distribution<int>(0, height - 1)(rng));
        const CRect surface(0, 0, width, height);
        struct Mode {
            const CBitmap* bmp;
            COLORREF color;
            unsigned type;
            bool (*inRegion)(int);
        };
        // On the 1-bit surface, border black takes the white pixels, while border white and
        // surface black take the other two values. On the colour surface, border red takes
        // everything but red, and surface black takes only the black pixels.
        const Mode modes[] = {
            {&mono, CR_BLACK, FLOODFILLBORDER, [](int v) { return v == 0; }},
            {&mono, CR_WHITE, FLOODFILLBORDER, [](int v) { return v != 0; }},
            {&mono, CR_BLACK, FLOODFILLSURFACE, [](int v) { return v != 0; }},
            {&color, kRed, FLOODFILLBORDER, [](int v) { return v != 2; }},
            {&color, CR_BLACK, FLOODFILLSURFACE, [](int v) { return v == 1; }},
        };
        for (const Mode& m : modes) {
            CSpanRecorder rec(surface);
            // The rasterizer is called directly with the bitmap, start, colour and mode, recording
            // pixels within the surface rectangle.
            RasterizeFloodFill(*m.bmp, start, m.color, m.type, rec);
            ASSERT_TRUE(rec.IsClean());
            ASSERT_EQ(rec.pixels, ReferenceRegion(pixels, start, m.inRegion))
                << width << "x" << height << " from " << start.x << "," << start.y;
        }
    }
}
