/*
 * Tests the drawing context's block transfers and stretches between 1-bit and colour surfaces,
 * first against hand-worked grids and then against the per-pixel reference StretchBltPerPixel.
 * Grids drawn with '#' for black and '.' for white fix truth tables, pattern phase, clipping,
 * colour conversion each way, mirroring, overlapping copies and stretch modes. Seeded random
 * surfaces then go through ExpectSameAsPerPixel, which runs the fast call and the reference on
 * equal copies of one destination and compares return values and raw bytes. Each test selects
 * bitmaps into CDC objects, sets colours, brush and mode, transfers, and reads the outcome back
 * with GridFrom, Bit or Bytes.
 */
#include "BlitReference.h"
#include "DC.h"
#include "PixelGrid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Per channel PREV_TINT & NEXT_TINT gives BOTH_TINTS (154 & 205 = 136 for red and blue, 154 & 154
// = 154 for green), so ANDing one tint over the other yields the third, as the onion test checks.
constexpr COLORREF PREV_TINT = RGB(154, 154, 205);
constexpr COLORREF NEXT_TINT = RGB(205, 154, 154);
constexpr COLORREF BOTH_TINTS = RGB(136, 154, 136);
constexpr COLORREF RED = RGB(255, 0, 0);

// Copies the whole pixel buffer, row padding included, so comparisons also catch writes past a
// row's last pixel.
std::vector<std::uint8_t> Bytes(const CBitmap& bmp) {
    return {bmp.GetBits(), bmp.GetBits() + bmp.GetByteSize()};
}

// Reads one pixel of a 1-bit row, most significant bit first: x = 10 reads byte 1 and shifts it
// right by 5.
bool Bit(const CBitmap& bmp, int x, int y) {
    return (bmp.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

// Every call draws from the caller's generator, so all surfaces of a test follow from its seed.
CBitmap RandomBitmap(std::mt19937& rng, int width, int height, bool mono) {
    CBitmap bmp;
    bmp.CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
    std::vector<std::uint8_t> bytes(bmp.GetByteSize());
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    if (!mono) {
        // Few distinct colours, so colour-to-1-bit transfers meet the background colour.
        const COLORREF palette[] = {CR_WHITE, CR_BLACK, PREV_TINT, NEXT_TINT};
        // Each 4-byte pixel is overwritten whole, the low two bits of its first random byte
        // choosing the palette entry.
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const std::uint32_t p = PixelFromColor(palette[bytes[i] & 3]);
            std::memcpy(&bytes[i], &p, 4);
        }
    }
    bmp.SetBitmapBits(bytes.size(), bytes.data());
    // Clears the top byte of every third pixel, starting at column y % 3 on each row. The IsNull
    // guard matters because the random tests below request sizes that can come out zero or
    // negative.
    if (!mono && !bmp.IsNull()) {
        // Words written straight into a colour row may lack the opaque alpha.
        for (int y = 0; y < height; ++y)
            for (int x = y % 3; x < width; x += 3)
                bmp.GetPixelRow(y)[x] &= 0x00FFFFFFu;
    }
    return bmp;
}

// The brush is returned by value and selected into each context that needs it.
CBrush PatternBrush(const Grid& cell) {
    CBitmap bmp = MonoFromGrid(cell);
    CBrush brush;
    brush.CreatePatternBrush(bmp);
    return brush;
}

// Rows all alike, so the pattern depends only on x mod 8: columns 0 to 3 black, 4 to 7 white.
const Grid COLUMNS_PATTERN(8, "####....");

// Equal source and destination extents send ExpectSameAsPerPixel through BitBlt, unequal ones
// through StretchBlt.
struct CBlitArgs {
    int x, y, width, height, xSrc, ySrc, srcWidth, srcHeight;
    DWORD_ROP rop;
};

std::string Describe(const CBlitArgs& a) {
    std::ostringstream out;
    out << "(" << a.x << "," << a.y << " " << a.width << "x" << a.height << ") <- (" << a.xSrc
        << "," << a.ySrc << " " << a.srcWidth << "x" << a.srcHeight << ") rop " << std::hex
        << a.rop;
    return out.str();
}

// Runs the blit once through the drawing context and once per pixel, on equal copies of the
// destination, and expects the same result and the same bytes, row padding included.
void ExpectSameAsPerPixel(const CBitmap& target, const CBitmap& source, const CBlitArgs& a,
                          const std::function<void(CDC&)>& setUp, COLORREF srcBk = CR_WHITE) {
    // Copies give both paths identical destinations and let the const source be selected; the
    // source background colour is set before either transfer because colour-to-1-bit conversion
    // reads it.
    CBitmap fast = target, slow = target, src = source;
    CDC srcDc, fastDc, slowDc;
    srcDc.SelectObject(&src);
    srcDc.SetBkColor(srcBk);
    fastDc.SelectObject(&fast);
    slowDc.SelectObject(&slow);
    setUp(fastDc);
    setUp(slowDc);
    // Equal extents go through BitBlt so its unstretched fast paths are the ones compared with the
    // reference.
    const bool fastResult =
        a.width == a.srcWidth && a.height == a.srcHeight
            ? fastDc.BitBlt(a.x, a.y, a.width, a.height, &srcDc, a.xSrc, a.ySrc, a.rop)
            : fastDc.StretchBlt(a.x, a.y, a.width, a.height, &srcDc, a.xSrc, a.ySrc, a.srcWidth,
                                a.srcHeight, a.rop);
    const bool slowResult = StretchBltPerPixel(slowDc, a.x, a.y, a.width, a.height, &srcDc, a.xSrc,
                                               a.ySrc, a.srcWidth, a.srcHeight, a.rop);
    EXPECT_EQ(fastResult, slowResult) << Describe(a);
    EXPECT_EQ(Bytes(fast), Bytes(slow)) << Describe(a);
}

// Leaves both contexts in their initial state.
void NoSetUp(CDC&) {}

} // namespace

