// Block transfers: CDC::BitBlt and CDC::StretchBlt. The per-pixel path states the rules and
// serves every case; fast paths cover what the editor repeats on whole frames — 1-bit copies
// and masks, 1-bit frames onto colour surfaces, colour copies and the zoomed presentation —
// and must match it bit for bit.
//
// Rules the per-pixel path fixes where the drawing context leaves them open:
// - Along each axis, destination index i (counted along its extent) reads the source indices
//   from i·a/b up to, not including, max(i·a/b + 1, (i + 1)·a/b), with a and b the sizes of
//   the source and destination extents. Enlarging by an integer z gives z × z blocks.
// - Those source pixels are clipped to the source surface; with none left the destination
//   pixel stays. Shrinking reduces what is left in the source's own pixels (AND, OR, or the
//   first along the extent for COLORONCOLOR) before any colour conversion.
// - A null brush patterns as white, as in PatBlt.
// - The result is true when at least one destination pixel was transferred.
// - When source and destination share a surface, the source is read as it was before.
#include "BlitReference.h"
#include "DC.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

using std::int64_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;

constexpr uint32_t ALPHA = 0xFF000000u;
constexpr uint32_t RGB_MASK = 0x00FFFFFFu;

// Everything a transfer reads, taken from the two contexts once.
struct CBlitJob {
    CBitmap* pDst = nullptr;
    const CBitmap* pSrc = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int xSrc = 0, ySrc = 0, srcWidth = 0, srcHeight = 0;
    unsigned table = 0;
    COLORREF crText = CR_BLACK; // of the destination context
    COLORREF crBk = CR_WHITE;   // of the destination context
    COLORREF crSrcBk = CR_WHITE;
    CBrush brush;
    int nStretchMode = BLACKONWHITE;
};

bool PrepareJob(const CDC& target, int x, int y, int width, int height, const CDC* source, int xSrc,
                int ySrc, int srcWidth, int srcHeight, DWORD_ROP rop, CBitmap& snapshot,
                CBlitJob& job) {
    CBitmap* dst = target.GetSelectedBitmap();
    const CBitmap* src = source ? source->GetSelectedBitmap() : nullptr;
    if (!dst || dst->IsNull() || !src || src->IsNull() || width == 0 || height == 0 ||
        srcWidth == 0 || srcHeight == 0)
        return false;
    if (src == dst) {
        // Overlapping areas of one surface would otherwise read pixels already written.
        snapshot = *src;
        src = &snapshot;
    }
    job.pDst = dst;
    job.pSrc = src;
    job.x = x;
    job.y = y;
    job.width = width;
    job.height = height;
    job.xSrc = xSrc;
    job.ySrc = ySrc;
    job.srcWidth = srcWidth;
    job.srcHeight = srcHeight;
    job.table = RopTable(rop);
    job.crText = target.GetTextColor();
    job.crBk = target.GetBkColor();
    job.crSrcBk = source->GetBkColor();
    job.brush =
        target.GetCurrentBrush().IsNull() ? CBrush::Solid(CR_WHITE) : target.GetCurrentBrush();
    job.nStretchMode = target.GetStretchBltMode();
    return true;
}

int64_t Magnitude(int extent) {
    return extent < 0 ? -static_cast<int64_t>(extent) : extent;
}

// ---------------------------------------------------------------------------------------
// The per-pixel path.

// Positions [lo, hi) that an extent covers on a surface of the given size.
bool ClipExtent(int64_t origin, int64_t extent, int size, int& lo, int& hi) {
    const int64_t a = std::max<int64_t>(extent > 0 ? origin : origin + extent + 1, 0);
    const int64_t b = std::min<int64_t>(extent > 0 ? origin + extent : origin + 1, size);
    if (a >= b)
        return false;
    lo = static_cast<int>(a);
    hi = static_cast<int>(b);
    return true;
}

// The source positions [lo, hi) one destination position reads on one axis, clipped to the
// source surface; `first` is the one met first along the source extent.
struct CFootprint {
    int lo = 0;
    int hi = 0;
    int first = 0;
};

bool FindFootprint(int64_t pos, int64_t origin, int64_t extent, int64_t srcOrigin,
                   int64_t srcExtent, int srcSize, CFootprint& f) {
    const int64_t b = extent < 0 ? -extent : extent;
    const int64_t a = srcExtent < 0 ? -srcExtent : srcExtent;
    const int64_t i = extent > 0 ? pos - origin : origin - pos;
    if (i < 0 || i >= b)
        return false;
    const int64_t j0 = i * a / b;
    const int64_t j1 = std::max(j0 + 1, (i + 1) * a / b);
    int64_t lo = srcExtent > 0 ? srcOrigin + j0 : srcOrigin - j1 + 1;
    int64_t hi = srcExtent > 0 ? srcOrigin + j1 : srcOrigin - j0 + 1;
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, srcSize);
    if (lo >= hi)
        return false;
    f.lo = static_cast<int>(lo);
    f.hi = static_cast<int>(hi);
    f.first = srcExtent > 0 ? f.lo : f.hi - 1;
    return true;
}

