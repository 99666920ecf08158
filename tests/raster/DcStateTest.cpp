/*
 * Tests the drawing context's state and its simple drawing calls: the SaveDC and RestoreDC stack,
 * pixel get and set with clipping, spans painted with solid and pattern brushes under mix modes,
 * PatBlt and FillSolidRect. Each test selects a small 1-bit or colour bitmap, draws, and checks
 * the pixels through GridFrom or GetPixel.
 */
#include "DC.h"
#include "PixelGrid.h"

#include <gtest/gtest.h>

TEST(DcState, SaveAndRestoreBringBackEverything) {
    CBitmap a = WhiteMono(8, 8), b = WhiteMono(8, 8);
    CDC dc;
    dc.SelectObject(&a);
    // The first save is level 1; everything changed after it, including the bitmap and a second
    // save, must vanish on restoring to it, and the expected values are the context's initial
    // ones.
    const int level = dc.SaveDC();
    EXPECT_EQ(level, 1);
    dc.SelectObject(&b);
    dc.SelectObject(CPen(PS_SOLID, 7, CR_WHITE));
    dc.SelectStockObject(NULL_BRUSH);
    dc.SetTextColor(CR_WHITE);
    dc.SetBkColor(CR_BLACK);
    dc.SetROP2(R2_NOTXORPEN);
    dc.SetStretchBltMode(COLORONCOLOR);
    dc.MoveTo(3, 4);
    dc.SaveDC();
    ASSERT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.GetSelectedBitmap(), &a);
    EXPECT_EQ(dc.GetCurrentPen(), CPen());
    EXPECT_EQ(dc.GetCurrentBrush(), CBrush::Solid(CR_WHITE));
    EXPECT_EQ(dc.GetTextColor(), CR_BLACK);
    EXPECT_EQ(dc.GetBkColor(), CR_WHITE);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetStretchBltMode(), BLACKONWHITE);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(0, 0));
    EXPECT_FALSE(dc.RestoreDC(-1)) << "the later level went with the earlier one";
}

TEST(DcState, RestoreMinusOneTakesTheLatestAndBadLevelsFail) {
    CDC dc;
    dc.SaveDC();
    dc.SetTextColor(CR_WHITE);
    dc.SaveDC();
    dc.SetTextColor(RGB(1, 2, 3));
    // Two levels exist, so 0, 3 and -3 name none and fail; -1 then pops the latest, which saved
    // the white text colour, and again the first, which saved the initial black.
    EXPECT_FALSE(dc.RestoreDC(0));
    EXPECT_FALSE(dc.RestoreDC(3));
    EXPECT_FALSE(dc.RestoreDC(-3));
    ASSERT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetTextColor(), CR_WHITE);
    ASSERT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetTextColor(), CR_BLACK);
}

TEST(DcPixels, SetAndGetOnBothSurfaceKindsClipAtEveryEdge) {
    for (int width : {1, 7, 8, 9, 15, 16, 17, 33}) {
        CBitmap mono = WhiteMono(width, 3);
        CBitmap color = WhiteColor(width, 3);
        for (CBitmap* bmp : {&mono, &color}) {
            CDC dc;
            dc.SelectObject(bmp);
            // Widths 1 to 33 put the last pixel at many bit positions within a byte; points one
            // step outside each edge return CLR_INVALID from both calls.
            EXPECT_EQ(dc.SetPixel(width - 1, 2, CR_BLACK), CR_BLACK);
            EXPECT_EQ(dc.GetPixel(width - 1, 2), CR_BLACK);
            for (CPoint p : {CPoint(-1, 0), CPoint(width, 0), CPoint(0, -1), CPoint(0, 3)}) {
                EXPECT_EQ(dc.SetPixel(p, CR_BLACK), CLR_INVALID);
                EXPECT_EQ(dc.GetPixel(p), CLR_INVALID);
            }
        }
        // Only the one pixel changed, padding included.
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(GridFrom(mono)[2][static_cast<std::size_t>(x)], x == width - 1 ? '#' : '.');
    }
}

TEST(DcPixels, NoSurfaceDrawsNothing) {
    CDC dc;
    EXPECT_EQ(dc.SetPixel(0, 0, CR_BLACK), CLR_INVALID);
    // PaintSpan has no result, so it only has to return without drawing.
    dc.PaintSpan(0, 0, 10, CBrush::Solid(CR_BLACK));
    EXPECT_FALSE(dc.PatBlt(0, 0, 4, 4, BLACKNESS));
}

// Spans of every width crossing byte and word boundaries, against pixel-by-pixel expectation.
TEST(DcSpans, SolidSpansCoverExactlyTheirPixels) {
    for (int width : {1, 7, 8, 9, 15, 16, 17, 33}) {
        for (int x1 = -2; x1 <= width; ++x1) {
            for (int x2 = x1; x2 <= width + 2; ++x2) {
                CBitmap bmp = WhiteMono(width, 1);
                CDC dc;
                dc.SelectObject(&bmp);
                // Spans are half-open and clipped: x1 = -2, x2 = 3 blackens columns 0 to 2, and x1
                // = x2 paints nothing.
                dc.PaintSpan(x1, 0, x2, CBrush::Solid(CR_BLACK));
                std::string expected;
                for (int x = 0; x < width; ++x)
                    expected += x >= x1 && x < x2 ? '#' : '.';
                ASSERT_EQ(GridFrom(bmp)[0], expected) << width << ": " << x1 << ".." << x2;
            }
        }
    }
}

