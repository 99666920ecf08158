// Flood fill: finds the 4-connected region with a scanline walk over a bit mask of the pixels
// still to visit, then hands out its spans. On 1-bit surfaces the mask is the surface's own
// bits (inverted when the region is black), so runs are found a 64-bit word at a time.
#include "Rasterize.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Word = std::uint64_t;
constexpr int kWordBits = 64;

// Pixel x of a row is bit 63 − (x mod 64) of word x / 64: the leftmost pixel is the most
// significant bit, as on the surface. Set bits are region pixels not yet visited; rows are
// read from the surface the first time the walk reaches them.
class CFillMask {
public:
    CFillMask(const CBitmap& surface, COLORREF color, unsigned type)
        : m_surface(surface), m_nWidth(surface.GetWidth()),
          m_nWords((surface.GetWidth() + kWordBits - 1) / kWordBits),
          m_bSurfaceMode(type == FLOODFILLSURFACE),
          m_bMonoTarget(m_bSurfaceMode == MonoBitFromColor(color)),
          m_colorPixel(PixelFromColor(color) & 0x00FFFFFFu),
          m_words(static_cast<std::size_t>(m_nWords) * surface.GetHeight()),
          m_loaded(static_cast<std::size_t>(surface.GetHeight()), 0) {}

    int GetWidth() const { return m_nWidth; }

    Word* GetRow(int y) {
        Word* row = m_words.data() + static_cast<std::size_t>(y) * m_nWords;
        if (!m_loaded[static_cast<std::size_t>(y)]) {
            m_loaded[static_cast<std::size_t>(y)] = 1;
            if (m_surface.IsMonochrome())
                LoadMonoRow(y, row);
            else
                LoadColorRow(y, row);
        }
        return row;
    }

    static bool Test(const Word* row, int x) {
        return (row[x / kWordBits] >> (kWordBits - 1 - x % kWordBits)) & 1;
    }

    // First pixel at or after x, before end, whose bit equals `set`; end when there is none.
    static int Find(const Word* row, int x, int end, bool set) {
        while (x < end) {
            const int k = x / kWordBits;
            Word bits = set ? row[k] : ~row[k];
            bits &= ~Word{0} >> (x % kWordBits);
            if (bits)
                return std::min(end, k * kWordBits + std::countl_zero(bits));
            x = (k + 1) * kWordBits;
        }
        return end;
    }

    // First pixel of the run of set bits that holds x.
    static int FindRunStart(const Word* row, int x) {
        int k = x / kWordBits;
        const int inWord = x % kWordBits;
        Word clear = ~row[k] & (inWord ? ~Word{0} << (kWordBits - inWord) : 0);
        while (!clear) {
            if (--k < 0)
                return 0;
            clear = ~row[k];
        }
        return k * kWordBits + kWordBits - std::countr_zero(clear);
    }

    static void Clear(Word* row, int x1, int x2) {
        const int k1 = x1 / kWordBits, k2 = (x2 - 1) / kWordBits;
        const Word head = ~Word{0} >> (x1 % kWordBits);
        const Word tail = ~Word{0} << (kWordBits - 1 - (x2 - 1) % kWordBits);
        if (k1 == k2) {
            row[k1] &= ~(head & tail);
            return;
        }
        row[k1] &= ~head;
        for (int k = k1 + 1; k < k2; ++k)
            row[k] = 0;
        row[k2] &= ~tail;
    }

private:
    void LoadMonoRow(int y, Word* row) const {
        const std::uint8_t* bytes = m_surface.GetRow(y);
        const int stride = m_surface.GetStride();
        for (int k = 0; k < m_nWords; ++k) {
            std::uint8_t chunk[8] = {};
            const int at = k * 8;
            std::memcpy(chunk, bytes + at, static_cast<std::size_t>(std::min(8, stride - at)));
            Word bits = 0;
            for (std::uint8_t b : chunk)
                bits = bits << 8 | b;
            row[k] = m_bMonoTarget ? bits : ~bits;
        }
        TrimRow(row);
    }

    void LoadColorRow(int y, Word* row) const {
        const std::uint32_t* pixels = m_surface.GetPixelRow(y);
        for (int x = 0; x < m_nWidth; ++x) {
            const bool same = (pixels[x] & 0x00FFFFFFu) == m_colorPixel;
            if (same == m_bSurfaceMode)
                row[x / kWordBits] |= Word{1} << (kWordBits - 1 - x % kWordBits);
        }
    }

    // Pixels past the width never belong to the region.
    void TrimRow(Word* row) const {
        const int used = m_nWidth % kWordBits;
        if (used)
            row[m_nWords - 1] &= ~Word{0} << (kWordBits - used);
    }

    const CBitmap& m_surface;
    int m_nWidth;
    int m_nWords;
    bool m_bSurfaceMode;
    bool m_bMonoTarget; // the bit value of region pixels on a 1-bit surface
    std::uint32_t m_colorPixel;
    std::vector<Word> m_words;
    std::vector<std::uint8_t> m_loaded;
};

} // namespace

void RasterizeFloodFill(const CBitmap& surface, CPoint start, COLORREF color, unsigned type,
                        CSpanSink sink) {
    if (surface.IsNull() || start.x < 0 || start.y < 0 || start.x >= surface.GetWidth() ||
        start.y >= surface.GetHeight())
        return;
    CFillMask mask(surface, color & 0x00FFFFFF, type);
    if (!CFillMask::Test(mask.GetRow(start.y), start.x))
        return;

    struct CSpan {
        int x1, y, x2;
    };
    std::vector<CSpan> spans;
    std::vector<CPoint> seeds{start};
    const int width = mask.GetWidth();
    const int height = surface.GetHeight();
    while (!seeds.empty()) {
        const CPoint seed = seeds.back();
        seeds.pop_back();
        Word* row = mask.GetRow(seed.y);
        if (!CFillMask::Test(row, seed.x))
            continue;
        const int x1 = CFillMask::FindRunStart(row, seed.x);
        const int x2 = CFillMask::Find(row, seed.x, width, false);
        CFillMask::Clear(row, x1, x2);
        spans.push_back({x1, seed.y, x2});
        // One seed per run of open pixels touching this span in the rows above and below.
        for (int y : {seed.y - 1, seed.y + 1}) {
            if (y < 0 || y >= height)
                continue;
            const Word* next = mask.GetRow(y);
            for (int x = CFillMask::Find(next, x1, x2, true); x < x2;
                 x = CFillMask::Find(next, x, x2, true)) {
                seeds.push_back({x, y});
                x = CFillMask::Find(next, x, x2, false);
            }
        }
    }
    for (const CSpan& s : spans)
        sink(s.x1, s.y, s.x2);
}