// Pattern, source and destination take all eight combinations in eight pixels (pattern
// "####....", source "##..##..", destination "#.#.#.#."), so each row below is the raster
// operation's whole truth table. Every surface pairing must agree on black and white.
TEST(DcBlit, RasterOperationsOnEverySurfacePairing) {
    struct Case {
        DWORD_ROP rop;
        const char* expected;
    };
    const Case cases[] = {
        {SRCCOPY, "##..##.."},   {SRCAND, "###.###."},     {MERGEPAINT, "..#...#."},
        {DSTINVERT, ".#.#.#.#"}, {NOTSRCCOPY, "..##..##"}, {SRCINVERT, "#..##..#"},
        {SRCPAINT, "#...#..."},  {PATCOPY, "####...."},    {PATINVERT, "#.#..#.#"},
        {MERGECOPY, "######.."}, {SRCERASE, "##.###.#"},   {NOTSRCERASE, ".###.###"},
    };
    // One brush serves all 48 transfers; selecting it into each context gives PATCOPY, PATINVERT
    // and MERGECOPY their pattern.
    const CBrush pattern = PatternBrush(COLUMNS_PATTERN);
    for (bool srcMono : {true, false}) {
        for (bool dstMono : {true, false}) {
            for (const Case& c : cases) {
                const Grid source = {"##..##.."}, target = {"#.#.#.#."};
                CBitmap src = srcMono ? MonoFromGrid(source) : ColorFromGrid(source);
                CBitmap dst = dstMono ? MonoFromGrid(target) : ColorFromGrid(target);
                CDC srcDc, dc;
                srcDc.SelectObject(&src);
                dc.SelectObject(&dst);
                dc.SelectObject(pattern);
                EXPECT_TRUE(dc.BitBlt(0, 0, 8, 1, &srcDc, 0, 0, c.rop));
                // Worked row for SRCAND: a pixel stays white only where source and destination are
                // both white, columns 3 and 7, giving "###.###.".
                EXPECT_EQ(GridFrom(dst)[0], c.expected)
                    << std::hex << c.rop << (srcMono ? " mono" : " colour") << " onto "
                    << (dstMono ? "mono" : "colour");
            }
        }
    }
}

TEST(DcBlit, PatternIsAnchoredAtTheDestinationSurfaceOrigin) {
    const CBrush pattern = PatternBrush(COLUMNS_PATTERN);
    for (bool dstMono : {true, false}) {
        CBitmap src = WhiteMono(20, 2);
        CBitmap dst = dstMono ? WhiteMono(20, 2) : WhiteColor(20, 2);
        CDC srcDc, dc;
        srcDc.SelectObject(&src);
        dc.SelectObject(&dst);
        dc.SelectObject(pattern);
        // The span covers x = 3 to 17 of row 1. Phase follows destination x, not the span start or
        // source offset 5: x = 3 takes cell column 3 (black), 4 to 7 white, 8 to 11 black, 12 to
        // 15 white, 16 and 17 black; x = 18, 19 and row 0 stay white.
        dc.BitBlt(3, 1, 15, 1, &srcDc, 5, 0, PATCOPY);
        EXPECT_EQ(GridFrom(dst)[1], "...#....####....##..");
    }
}