// A source pixel in the source's own terms: the bit of a 1-bit surface, RGB of a colour one.
uint32_t ReadSourcePixel(const CBitmap& bmp, int x, int y) {
    if (bmp.IsMonochrome())
        return (bmp.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1u;
    return bmp.GetPixelRow(y)[x] & RGB_MASK;
}

uint32_t ReduceSource(const CBlitJob& job, const CFootprint& fx, const CFootprint& fy) {
    const CBitmap& src = *job.pSrc;
    if (job.nStretchMode == COLORONCOLOR)
        return ReadSourcePixel(src, fx.first, fy.first);
    uint32_t value = ReadSourcePixel(src, fx.lo, fy.lo);
    for (int sy = fy.lo; sy < fy.hi; ++sy) {
        for (int sx = fx.lo; sx < fx.hi; ++sx) {
            const uint32_t p = ReadSourcePixel(src, sx, sy);
            value = job.nStretchMode == WHITEONBLACK ? value | p : value & p;
        }
    }
    return value;
}

// The brush at a destination pixel: a bit on 1-bit surfaces, RGB on colour ones.
uint32_t PatternAt(const CBlitJob& job, int x, int y, bool mono) {
    COLORREF c = job.brush.GetColor();
    if (job.brush.IsPattern()) {
        const uint8_t cell = job.brush.GetPattern()[static_cast<std::size_t>(y & 7)];
        c = (cell >> (7 - (x & 7))) & 1 ? job.crBk : job.crText;
    }
    return mono ? (MonoBitFromColor(c) ? 1u : 0u) : PixelFromColor(c) & RGB_MASK;
}

bool TransferPerPixel(const CBlitJob& job) {
    CBitmap& dst = *job.pDst;
    const CBitmap& src = *job.pSrc;
    int left, right, top, bottom;
    if (!ClipExtent(job.x, job.width, dst.GetWidth(), left, right) ||
        !ClipExtent(job.y, job.height, dst.GetHeight(), top, bottom))
        return false;
    const bool dstMono = dst.IsMonochrome();
    const bool srcMono = src.IsMonochrome();
    const uint32_t text = PixelFromColor(job.crText) & RGB_MASK;
    const uint32_t bk = PixelFromColor(job.crBk) & RGB_MASK;
    const uint32_t srcBk = PixelFromColor(job.crSrcBk) & RGB_MASK;
    bool any = false;
    for (int py = top; py < bottom; ++py) {
        CFootprint fy;
        if (!FindFootprint(py, job.y, job.height, job.ySrc, job.srcHeight, src.GetHeight(), fy))
            continue;
        for (int px = left; px < right; ++px) {
            CFootprint fx;
            if (!FindFootprint(px, job.x, job.width, job.xSrc, job.srcWidth, src.GetWidth(), fx))
                continue;
            const uint32_t s = ReduceSource(job, fx, fy);
            const uint32_t p = PatternAt(job, px, py, dstMono);
            if (dstMono) {
                const uint32_t bit = srcMono ? s : (s == srcBk ? 1u : 0u);
                uint8_t& byte = dst.GetRow(py)[px >> 3];
                const int shift = 7 - (px & 7);
                const uint32_t d = (byte >> shift) & 1u;
                const uint32_t r = ApplyRop3<uint32_t>(job.table, 0u - p, 0u - bit, 0u - d) & 1u;
                byte = static_cast<uint8_t>((byte & ~(1u << shift)) | (r << shift));
            } else {
                const uint32_t colour = srcMono ? (s ? bk : text) : s;
                uint32_t& d = dst.GetPixelRow(py)[px];
                d = ApplyRop3<uint32_t>(job.table, p, colour, d) | ALPHA;
            }
            any = true;
        }
    }
    return any;
}

// ---------------------------------------------------------------------------------------
// Raster operations with loops of their own; any other goes through ApplyRop3.

struct COpCopy {
    template <class W>
    W operator()(W, W s, W) const {
        return s;
    }
};
struct COpAnd {
    template <class W>
    W operator()(W, W s, W d) const {
        return static_cast<W>(s & d);
    }
};
struct COpPaint {
    template <class W>
    W operator()(W, W s, W d) const {
        return static_cast<W>(s | d);
    }
};
struct COpInvert {
    template <class W>
    W operator()(W, W s, W d) const {
        return static_cast<W>(s ^ d);
    }
};
struct COpNotCopy {
    template <class W>
    W operator()(W, W s, W) const {
        return static_cast<W>(~s);
    }
};
struct COpMergePaint {
    template <class W>
    W operator()(W, W s, W d) const {
        return static_cast<W>(~s | d);
    }
};
struct COpDstInvert {
    template <class W>
    W operator()(W, W, W d) const {
        return static_cast<W>(~d);
    }
};
struct COpAny {
    unsigned table;
    template <class W>
    W operator()(W p, W s, W d) const {
        return ApplyRop3<W>(table, p, s, d);
    }
};

template <class F>
void DispatchRop(unsigned table, F&& f) {
    switch (table) {
    case RopTable(SRCCOPY):
        f(COpCopy{});
        break;
    case RopTable(SRCAND):
        f(COpAnd{});
        break;
    case RopTable(SRCPAINT):
        f(COpPaint{});
        break;
    case RopTable(SRCINVERT):
        f(COpInvert{});
        break;
    case RopTable(NOTSRCCOPY):
        f(COpNotCopy{});
        break;
    case RopTable(MERGEPAINT):
        f(COpMergePaint{});
        break;
    case RopTable(DSTINVERT):
        f(COpDstInvert{});
        break;
    default:
        f(COpAny{table});
        break;
    }
}

// ---------------------------------------------------------------------------------------
// 1-bit rows. Pixel x is bit 7 − x mod 8 of byte x / 8. A span is worked on as 64-bit words
// of eight byte lanes: bitwise operations do not care about byte order, and the shifts that
// line a source up with its destination are masked per byte, so no bytes need swapping and
// the compiler can widen the middle loop to vector registers. Masks are built as words, not
// through byte arrays: loading a word from bytes just stored one by one stalls the processor.

// A word with byte lane j (in memory order) set to v.
constexpr uint64_t Lane(int j, uint8_t v) {
    const int shift = std::endian::native == std::endian::little ? 8 * j : 56 - 8 * j;
    return static_cast<uint64_t>(v) << shift;
}

// A word with lanes from .. 7 set (from in 0 .. 7).
constexpr uint64_t LanesFrom(int from) {
    return std::endian::native == std::endian::little ? ~0ull << (8 * from) : ~0ull >> (8 * from);
}

// What every row of one 1-bit transfer shares. Destination byte k of the span takes source
// bytes base + k and base + k + 1 shifted left by `shift` (only base + k when shift is 0).
struct CMonoSpan {
    int count = 0; // destination bytes touched
    uint64_t headMask = 0, finalMask = 0, restMask = 0;
    uint8_t head = 0, tail = 0;
    int shift = 0;
    int base = 0; // −1 when the span starts less than a byte into the source row
    int srcSize = 0;
    uint64_t keepHigh = 0, keepLow = 0;
    bool edgesInRow = false; // the edge words may be read whole
};

CMonoSpan PlanMonoSpan(int srcBit, int srcSize, int dstBit, int width) {
    CMonoSpan g;
    const int lead = dstBit & 7;
    g.count = ((lead + width - 1) >> 3) + 1;
    g.head = static_cast<uint8_t>(0xFFu >> lead);
    g.tail = static_cast<uint8_t>(0xFF00u >> (((lead + width - 1) & 7) + 1));
    const int from = srcBit - lead;
    g.shift = from & 7;
    g.base = (from - g.shift) / 8;
    g.srcSize = srcSize;
    g.keepHigh = 0x0101010101010101ull * ((0xFFu << g.shift) & 0xFFu);
    g.keepLow = 0x0101010101010101ull * (0xFFu >> (8 - g.shift));
    // Aligned spans read only bytes they cover; shifted ones read one byte further on.
    g.edgesInRow = g.base >= 0 && g.base + g.count + (g.shift ? 1 : 0) <= srcSize;
    g.headMask = ~Lane(0, static_cast<uint8_t>(~g.head));
    // Where the edges may not be read whole, the middle loop stops at the first k >= count - 8
    // with k ≡ 0 (mod 8); the final word starts at count - 8 and leaves out the bytes before k.
    if (g.count >= 16) {
        const int k = 8 + ((g.count - 9) / 8) * 8;
        g.finalMask = LanesFrom(k - (g.count - 8)) & ~Lane(7, static_cast<uint8_t>(~g.tail));
    }
    // After a loop over all count / 8 whole words, the last word leaves out what it did.
    if (g.count % 8)
        g.restMask = LanesFrom(8 - g.count % 8);
    return g;
}

// The middle of a span in a loop of its own, with nothing else live, so that it stays in
// registers and vectorises; s and d point at the first word's source and destination bytes.
// On x86-64 it also gets an AVX2 build, picked when the program loads: twice the width pays
// off on the shifted loop, which does the most work per byte.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) // clang: no templates
#define WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_LOOP
#endif

template <bool Shifted, class Op>
WIDE_LOOP void RunMonoWords(const uint8_t* __restrict s, uint8_t* __restrict d, int words,
                            int shift, uint64_t keepHigh, uint64_t keepLow, uint64_t pat, Op op) {
    if constexpr (!Shifted && std::is_same_v<Op, COpCopy>) {
        std::memcpy(d, s, static_cast<std::size_t>(words) * 8);
        return;
    }
    for (int w = 0; w < words; ++w) {
        uint64_t sv, dv;
        std::memcpy(&sv, s + 8 * w, 8);
        if constexpr (Shifted) {
            uint64_t lo;
            std::memcpy(&lo, s + 8 * w + 1, 8);
            sv = ((sv << shift) & keepHigh) | ((lo >> (8 - shift)) & keepLow);
        }
        std::memcpy(&dv, d + 8 * w, 8);
        dv = op(pat, sv, dv);
        std::memcpy(d + 8 * w, &dv, 8);
    }
}

// One row: srcRow holds g.srcSize bytes, d is the destination row's byte under the span's
// first pixel. The source never overlaps the destination (a shared surface is snapshotted).
template <bool Shifted, class Op>
void BlitMonoSpan(const CMonoSpan& g, const uint8_t* srcRow, uint8_t* __restrict d, uint8_t pat,
                  Op op) {
    const int count = g.count;
    const int base = g.base;
    const int shift = g.shift;
    auto at = [&](int i) -> unsigned { return i >= 0 && i < g.srcSize ? srcRow[i] : 0u; };
    auto byte = [&](int k) -> uint8_t {
        if constexpr (Shifted)
            return static_cast<uint8_t>((at(base + k) << shift) |
                                        (at(base + k + 1) >> (8 - shift)));
        else
            return srcRow[base + k];
    };
    auto word = [&](int k) -> uint64_t {
        uint64_t hi;
        std::memcpy(&hi, srcRow + (base + k), 8);
        if constexpr (Shifted) {
            uint64_t lo;
            std::memcpy(&lo, srcRow + (base + k + 1), 8);
            return ((hi << shift) & g.keepHigh) | ((lo >> (8 - shift)) & g.keepLow);
        } else {
            return hi;
        }
    };
    auto edgeWord = [&](int k) -> uint64_t {
        if (g.edgesInRow)
            return word(k);
        uint64_t v = 0;
        for (int j = 0; j < 8; ++j)
            v |= Lane(j, byte(k + j));
        return v;
    };
    auto maskedByte = [&](int k, uint8_t mask) {
        const uint8_t r = op(pat, byte(k), d[k]);
        d[k] = static_cast<uint8_t>((d[k] & ~mask) | (r & mask));
    };
    if (count < 16) {
        if (count == 1) {
            maskedByte(0, static_cast<uint8_t>(g.head & g.tail));
            return;
        }
        maskedByte(0, g.head);
        for (int k = 1; k < count - 1; ++k)
            d[k] = op(pat, byte(k), d[k]);
        maskedByte(count - 1, g.tail);
        return;
    }
    const uint64_t pat64 = pat * 0x0101010101010101ull;
    auto maskedWord = [&](int k, uint64_t mask, uint64_t sv) {
        uint64_t dv;
        std::memcpy(&dv, d + k, 8);
        const uint64_t r = op(pat64, sv, dv);
        dv = (dv & ~mask) | (r & mask);
        std::memcpy(d + k, &dv, 8);
    };
    if (g.edgesInRow) {
        // One loop over every whole word, then the edge bytes' outside bits put back: cheaper
        // per row than masking the first word on its way through.
        const uint8_t first = d[0];
        const uint8_t last = d[count - 1];
        RunMonoWords<Shifted>(srcRow + base, d, count / 8, shift, g.keepHigh, g.keepLow, pat64, op);
        if (count % 8)
            maskedWord(count - 8, g.restMask, word(count - 8));
        d[0] = static_cast<uint8_t>((first & ~g.head) | (d[0] & g.head));
        d[count - 1] = static_cast<uint8_t>((last & ~g.tail) | (d[count - 1] & g.tail));
        return;
    }
    maskedWord(0, g.headMask, edgeWord(0));
    // Middle words: every pixel is used, so every byte they read lies inside the source row.
    RunMonoWords<Shifted>(srcRow + (base + 8), d + 8, (count - 9) / 8, shift, g.keepHigh, g.keepLow,
                          pat64, op);
    maskedWord(count - 8, g.finalMask, edgeWord(count - 8));
}

// Applies op to the rows of a 1-bit transfer; srcRow(i) and dstRow(i) give row i's bytes.
template <class Op, class SrcRow, class DstRow, class Pattern>
void BlitMonoRows(int srcBit, int srcSize, int dstBit, int width, int rows, SrcRow srcRow,
                  DstRow dstRow, Pattern pattern, Op op) {
    const CMonoSpan g = PlanMonoSpan(srcBit, srcSize, dstBit, width);
    const int first = dstBit >> 3;
    for (int i = 0; i < rows; ++i) {
        if (g.shift)
            BlitMonoSpan<true>(g, srcRow(i), dstRow(i) + first, pattern(i), op);
        else
            BlitMonoSpan<false>(g, srcRow(i), dstRow(i) + first, pattern(i), op);
    }
}

// The brush's eight pixels at x = 8k on row y of a 1-bit surface.
uint8_t MonoPatternByte(const CBlitJob& job, int y) {
    if (!job.brush.IsPattern())
        return MonoBitFromColor(job.brush.GetColor()) ? 0xFF : 0x00;
    const uint8_t cell = job.brush.GetPattern()[static_cast<std::size_t>(y & 7)];
    const uint8_t bk = MonoBitFromColor(job.crBk) ? 0xFF : 0x00;
    const uint8_t text = MonoBitFromColor(job.crText) ? 0xFF : 0x00;
    return static_cast<uint8_t>((cell & bk) | (~cell & text));
}

// ---------------------------------------------------------------------------------------
// Transfers whose extents match in size and direction: one rectangle, clipped to both
// surfaces.

struct CCopyRect {
    int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
};

bool ClipCopyAxis(int64_t origin, int64_t extent, int64_t srcOrigin, int dstSize, int srcSize,
                  int& d, int& s, int& n) {
    const int64_t len = extent < 0 ? -extent : extent;
    int64_t dd = extent > 0 ? origin : origin - len + 1;
    int64_t ss = extent > 0 ? srcOrigin : srcOrigin - len + 1;
    const int64_t skip = std::max<int64_t>({0, -dd, -ss});
    dd += skip;
    ss += skip;
    const int64_t nn = std::min<int64_t>({len - skip, dstSize - dd, srcSize - ss});
    if (nn <= 0)
        return false;
    d = static_cast<int>(dd);
    s = static_cast<int>(ss);
    n = static_cast<int>(nn);
    return true;
}

bool ClipCopy(const CBlitJob& job, CCopyRect& r) {
    return ClipCopyAxis(job.x, job.width, job.xSrc, job.pDst->GetWidth(), job.pSrc->GetWidth(),
                        r.dx, r.sx, r.w) &&
           ClipCopyAxis(job.y, job.height, job.ySrc, job.pDst->GetHeight(), job.pSrc->GetHeight(),
                        r.dy, r.sy, r.h);
}

template <class Op>
void BlitMonoRect(const CBlitJob& job, const CCopyRect& r, Op op) {
    const CBitmap& src = *job.pSrc;
    CBitmap& dst = *job.pDst;
    const bool usesPattern = (job.table >> 4) != (job.table & 0xF);
    if (r.dx == 0 && r.sx == 0 && r.w == dst.GetWidth() && r.w == src.GetWidth() && r.w % 16 == 0 &&
        !usesPattern) {
        // Whole unpadded rows of two surfaces of one width, as between frames: one long span.
        const int size = src.GetStride() * r.h;
        BlitMonoRows(
            0, size, 0, r.w * r.h, 1, [&](int) { return src.GetRow(r.sy); },
            [&](int) { return dst.GetRow(r.dy); }, [](int) { return uint8_t{0}; }, op);
        return;
    }
    BlitMonoRows(
        r.sx, src.GetStride(), r.dx, r.w, r.h, [&](int i) { return src.GetRow(r.sy + i); },
        [&](int i) { return dst.GetRow(r.dy + i); },
        [&](int i) { return usesPattern ? MonoPatternByte(job, r.dy + i) : uint8_t{0}; }, op);
}

// 1-bit onto colour, SRCCOPY or SRCAND: a table turns each source nibble into four pixels.
template <bool And>
void BlitMonoOntoColor(const CBlitJob& job, const CCopyRect& r) {
    const uint32_t text = PixelFromColor(job.crText);
    const uint32_t bk = PixelFromColor(job.crBk);
    std::array<std::array<uint32_t, 4>, 16> nibble;
    for (unsigned n = 0; n < 16; ++n)
        for (unsigned k = 0; k < 4; ++k)
            nibble[n][k] = (n >> (3 - k)) & 1 ? bk : text;
    auto put4 = [](uint32_t* d, const uint32_t* v) {
        if constexpr (And) {
            for (int k = 0; k < 4; ++k)
                d[k] = (d[k] & v[k]) | ALPHA;
        } else {
            std::memcpy(d, v, 16);
        }
    };
    auto put1 = [](uint32_t& d, uint32_t v) { d = And ? (d & v) | ALPHA : v; };
    for (int row = 0; row < r.h; ++row) {
        const uint8_t* s = job.pSrc->GetRow(r.sy + row);
        uint32_t* d = job.pDst->GetPixelRow(r.dy + row) + r.dx;
        auto bit = [&](int i) { return (s[(r.sx + i) >> 3] >> (7 - ((r.sx + i) & 7))) & 1; };
        int i = 0;
        for (; i < r.w && ((r.sx + i) & 7) != 0; ++i)
            put1(d[i], bit(i) ? bk : text);
        for (; i + 8 <= r.w; i += 8) {
            const uint8_t byte = s[(r.sx + i) >> 3];
            put4(d + i, nibble[byte >> 4].data());
            put4(d + i + 4, nibble[byte & 15].data());
        }
        for (; i < r.w; ++i)
            put1(d[i], bit(i) ? bk : text);
    }
}

template <bool And>
void BlitColorRows(const CBlitJob& job, const CCopyRect& r) {
    for (int row = 0; row < r.h; ++row) {
        const uint32_t* s = job.pSrc->GetPixelRow(r.sy + row) + r.sx;
        uint32_t* d = job.pDst->GetPixelRow(r.dy + row) + r.dx;
        for (int i = 0; i < r.w; ++i)
            d[i] = (And ? d[i] & s[i] : s[i]) | ALPHA;
    }
}

// ---------------------------------------------------------------------------------------
// SRCCOPY stretches that never shrink (zoomed presentation, mirrors): every destination
// pixel reads exactly one source pixel, so each source row is expanded once and copied to
// every destination row it feeds.

struct CStretchAxis {
    int64_t dst = 0, dstStep = 1, src = 0, srcStep = 1;
    int64_t a = 1, b = 1;   // source and destination extent sizes, a <= b
    int64_t i0 = 0, i1 = 0; // indices with both pixels on their surfaces
};

// Indices i of an extent from origin in direction step that land on [0, size).
void IndicesOnSurface(int64_t origin, int64_t step, int64_t size, int64_t& lo, int64_t& hi) {
    lo = step > 0 ? -origin : origin - size + 1;
    hi = step > 0 ? size - origin : origin + 1;
}

bool MapStretchAxis(int origin, int extent, int srcOrigin, int srcExtent, int dstSize, int srcSize,
                    CStretchAxis& m) {
    m.dst = origin;
    m.dstStep = extent > 0 ? 1 : -1;
    m.src = srcOrigin;
    m.srcStep = srcExtent > 0 ? 1 : -1;
    m.b = Magnitude(extent);
    m.a = Magnitude(srcExtent);
    int64_t lo, hi, jlo, jhi;
    IndicesOnSurface(m.dst, m.dstStep, dstSize, lo, hi);
    IndicesOnSurface(m.src, m.srcStep, srcSize, jlo, jhi);
    jlo = std::max<int64_t>(jlo, 0);
    jhi = std::min<int64_t>(jhi, m.a);
    if (jlo >= jhi)
        return false;
    // i·a/b >= jlo  <=>  i >= ceil(jlo·b/a), and i·a/b < jhi  <=>  i < ceil(jhi·b/a).
    auto ceilDiv = [](int64_t n, int64_t d) { return (n + d - 1) / d; };
    m.i0 = std::max<int64_t>({0, lo, ceilDiv(jlo * m.b, m.a)});
    m.i1 = std::min<int64_t>({m.b, hi, ceilDiv(jhi * m.b, m.a)});
    return m.i0 < m.i1;
}

// Walks j = i·a/b for consecutive i without dividing.
class CStepper {
public:
    CStepper(const CStretchAxis& m)
        : m_a(m.a), m_b(m.b), m_j(m.i0 * m.a / m.b), m_rem(m.i0 * m.a % m.b) {}
    int64_t Get() const { return m_j; }
    void Next() {
        m_rem += m_a;
        if (m_rem >= m_b) {
            m_rem -= m_b;
            ++m_j;
        }
    }

private:
    int64_t m_a, m_b, m_j, m_rem;
};

void StretchCopyRows(const CBlitJob& job, const CStretchAxis& mx, const CStretchAxis& my) {
    const CBitmap& src = *job.pSrc;
    CBitmap& dst = *job.pDst;
    const int n = static_cast<int>(mx.i1 - mx.i0);
    const int left = static_cast<int>(mx.dstStep > 0 ? mx.dst + mx.i0 : mx.dst - (mx.i1 - 1));
    const int lead = left & 7;

    // Source column of every destination column, left to right. Kept between calls so that
    // presenting a frame does not allocate.
    thread_local std::vector<int> columns;
    thread_local std::vector<uint32_t> colourRow;
    thread_local std::vector<uint8_t> monoRow;
    columns.resize(static_cast<std::size_t>(n));
    CStepper jx(mx);
    for (int64_t i = mx.i0; i < mx.i1; ++i, jx.Next())
        columns[static_cast<std::size_t>(mx.dst + mx.dstStep * i - left)] =
            static_cast<int>(mx.src + mx.srcStep * jx.Get());

    const bool dstMono = dst.IsMonochrome();
    const bool srcMono = src.IsMonochrome();
    const uint32_t text = PixelFromColor(job.crText);
    const uint32_t bk = PixelFromColor(job.crBk);
    const auto monoSize = static_cast<std::size_t>((lead + n + 7) / 8);
    auto build = [&](int sy) {
        if (dstMono) {
            // Bits start at the destination's offset in its byte, so the copy is aligned.
            monoRow.assign(monoSize, 0);
            const uint8_t* s = src.GetRow(sy);
            for (int k = 0; k < n; ++k) {
                const int sx = columns[static_cast<std::size_t>(k)];
                if ((s[sx >> 3] >> (7 - (sx & 7))) & 1)
                    monoRow[static_cast<std::size_t>((lead + k) >> 3)] |=
                        static_cast<uint8_t>(0x80u >> ((lead + k) & 7));
            }
            return;
        }
        colourRow.resize(static_cast<std::size_t>(n));
        uint32_t* out = colourRow.data();
        if (srcMono) {
            const uint8_t* s = src.GetRow(sy);
            for (int k = 0; k < n; ++k) {
                const int sx = columns[static_cast<std::size_t>(k)];
                out[k] = (s[sx >> 3] >> (7 - (sx & 7))) & 1 ? bk : text;
            }
        } else {
            const uint32_t* s = src.GetPixelRow(sy);
            for (int k = 0; k < n; ++k)
                out[k] = s[columns[static_cast<std::size_t>(k)]] | ALPHA;
        }
    };

    const CMonoSpan span = PlanMonoSpan(lead, static_cast<int>(monoSize), left, n);
    int64_t built = -1;
    CStepper jy(my);
    for (int64_t k = my.i0; k < my.i1; ++k, jy.Next()) {
        const int64_t sy = my.src + my.srcStep * jy.Get();
        if (sy != built) {
            build(static_cast<int>(sy));
            built = sy;
        }
        const int py = static_cast<int>(my.dst + my.dstStep * k);
        if (dstMono)
            BlitMonoSpan<false>(span, monoRow.data(), dst.GetRow(py) + (left >> 3), 0, COpCopy{});
        else
            std::memcpy(dst.GetPixelRow(py) + left, colourRow.data(),
                        static_cast<std::size_t>(n) * 4);
    }
}

// ---------------------------------------------------------------------------------------
// SRCCOPY shrinks between 1-bit surfaces in the merging modes (thumbnails): each destination
// row merges its source rows once, a byte at a time, and each destination pixel then merges
// its columns' bits of that row. The same footprints as the per-pixel path.

// Whether bits [lo, hi) of row are all 1 (bAll) or any is 1 (!bAll).
bool MergeBits(const uint8_t* row, int lo, int hi, bool bAll) {
    const uint8_t want = bAll ? 0xFF : 0x00;
    int b = lo >> 3;
    const int last = (hi - 1) >> 3;
    const uint8_t head = static_cast<uint8_t>(0xFFu >> (lo & 7));
    const uint8_t tail = static_cast<uint8_t>(0xFFu << (7 - ((hi - 1) & 7)));
    if (b == last) {
        const uint8_t mask = head & tail;
        return ((row[b] ^ want) & mask) == 0 ? bAll : !bAll;
    }
    if (((row[b] ^ want) & head) != 0)
        return !bAll;
    for (++b; b < last; ++b)
        if (row[b] != want)
            return !bAll;
    return ((row[last] ^ want) & tail) == 0 ? bAll : !bAll;
}

bool ShrinkMonoRows(const CBlitJob& job) {
    const CBitmap& src = *job.pSrc;
    CBitmap& dst = *job.pDst;
    int left, right, top, bottom;
    if (!ClipExtent(job.x, job.width, dst.GetWidth(), left, right) ||
        !ClipExtent(job.y, job.height, dst.GetHeight(), top, bottom))
        return false;
    const bool blackWins = job.nStretchMode == BLACKONWHITE;
    thread_local std::vector<CFootprint> columns;
    thread_local std::vector<uint8_t> onSource;
    thread_local std::vector<uint8_t> merged;
    columns.resize(static_cast<std::size_t>(right - left));
    onSource.resize(columns.size());
    for (int px = left; px < right; ++px)
        onSource[static_cast<std::size_t>(px - left)] =
            FindFootprint(px, job.x, job.width, job.xSrc, job.srcWidth, src.GetWidth(),
                          columns[static_cast<std::size_t>(px - left)]);
    const auto stride = static_cast<std::size_t>(src.GetStride());
    merged.resize(stride);
    bool any = false;
    for (int py = top; py < bottom; ++py) {
        CFootprint fy;
        if (!FindFootprint(py, job.y, job.height, job.ySrc, job.srcHeight, src.GetHeight(), fy))
            continue;
        std::memcpy(merged.data(), src.GetRow(fy.lo), stride);
        for (int sy = fy.lo + 1; sy < fy.hi; ++sy) {
            const uint8_t* row = src.GetRow(sy);
            if (blackWins)
                for (std::size_t k = 0; k < stride; ++k)
                    merged[k] &= row[k];
            else
                for (std::size_t k = 0; k < stride; ++k)
                    merged[k] |= row[k];
        }
        uint8_t* out = dst.GetRow(py);
        for (int px = left; px < right; ++px) {
            const auto k = static_cast<std::size_t>(px - left);
            if (!onSource[k])
                continue;
            const bool white = MergeBits(merged.data(), columns[k].lo, columns[k].hi, blackWins);
            const auto bit = static_cast<uint8_t>(0x80u >> (px & 7));
            out[px >> 3] = white ? out[px >> 3] | bit : out[px >> 3] & ~bit;
            any = true;
        }
    }
    return any;
}

// ---------------------------------------------------------------------------------------

bool Transfer(const CBlitJob& job) {
    const bool srcMono = job.pSrc->IsMonochrome();
    const bool dstMono = job.pDst->IsMonochrome();
    const bool copy = job.table == RopTable(SRCCOPY);
    const bool copyOrAnd = copy || job.table == RopTable(SRCAND);
    if (job.width == job.srcWidth && job.height == job.srcHeight &&
        ((srcMono && dstMono) || (copyOrAnd && !dstMono))) {
        CCopyRect r;
        if (!ClipCopy(job, r))
            return false;
        if (dstMono)
            DispatchRop(job.table, [&](auto op) { BlitMonoRect(job, r, op); });
        else if (srcMono && copy)
            BlitMonoOntoColor<false>(job, r);
        else if (srcMono)
            BlitMonoOntoColor<true>(job, r);
        else if (copy)
            BlitColorRows<false>(job, r);
        else
            BlitColorRows<true>(job, r);
        return true;
    }
    if (copy && Magnitude(job.srcWidth) <= Magnitude(job.width) &&
        Magnitude(job.srcHeight) <= Magnitude(job.height) && (srcMono || !dstMono)) {
        CStretchAxis mx, my;
        if (!MapStretchAxis(job.x, job.width, job.xSrc, job.srcWidth, job.pDst->GetWidth(),
                            job.pSrc->GetWidth(), mx) ||
            !MapStretchAxis(job.y, job.height, job.ySrc, job.srcHeight, job.pDst->GetHeight(),
                            job.pSrc->GetHeight(), my))
            return false;
        StretchCopyRows(job, mx, my);
        return true;
    }
    if (copy && srcMono && dstMono && job.nStretchMode != COLORONCOLOR && job.width > 0 &&
        job.height > 0 && job.srcWidth > 0 && job.srcHeight > 0)
        return ShrinkMonoRows(job);
    return TransferPerPixel(job);
}

} // namespace

bool StretchBltPerPixel(CDC& target, int x, int y, int width, int height, const CDC* source,
                        int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD_ROP rop) {
    CBitmap snapshot;
    CBlitJob job;
    if (!PrepareJob(target, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop,
                    snapshot, job))
        return false;
    return TransferPerPixel(job);
}

bool CDC::BitBlt(int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc,
                 DWORD_ROP rop) {
    return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

bool CDC::StretchBlt(int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD_ROP rop) {
    CBitmap snapshot;
    CBlitJob job;
    if (!PrepareJob(*this, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop,
                    snapshot, job))
        return false;
    return Transfer(job);
}