TEST(DcSpans, PatternIsAnchoredAtTheSurfaceOrigin) {
    CBitmap cell = MonoFromGrid({"#.......", "........", "........", "........", "........",
                                 "........", "........", "........"});
    CBrush tone;
    tone.CreatePatternBrush(cell);
    CBitmap mono = WhiteMono(19, 10);
    CBitmap color = WhiteColor(19, 10);
    for (CBitmap* bmp : {&mono, &color}) {
        CDC dc;
        dc.SelectObject(bmp);
        // Two spans that start at different x still share one phase.
        dc.PaintSpan(3, 0, 19, tone);
        dc.PaintSpan(0, 8, 11, tone);
        const Grid g = GridFrom(*bmp);
        EXPECT_EQ(g[0], "........#.......#..");
        EXPECT_EQ(g[8], "#.......#..........");
    }
}

TEST(DcSpans, PatternTakesTextAndBackgroundColours) {
    CBitmap cell = MonoFromGrid({"#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.#.#.#.",
                                 "#.#.#.#.", "#.#.#.#.", "#.#.#.#."});
    CBrush tone;
    tone.CreatePatternBrush(cell);
    // Inverted colours on a 1-bit surface: cell black paints white and cell white black.
    CBitmap mono = WhiteMono(8, 1);
    CDC dc;
    dc.SelectObject(&mono);
    dc.SetTextColor(CR_WHITE);
    dc.SetBkColor(CR_BLACK);
    // The cell's black columns take the text colour, white here, and its white columns the
    // background, black.
    dc.PaintSpan(0, 0, 8, tone);
    EXPECT_EQ(GridFrom(mono)[0], ".#.#.#.#");
    // On colour the cell takes the text colour and the background colour themselves.
    CBitmap color = WhiteColor(4, 1);
    CDC cdc;
    cdc.SelectObject(&color);
    cdc.SetTextColor(RGB(255, 0, 0));
    cdc.SetBkColor(RGB(0, 0, 255));
    cdc.PaintSpan(0, 0, 4, tone);
    EXPECT_EQ(GridFrom(color, {{RGB(255, 0, 0), 'r'}, {RGB(0, 0, 255), 'b'}})[0], "rbrb");
}

TEST(DcSpans, NotXorInvertsAndTwiceRestores) {
    CBitmap mono = MonoFromGrid({"##....##.##"});
    CBitmap color = WhiteColor(3, 1);
    CDC dc;
    dc.SelectObject(&mono);
    dc.SetROP2(R2_NOTXORPEN);
    const CBrush black = CBrush::Solid(CR_BLACK);
    // With a black pen NOTXOR inverts each covered pixel, x = 1 to 9; columns 0 and 10 stay black.
    dc.PaintSpan(1, 0, 10, black);
    EXPECT_EQ(GridFrom(mono)[0], "#.####..#.#");
    dc.PaintSpan(1, 0, 10, black);
    EXPECT_EQ(GridFrom(mono)[0], "##....##.##");
    // Red over white shows red, red over black shows cyan.
    CDC cdc;
    cdc.SelectObject(&color);
    cdc.SetPixel(2, 0, CR_BLACK);
    cdc.SetROP2(R2_NOTXORPEN);
    // Per channel, white XOR red is (0, 255, 255), inverted (255, 0, 0); black XOR red is (255, 0,
    // 0), inverted cyan.
    cdc.PaintSpan(0, 0, 3, CBrush::Solid(RGB(255, 0, 0)));
    EXPECT_EQ(cdc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(cdc.GetPixel(2, 0), RGB(0, 255, 255));
}

TEST(DcAreas, PatBltOperations) {
    struct Case {
        DWORD_ROP rop;
        const char* expected;
    };
    for (Case c : {Case{BLACKNESS, "#.######."},
                   {WHITENESS, "#......#."},
                   {DSTINVERT, "#.#..###."},
                   {PATCOPY, "#.######."}}) {
        CBitmap bmp = MonoFromGrid({"#..##..#."});
        CDC dc;
        dc.SelectObject(&bmp);
        // PATCOPY with the stock black brush matches BLACKNESS; DSTINVERT turns columns 2 to 6,
        // ".##..", into "#..##".
        dc.SelectStockObject(BLACK_BRUSH);
        // Negative extents normalise; the rectangle is x = 2..6.
        EXPECT_TRUE(dc.PatBlt(7, 0, -5, 1, c.rop));
        EXPECT_EQ(GridFrom(bmp)[0], c.expected) << std::hex << c.rop;
    }
}

TEST(DcAreas, FillRectIgnoresTheMixModeAndClips) {
    CBitmap bmp = WhiteColor(4, 3);
    CDC dc;
    dc.SelectObject(&bmp);
    dc.SetROP2(R2_NOTXORPEN);
    // The rectangle clips to columns 0 and 1 and rows 1 and 2, its right and bottom edges
    // excluded.
    dc.FillSolidRect(CRect(-5, 1, 2, 99), CR_BLACK);
    EXPECT_EQ(GridFrom(bmp), (Grid{"....", "##..", "##.."}));
}