// Every width across byte and 16-bit boundaries at every pair of bit offsets, for the
// operations the editor uses on frames. The destination starts as random bytes, so every bit
// outside the span — row padding included — must come back unchanged. The source ends where
// the span does, so a read past its last row shows under the address sanitiser; the widest
// spans go through the word loop.
TEST(DcBlit, MonoSpansAtEveryWidthAndOffset) {
    struct Op {
        DWORD_ROP rop;
        // Gives the expected new bit from source bit s and old destination bit d, on raw bit
        // values.
        bool (*apply)(bool s, bool d);
    };
    const Op ops[] = {
        {SRCCOPY, [](bool s, bool) { return s; }},
        {SRCAND, [](bool s, bool d) { return s && d; }},
        {MERGEPAINT, [](bool s, bool d) { return !s || d; }},
        {NOTSRCCOPY, [](bool s, bool) { return !s; }},
    };
    std::mt19937 rng(20240611);
    for (int width : {1, 7, 8, 9, 15, 16, 17, 33, 127, 130}) {
        // Offsets 0 to 8 on each side meet every pairing of source and destination bit phase,
        // including equal phases and a whole-byte shift at 8.
        for (int xSrc = 0; xSrc <= 8; ++xSrc) {
            for (int x = 0; x <= 8; ++x) {
                // Slack 0 makes the span end on the destination's last pixel; 5 leaves pixels
                // after it that must survive.
                for (int slack : {0, 5}) {
                    for (const Op& op : ops) {
                        const CBitmap src = RandomBitmap(rng, xSrc + width, 2, true);
                        // The destination is x + width + slack by 3 pixels and the transfer lands
                        // on its rows 1 and 2.
                        const CBitmap before = RandomBitmap(rng, x + width + slack, 3, true);
                        CBitmap dst = before;
                        CBitmap srcCopy = src;
                        CDC srcDc, dc;
                        srcDc.SelectObject(&srcCopy);
                        dc.SelectObject(&dst);
                        ASSERT_TRUE(dc.BitBlt(x, 1, width, 2, &srcDc, xSrc, 0, op.rop));
                        for (int y = 0; y < 3; ++y) {
                            // q runs over whole bytes of each row, so padding bits after the last
                            // pixel are checked against before too.
                            for (int q = 0; q < dst.GetStride() * 8; ++q) {
                                bool expected = Bit(before, q, y);
                                // Inside the span, destination row y reads source row y - 1 and
                                // column xSrc + q - x; with x = 3 and xSrc = 5, bit 3 reads source
                                // bit 5.
                                if (y >= 1 && q >= x && q < x + width)
                                    expected = op.apply(Bit(src, xSrc + q - x, y - 1), expected);
                                ASSERT_EQ(Bit(dst, q, y), expected)
                                    << "width " << width << " from " << xSrc << " to " << x
                                    << " rop " << std::hex << op.rop << " bit " << std::dec << q
                                    << " row " << y;
                            }
                        }
                    }
                }
            }
        }
    }
}

// A 4 × 3 source placed partly outside each edge of a 5 × 4 destination, or read partly from
// outside its own surface. Red marks destination pixels the blit must leave alone.
TEST(DcBlit, ClipsAtEveryEdgeOfBothSurfaces) {
    const Grid source = {"#..#", ".##.", "#.#."};
    struct Case {
        const char* what;
        int x, y, xSrc, ySrc;
        bool result;
        Grid expected;
    };
    // Past the left puts x = -2, so destination columns 0 and 1 take source columns 2 and 3 (".#"
    // on the first row) and the rest stays red. Source left reads column -1 for destination column
    // 0, which stays red, while columns 1 to 3 take source columns 0 to 2. The false cases overlap
    // nothing.
    const Case cases[] = {
        {"inside", 1, 1, 0, 0, true, {"rrrrr", "r#..#", "r.##.", "r#.#."}},
        {"past the left", -2, 1, 0, 0, true, {"rrrrr", ".#rrr", "#.rrr", "#.rrr"}},
        {"past the right", 3, 1, 0, 0, true, {"rrrrr", "rrr#.", "rrr.#", "rrr#."}},
        {"past the top", 1, -2, 0, 0, true, {"r#.#.", "rrrrr", "rrrrr", "rrrrr"}},
        {"past the bottom", 1, 2, 0, 0, true, {"rrrrr", "rrrrr", "r#..#", "r.##."}},
        {"source left", 0, 0, -1, 0, true, {"r#..r", "r.##r", "r#.#r", "rrrrr"}},
        {"source right and bottom", 0, 0, 2, 1, true, {"#.rrr", "#.rrr", "rrrrr", "rrrrr"}},
        {"source top", 0, 0, 0, -2, true, {"rrrrr", "rrrrr", "#..#r", "rrrrr"}},
        {"wholly right", 5, 0, 0, 0, false, {"rrrrr", "rrrrr", "rrrrr", "rrrrr"}},
        {"wholly above", 0, -3, 0, 0, false, {"rrrrr", "rrrrr", "rrrrr", "rrrrr"}},
        {"source wholly outside", 0, 0, 4, 0, false, {"rrrrr", "rrrrr", "rrrrr", "rrrrr"}},
    };
    for (const Case& c : cases) {
        for (bool srcMono : {true, false}) {
            CBitmap src = srcMono ? MonoFromGrid(source) : ColorFromGrid(source);
            CBitmap dst = ColorFromGrid({"rrrrr", "rrrrr", "rrrrr", "rrrrr"}, {{RED, 'r'}});
            CDC srcDc, dc;
            srcDc.SelectObject(&src);
            dc.SelectObject(&dst);
            EXPECT_EQ(dc.BitBlt(c.x, c.y, 4, 3, &srcDc, c.xSrc, c.ySrc, SRCCOPY), c.result)
                << c.what;
            EXPECT_EQ(GridFrom(dst, {{RED, 'r'}}), c.expected) << c.what;

            // The same on a white 1-bit destination, where untouched pixels stay white.
            CBitmap mono = WhiteMono(5, 4);
            dc.SelectObject(&mono);
            dc.BitBlt(c.x, c.y, 4, 3, &srcDc, c.xSrc, c.ySrc, SRCCOPY);
            Grid expected = c.expected;
            for (auto& row : expected)
                for (auto& ch : row)
                    ch = ch == 'r' ? '.' : ch;
            EXPECT_EQ(GridFrom(mono), expected) << c.what << " onto 1-bit";
        }
    }
}

