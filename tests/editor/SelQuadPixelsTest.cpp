// The rotated and distorted selection's fast drawing against its rule, polygon by polygon,
// on small pictures: turned, distorted, folded, collapsed and far off the surface.
#include "SelQuadPixels.h"
#include "PixelGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

CBitmap RandomMono(std::mt19937& rng, int width, int height) {
    Grid rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += rng() % 3 == 0 ? '#' : '.';
        rows.push_back(row);
    }
    return MonoFromGrid(rows);
}

// Both ways onto copies of the same surface; the rows must match.
void ExpectSame(const CBitmap& surface, const CBitmap& source, const CPoint (&quad)[4],
                const std::string& what) {
    CBitmap fast = surface;
    CBitmap rule = surface;
    CDC dc;
    dc.SelectObject(&fast);
    DrawQuadPixels(dc, source, quad, source.GetWidth(), source.GetHeight());
    dc.SelectObject(&rule);
    DrawQuadPixelsPerPolygon(dc, source, quad, source.GetWidth(), source.GetHeight());
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
    ASSERT_EQ(GridFrom(fast), GridFrom(rule)) << what;
}

// The corners of a w × h picture at (x, y) turned by angle around its centre, as the rotate
// mode places them.
void Turned(int x, int y, int w, int h, float angle, CPoint (&quad)[4]) {
    const CPoint corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const CPoint centre((2 * x + w) / 2, (2 * y + h) / 2);
    for (int i = 0; i < 4; ++i) {
        const auto ox = static_cast<float>(corners[i].x - centre.x);
        const auto oy = static_cast<float>(corners[i].y - centre.y);
        quad[i] = {
            static_cast<int>(std::trunc(ox * std::cos(angle) - oy * std::sin(angle))) + centre.x,
            static_cast<int>(std::trunc(ox * std::sin(angle) + oy * std::cos(angle))) + centre.y};
    }
}

} // namespace

TEST(QuadPixels, FastPathPaintsExactlyWhatThePolygonsPaint) {
    std::mt19937 rng(12);
    for (bool mono : {true, false}) {
        CBitmap surface;
        if (mono) {
            surface = RandomMono(rng, 37, 29);
        } else {
            surface = ColorFromGrid(GridFrom(RandomMono(rng, 37, 29)));
        }
        const std::string kind = mono ? "mono " : "colour ";
        for (const CSize size :
             {CSize{1, 1}, CSize{3, 2}, CSize{8, 5}, CSize{13, 7}, CSize{17, 17}}) {
            const CBitmap source = RandomMono(rng, size.cx, size.cy);
            const std::string sz = std::to_string(size.cx) + "x" + std::to_string(size.cy);
            for (float angle : {0.0f, -0.0008f, 0.3f, 0.7854f, 1.5692f, 2.5f, -1.2f, 3.1416f}) {
                CPoint quad[4];
                Turned(9, 6, size.cx, size.cy, angle, quad);
                ExpectSame(surface, source, quad, kind + sz + " turned " + std::to_string(angle));
            }
            for (int k = 0; k < 12; ++k) {
                CPoint quad[4];
                for (CPoint& p : quad)
                    p = {static_cast<int>(rng() % 50) - 8, static_cast<int>(rng() % 44) - 8};
                ExpectSame(surface, source, quad, kind + sz + " distorted " + std::to_string(k));
            }
            // Collapsed, a line, far past the surface and larger than any remembered shape.
            const CPoint special[][4] = {
                {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
                {{2, 3}, {30, 20}, {30, 20}, {2, 3}},
                {{-300, 4}, {20, -250}, {400, 26}, {3, 500}},
                {{-100000, -100000}, {-99990, -100000}, {-99990, -99990}, {-100000, -99990}},
                {{0, 0}, {36, 0}, {36, 28}, {0, 28}},
                {{36, 28}, {0, 28}, {0, 0}, {36, 0}}};
            for (const auto& quad : special)
                ExpectSame(surface, source, quad, kind + sz + " special");
        }
    }
}

// Pictures large enough to be painted in two bands of rows at once, reaching past the
// surface on every side: the bands must meet without a gap or a doubled row.
TEST(QuadPixels, PicturesPaintedInTwoBandsMatchThePolygons) {
    std::mt19937 rng(21);
    const CBitmap source = RandomMono(rng, 90, 70);
    for (bool mono : {true, false}) {
        const CBitmap monoSurface = RandomMono(rng, 150, 120);
        const CBitmap surface = mono ? monoSurface : ColorFromGrid(GridFrom(monoSurface));
        const std::string kind = mono ? "mono " : "colour ";
        for (float angle : {0.0f, 0.4f, 1.1f, 2.0f, -0.9f, 3.1416f}) {
            for (const CPoint at : {CPoint{30, 25}, CPoint{-40, -30}, CPoint{100, 80}}) {
                CPoint quad[4];
                Turned(at.x, at.y, 90, 70, angle, quad);
                ExpectSame(surface, source, quad,
                           kind + "turned " + std::to_string(angle) + " at " +
                               std::to_string(at.x));
            }
        }
        for (int k = 0; k < 6; ++k) {
            CPoint quad[4];
            for (CPoint& p : quad)
                p = {static_cast<int>(rng() % 220) - 40, static_cast<int>(rng() % 180) - 30};
            ExpectSame(surface, source, quad, kind + "distorted " + std::to_string(k));
        }
    }
}

// A surface drawn in another mix mode is left to the polygons themselves.
TEST(QuadPixels, OtherMixModesGoThroughThePolygons) {
    std::mt19937 rng(3);
    const CBitmap source = RandomMono(rng, 6, 4);
    const CBitmap surface = RandomMono(rng, 20, 20);
    CPoint quad[4];
    Turned(5, 5, 6, 4, 0.5f, quad);
    CBitmap fast = surface;
    CBitmap rule = surface;
    CDC dc;
    dc.SetROP2(R2_NOTXORPEN);
    dc.SelectObject(&fast);
    DrawQuadPixels(dc, source, quad, 6, 4);
    dc.SelectObject(&rule);
    DrawQuadPixelsPerPolygon(dc, source, quad, 6, 4);
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
    EXPECT_EQ(GridFrom(fast), GridFrom(rule));
    EXPECT_NE(GridFrom(fast), GridFrom(surface));
}