// The onion layer: previous frames in one tint copied, next frames in another ANDed in, then
// the active frame ANDed over the lot through the work surface.
TEST(DcBlit, MonoOntoColourTakesTheDestinationsTextAndBackgroundColours) {
    CBitmap prev = MonoFromGrid({"##....##.##...#"});
    CBitmap next = MonoFromGrid({".##...#..##..#."});
    CBitmap active = MonoFromGrid({"....#.........#"});
    CBitmap onion = WhiteColor(15, 1), work = WhiteColor(15, 1);
    CDC prevDc, nextDc, activeDc, onionDc, workDc;
    prevDc.SelectObject(&prev);
    nextDc.SelectObject(&next);
    activeDc.SelectObject(&active);
    onionDc.SelectObject(&onion);
    workDc.SelectObject(&work);

    onionDc.SetTextColor(PREV_TINT);
    // SRCCOPY from 1-bit onto colour paints black source bits in the destination's text colour and
    // white ones in its background colour, white by default, so onion turns PREV_TINT wherever
    // prev is black.
    onionDc.BitBlt(0, 0, 15, 1, &prevDc, 0, 0, SRCCOPY);
    onionDc.SetTextColor(NEXT_TINT);
    // Where next is white the pixel is kept; where black, NEXT_TINT is ANDed in: column 1, black
    // in both, becomes BOTH_TINTS, and column 2, black only in next, becomes NEXT_TINT.
    onionDc.BitBlt(0, 0, 15, 1, &nextDc, 0, 0, SRCAND);
    const std::map<COLORREF, char> legend = {{PREV_TINT, 'p'}, {NEXT_TINT, 'n'}, {BOTH_TINTS, 'b'}};
    EXPECT_EQ(GridFrom(onion, legend)[0], "pbn...bp.bb..np");
    EXPECT_EQ(PREV_TINT & NEXT_TINT, BOTH_TINTS);

    workDc.SetTextColor(CR_BLACK);
    workDc.BitBlt(0, 0, 15, 1, &activeDc, 0, 0, SRCCOPY);
    // work is black only at columns 4 and 14, so ANDing it in blackens just those; column 14 loses
    // its p.
    onionDc.BitBlt(0, 0, 15, 1, &workDc, 0, 0, SRCAND);
    EXPECT_EQ(GridFrom(onion, legend)[0], "pbn.#.bp.bb..n#");

    // The background colour paints the 1 bits.
    CBitmap tinted = WhiteColor(4, 1);
    CDC tintedDc;
    tintedDc.SelectObject(&tinted);
    tintedDc.SetTextColor(RED);
    tintedDc.SetBkColor(PREV_TINT);
    tintedDc.BitBlt(0, 0, 4, 1, &nextDc, 0, 0, SRCCOPY);
    // next begins ".##.": its white ends take PREV_TINT from the background colour and its black
    // middle takes RED from the text colour.
    EXPECT_EQ(GridFrom(tinted, {{RED, 'r'}, {PREV_TINT, 'p'}})[0], "prrp");
}

TEST(DcBlit, ColourOntoMonoKeepsOnlyTheSourceBackgroundColourWhite) {
    const std::map<COLORREF, char> legend = {{PREV_TINT, 'p'}, {RED, 'r'}};
    CBitmap src = ColorFromGrid({".#pr.p"}, legend);
    struct Case {
        COLORREF srcBk;
        const char* expected;
    };
    // Each source pixel matching the source context's background colour becomes white, any other
    // black. With PREV_TINT the two p pixels turn white and even the white pixels turn black,
    // giving "##.##.".
    for (Case c : {Case{CR_WHITE, ".###.#"}, {PREV_TINT, "##.##."}, {CR_BLACK, "#.####"}}) {
        CBitmap dst = WhiteMono(6, 1);
        CDC srcDc, dc;
        srcDc.SelectObject(&src);
        srcDc.SetBkColor(c.srcBk);
        dc.SelectObject(&dst);
        dc.SetBkColor(CR_BLACK); // the destination's colours play no part
        dc.SetTextColor(CR_WHITE);
        dc.BitBlt(0, 0, 6, 1, &srcDc, 0, 0, SRCCOPY);
        EXPECT_EQ(GridFrom(dst)[0], c.expected);
    }
}

// Mirrors as the frame effects make them, and which pairs of extents do not mirror.
TEST(DcStretch, NegativeExtentsRunBackwardsAndDifferingSignsMirror) {
    const Grid frame = {"##...#...#.......", "#................", "......#.........#"};
    const int w = 17, h = 3;
    struct Case {
        const char* what;
        int x, y, width, height, xSrc, ySrc, srcWidth, srcHeight;
        bool mirrorX, mirrorY;
    };
    // An axis mirrors when its two extents differ in sign; with both negative both run backwards
    // and the copy comes out upright. A negative extent counts down from its coordinate, so w - 1
    // with -w covers columns 16 down to 0.
    const Case cases[] = {
        {"source from the last column", 0, 0, w, h, w - 1, 0, -w, h, true, false},
        {"source from the last row", 0, 0, w, h, 0, h - 1, w, -h, false, true},
        {"destination from the last column", w - 1, 0, -w, h, 0, 0, w, h, true, false},
        {"both ways", 0, 0, w, h, w - 1, h - 1, -w, -h, true, true},
        {"both extents negative", w - 1, h - 1, -w, -h, w - 1, h - 1, -w, -h, false, false},
    };
    for (const Case& c : cases) {
        for (bool mono : {true, false}) {
            CBitmap src = mono ? MonoFromGrid(frame) : ColorFromGrid(frame);
            CBitmap dst = mono ? WhiteMono(w, h) : WhiteColor(w, h);
            CDC srcDc, dc;
            srcDc.SelectObject(&src);
            dc.SelectObject(&dst);
            EXPECT_TRUE(dc.StretchBlt(c.x, c.y, c.width, c.height, &srcDc, c.xSrc, c.ySrc,
                                      c.srcWidth, c.srcHeight, SRCCOPY));
            const Grid got = GridFrom(dst);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(got[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)],
                              frame[static_cast<std::size_t>(c.mirrorY ? h - 1 - y : y)]
                                   [static_cast<std::size_t>(c.mirrorX ? w - 1 - x : x)])
                        << c.what << (mono ? " 1-bit" : " colour") << " at " << x << "," << y;
        }
    }
}

TEST(DcStretch, ASurfaceOntoItselfIsReadAsItWas) {
    CBitmap row = MonoFromGrid({"##.#.....#"});
    CDC dc;
    dc.SelectObject(&row);
    // Destination column x reads column 9 - x as the row was before the transfer, so the result is
    // the original reversed.
    dc.StretchBlt(0, 0, 10, 1, &dc, 9, 0, -10, 1, SRCCOPY);
    EXPECT_EQ(GridFrom(row)[0], "#.....#.##");

    // Shifted right over itself, past the first 64 bits.
    CBitmap wide = WhiteMono(100, 1);
    dc.SelectObject(&wide);
    dc.SetPixel(0, 0, CR_BLACK);
    // If reads saw earlier writes the black pixel would recur every 9 pixels (0, 9, 18, ...);
    // reading the original gives black only at 0 and 9.
    dc.BitBlt(9, 0, 91, 1, &dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GridFrom(wide)[0], "#........#" + std::string(90, '.'));

    // Shifted down over itself: each row comes from the original row above.
    for (bool mono : {true, false}) {
        const Grid picture = {"##..", "....", "....", "...."};
        CBitmap tall = mono ? MonoFromGrid(picture) : ColorFromGrid(picture);
        dc.SelectObject(&tall);
        // A top-down copy in place would smear row 0 into every row; the expectation has it only
        // in rows 0 and 1.
        dc.BitBlt(0, 1, 4, 3, &dc, 0, 0, SRCCOPY);
        EXPECT_EQ(GridFrom(tall), (Grid{"##..", "##..", "....", "...."}));
    }
}

TEST(DcStretch, EnlargingRepeatsPixelsInBlocks) {
    const std::map<COLORREF, char> legend = {{RED, 'r'}};
    const Grid source = {"#.", ".r"};
    struct Case {
        int width, height;
        Grid expected;
    };
    // Doubling turns each source pixel into a 2 × 2 block and tripling into a 3 × 3 one.
    const Case cases[] = {
        {4, 4, {"##..", "##..", "..rr", "..rr"}},
        {6, 6, {"###...", "###...", "###...", "...rrr", "...rrr", "...rrr"}},
        {3, 2, {"##.", "..r"}}, // 2 → 3 repeats the first column only
    };
    for (const Case& c : cases) {
        for (bool mono : {true, false}) {
            Grid src = source;
            if (mono)
                src[1] = ".#";
            CBitmap srcBmp = mono ? MonoFromGrid(src) : ColorFromGrid(src, legend);
            CBitmap dst = WhiteColor(c.width, c.height);
            CDC srcDc, dc;
            srcDc.SelectObject(&srcBmp);
            dc.SelectObject(&dst);
            if (mono)
                dc.SetTextColor(RED); // 0 bits of the 1-bit source take the text colour
            EXPECT_TRUE(dc.StretchBlt(0, 0, c.width, c.height, &srcDc, 0, 0, 2, 2, SRCCOPY));
            // On the 1-bit run both black source pixels paint RED, so every non-white mark becomes
            // r.
            Grid expected = c.expected;
            if (mono)
                for (auto& row : expected)
                    for (auto& ch : row)
                        ch = ch != '.' ? 'r' : '.';
            EXPECT_EQ(GridFrom(dst, legend), expected) << c.width << (mono ? " 1-bit" : "");
        }
    }
}

// 6 × 2 shrunk to 3 × 1: each destination pixel combines a 2 × 2 block. Block 0 holds black
// first and white after, block 1 white first and one black, block 2 only black.
TEST(DcStretch, ShrinkingCombinesByTheStretchMode) {
    const Grid source = {"#..###", "#...##"};
    struct Case {
        int mode;
        bool mirrored;
        const char* expected;
    };
    // BLACKONWHITE keeps black if any pixel of the block is black ("###"); WHITEONBLACK keeps
    // white if any is white, which only block 2 lacks ("..#"); COLORONCOLOR takes the block's
    // first pixel ("#.#"). Mirrored with xSrc 5 and extent -6, destination 0 reads columns 5 and
    // 4, 1 reads 3 and 2, 2 reads 1 and 0, so WHITEONBLACK gives "#.." and COLORONCOLOR, taking
    // columns 5, 3 and 1 of the first row, "##.".
    const Case cases[] = {
        {0, false, "###"}, // a fresh context keeps black
        {BLACKONWHITE, false, "###"},
        {WHITEONBLACK, false, "..#"},
        {COLORONCOLOR, false, "#.#"},
        {BLACKONWHITE, true, "###"},
        {WHITEONBLACK, true, "#.."},
        {COLORONCOLOR, true, "##."}, // the first pixel along a backwards extent is its right one
    };
    for (const Case& c : cases) {
        for (bool srcMono : {true, false}) {
            for (bool dstMono : {true, false}) {
                CBitmap src = srcMono ? MonoFromGrid(source) : ColorFromGrid(source);
                CBitmap dst = dstMono ? WhiteMono(3, 1) : WhiteColor(3, 1);
                CDC srcDc, dc;
                srcDc.SelectObject(&src);
                dc.SelectObject(&dst);
                if (c.mode)
                    dc.SetStretchBltMode(c.mode);
                EXPECT_TRUE(dc.StretchBlt(0, 0, 3, 1, &srcDc, c.mirrored ? 5 : 0, 0,
                                          c.mirrored ? -6 : 6, 2, SRCCOPY));
                EXPECT_EQ(GridFrom(dst)[0], c.expected)
                    << "mode " << c.mode << (c.mirrored ? " mirrored" : "")
                    << (srcMono ? " 1-bit" : " colour") << (dstMono ? " onto 1-bit" : "");
            }
        }
    }
}

TEST(DcStretch, ExtremeExtentsStayWithinTheSurfaces) {
    const CBitmap src = MonoFromGrid({"#.", ".."});
    struct Case {
        int x, y, width, height, xSrc, ySrc, srcWidth, srcHeight;
        Grid expected;
    };
    // One source pixel over INT_MAX extents fills every visible pixel. INT_MIN extents from (2, 1)
    // run left and up, and each source pixel spans about 2^30 destination pixels, so the visible
    // corner reads source (0, 0). INT_MIN source extents send all but destination (0, 0) to far
    // negative source columns, leaving them white. At x = -1000000000, column 0 lies 1000000000
    // into an extent of 2147483647, under half, so reads source column 0.
    const Case cases[] = {
        {0, 0, INT_MAX, INT_MAX, 0, 0, 1, 1, {"###", "###"}},
        {2, 1, INT_MIN, INT_MIN, 0, 0, 2, 2, {"###", "###"}},
        {0, 0, 3, 2, 0, 0, INT_MIN, INT_MIN, {"#..", "..."}},
        {-1000000000, 0, INT_MAX, 2, 0, 0, 2, 2, {"###", "..."}},
    };
    for (const Case& c : cases) {
        const CBlitArgs args{c.x,    c.y,        c.width,     c.height, c.xSrc,
                             c.ySrc, c.srcWidth, c.srcHeight, SRCCOPY};
        CBitmap dst = WhiteMono(3, 2);
        CBitmap srcCopy = src;
        CDC srcDc, dc;
        srcDc.SelectObject(&srcCopy);
        dc.SelectObject(&dst);
        dc.StretchBlt(c.x, c.y, c.width, c.height, &srcDc, c.xSrc, c.ySrc, c.srcWidth, c.srcHeight,
                      SRCCOPY);
        EXPECT_EQ(GridFrom(dst), c.expected) << Describe(args);
        // The same arguments are also checked byte for byte against the reference on a white
        // colour destination.
        ExpectSameAsPerPixel(WhiteColor(3, 2), src, args, NoSetUp);
    }
}

TEST(DcBlit, NothingToTransferReturnsFalseAndChangesNothing) {
    CBitmap src = MonoFromGrid({"##", "##"});
    CBitmap dst = WhiteMono(2, 2);
    CDC srcDc, dc, empty;
    srcDc.SelectObject(&src);
    dc.SelectObject(&dst);
    // Each call lacks something: a source context, a source surface, a destination surface, a
    // width, a source height. All return false and the grid stays white.
    EXPECT_FALSE(dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(dc.BitBlt(0, 0, 2, 2, &empty, 0, 0, SRCCOPY));
    EXPECT_FALSE(empty.BitBlt(0, 0, 2, 2, &srcDc, 0, 0, SRCCOPY));
    EXPECT_FALSE(dc.BitBlt(0, 0, 0, 2, &srcDc, 0, 0, SRCCOPY));
    EXPECT_FALSE(dc.StretchBlt(0, 0, 2, 2, &srcDc, 0, 0, 2, 0, SRCCOPY));
    EXPECT_EQ(GridFrom(dst), (Grid{"..", ".."}));
}

// The fast paths against the per-pixel path, over random surfaces, offsets, extents partly
// outside either surface, text and background colours and pattern brushes.
TEST(DcBlitFastPaths, MatchThePerPixelPath) {
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const CBrush pattern = PatternBrush({"#.#.#.#.", ".#.#.#.#", "##..##..", "........", "########",
                                         "#.......", ".......#", "..####.."});
    const COLORREF colours[] = {CR_WHITE, CR_BLACK, PREV_TINT, NEXT_TINT, RED};
    // Both contexts of a comparison get the same random state from one seed.
    auto randomState = [&](unsigned seed) {
        // Reseeds its own generator on each call, so the fast and reference contexts get the same
        // colours, brush and mode.
        return [&, seed](CDC& dc) {
            std::mt19937 local(seed);
            dc.SetTextColor(colours[local() % 5]);
            dc.SetBkColor(colours[local() % 5]);
            dc.SelectObject(local() % 2 ? pattern : CBrush::Solid(colours[local() % 5]));
            // One of three consecutive mode values starting at BLACKONWHITE; the first loop never
            // stretches, so only the second uses it.
            dc.SetStretchBltMode(BLACKONWHITE + static_cast<int>(local() % 3));
        };
    };

    const DWORD_ROP monoRops[] = {SRCCOPY,   SRCAND,  MERGEPAINT, NOTSRCCOPY, SRCPAINT,
                                  SRCINVERT, PATCOPY, PATINVERT,  DSTINVERT,  0x00B8074A};
    for (int width : {1, 7, 8, 9, 15, 16, 17, 33, 64, 65, 130}) {
        // Past 8 the source also starts in a later byte than the destination.
        for (int xSrc = 0; xSrc <= 16; ++xSrc) {
            for (int x = 0; x <= 8; ++x) {
                const DWORD_ROP rop = monoRops[rng() % std::size(monoRops)];
                // Surfaces sized so the span sometimes ends inside and sometimes runs past.
                const CBitmap src = RandomBitmap(rng, xSrc + width + pick(-2, 9), 3, true);
                const CBitmap dst = RandomBitmap(rng, x + width + pick(-2, 9), 4, true);
                // Destination row -1 to 2 and source row -1 to 1 clip the 3-row span at the top or
                // bottom of either surface in some cases.
                const CBlitArgs a{x, pick(-1, 2), width, 3, xSrc, pick(-1, 1), width, 3, rop};
                ExpectSameAsPerPixel(dst, src, a, randomState(rng()));
                // 1-bit onto colour.
                const CBitmap colourDst = RandomBitmap(rng, x + width + pick(-2, 9), 4, false);
                const CBlitArgs c{x,     pick(-1, 2), width,
                                  3,     xSrc,        pick(-1, 1),
                                  width, 3,           rng() % 2 ? SRCCOPY : SRCAND};
                ExpectSameAsPerPixel(colourDst, src, c, randomState(rng()));
                // Stops at the first failing case so one fault is not reported across thousands of
                // combinations.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }

    // Colour onto colour, and stretches (including mirrors) for every surface pairing.
    const DWORD_ROP rops[] = {SRCCOPY, SRCCOPY, SRCAND, MERGEPAINT, PATINVERT};
    // SRCCOPY is listed twice in rops, so it is drawn twice as often as each other operation.
    for (int round = 0; round < 600; ++round) {
        const bool srcMono = rng() % 2, dstMono = rng() % 2;
        const CBitmap src = RandomBitmap(rng, pick(1, 40), pick(1, 6), srcMono);
        const CBitmap dst = RandomBitmap(rng, pick(1, 90), pick(1, 12), dstMono);
        const int srcWidth = pick(1, 20) * (rng() % 4 ? 1 : -1);
        const int srcHeight = pick(1, 4) * (rng() % 4 ? 1 : -1);
        const int zoomX = pick(1, 4), zoomY = pick(1, 4);
        const bool plain = rng() % 3 == 0;
        // Unless plain, the destination extent is the source one times a zoom of 1 to 4,
        // sign-flipped one time in four and widened by up to 2 (height up to 1), so enlargements,
        // uneven ratios and mirrors all occur; origins reach a little past each edge.
        const CBlitArgs a{pick(-10, dst.GetWidth()),
                          pick(-3, dst.GetHeight()),
                          plain ? srcWidth : srcWidth * zoomX * (rng() % 4 ? 1 : -1) + pick(0, 2),
                          plain ? srcHeight : srcHeight * zoomY + pick(0, 1),
                          pick(-5, src.GetWidth() + 3),
                          pick(-2, src.GetHeight() + 1),
                          srcWidth,
                          srcHeight,
                          rops[rng() % std::size(rops)]};
        // A sign flip can cancel to zero: srcWidth 1, zoom 1, flipped to -1, plus 1 gives width 0,
        // which is skipped.
        if (a.width == 0 || a.height == 0)
            continue;
        // A random source background colour varies which pixels count as white when colour goes
        // onto 1-bit.
        ExpectSameAsPerPixel(dst, src, a, randomState(rng()), colours[rng() % 5]);
        if (::testing::Test::HasFailure())
            return;
    }
}

// Shrinks between 1-bit surfaces in the merging modes against the per-pixel path: factors
// that do and do not divide, one axis growing, footprints across byte boundaries and clipped
// at every edge.
TEST(DcBlitFastPaths, MonoShrinksMatchThePerPixelPath) {
    std::mt19937 rng(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Pixels mostly of the colour that loses, so that both results of a merge occur.
    auto biased = [&](int width, int height, bool bMostlyWhite) {
        CBitmap bmp;
        bmp.CreateBitmap(width, height, 1, 1, nullptr);
        // Only ORs bits in; a bit is set (white) with probability 19 in 20 when bMostlyWhite, 1 in
        // 20 otherwise.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((pick(0, 19) != 0) == bMostlyWhite)
                    bmp.GetRow(y)[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
        return bmp;
    };
    for (int round = 0; round < 800; ++round) {
        // Odd rounds use BLACKONWHITE with a mostly white source, even rounds WHITEONBLACK with a
        // mostly black one.
        const int mode = round % 2 ? BLACKONWHITE : WHITEONBLACK;
        const CBitmap src = biased(pick(1, 140), pick(1, 30), mode == BLACKONWHITE);
        const CBitmap dst = RandomBitmap(rng, pick(1, 40), pick(1, 12), true);
        // Source extents up to 150 by 30 against destination extents up to 40 by 12 make most
        // transfers shrinks, some growing on one axis.
        const CBlitArgs a{pick(-3, dst.GetWidth()),
                          pick(-2, dst.GetHeight()),
                          pick(1, 40),
                          pick(1, 12),
                          pick(-4, src.GetWidth()),
                          pick(-3, src.GetHeight()),
                          pick(1, 150),
                          pick(1, 30),
                          SRCCOPY};
        ExpectSameAsPerPixel(dst, src, a, [mode](CDC& dc) { dc.SetStretchBltMode(mode); });
        if (::testing::Test::HasFailure())
            return;
    }
}
