// Drawing-context state, the saved-state stack, single pixels, span painting and the
// source-less area operations. Lines and shapes are in DcShapes.cpp, block transfers in
// DcBlit.cpp.
#include "DC.h"

#include <algorithm>
#include <cstring>
#include <utility>

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    CBitmap* old = m_state.pBitmap;
    m_state.pBitmap = bitmap;
    return old;
}

CPen CDC::SelectObject(const CPen& pen) {
    return std::exchange(m_state.pen, pen);
}

CBrush CDC::SelectObject(const CBrush& brush) {
    return std::exchange(m_state.brush, brush);
}

// Only the three pen IDs change the pen; every other ID is passed to StockBrush.
void CDC::SelectStockObject(int object) {
    if (object == WHITE_PEN || object == BLACK_PEN || object == NULL_PEN)
        m_state.pen = StockPen(object);
    else
        m_state.brush = StockBrush(object);
}

COLORREF CDC::SetTextColor(COLORREF color) {
    // The high byte is masked off, so stored colours are plain RGB.
    return std::exchange(m_state.crText, color & 0x00FFFFFF);
}

COLORREF CDC::SetBkColor(COLORREF color) {
    return std::exchange(m_state.crBk, color & 0x00FFFFFF);
}

int CDC::SetROP2(int mode) {
    // A mode out of range leaves the current one and returns 0.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(m_state.nRop2, mode);
}

int CDC::SetStretchBltMode(int mode) {
    if (mode < BLACKONWHITE || mode > COLORONCOLOR)
        return 0;
    return std::exchange(m_state.nStretchMode, mode);
}

CPoint CDC::MoveTo(int x, int y) {
    return std::exchange(m_state.ptCurrent, CPoint(x, y));
}

int CDC::SaveDC() {
    // Returns the stack depth after the push, so the first SaveDC returns 1.
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

bool CDC::RestoreDC(int saved) {
    const int count = static_cast<int>(m_saved.size());
    // With 3 states saved, −1 gives level 3 and −3 gives level 1, while −4 gives 0 and fails.
    const int level = saved < 0 ? count + 1 + saved : saved;
    if (saved == 0 || level < 1 || level > count)
        return false;
    m_state = m_saved[static_cast<std::size_t>(level - 1)];
    // Truncating to level − 1 entries also drops the state just restored, so each save can be
    // restored once.
    m_saved.resize(static_cast<std::size_t>(level - 1));
    return true;
}

CRect CDC::GetSurfaceRect() const {
    const CBitmap* bmp = m_state.pBitmap;
    if (!bmp || bmp->IsNull())
        return {};
    return {0, 0, bmp->GetWidth(), bmp->GetHeight()};
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    CBitmap* bmp = m_state.pBitmap;
    if (!GetSurfaceRect().PtInRect({x, y}))
        return CLR_INVALID;
    // bmp is non-null here because the surface rectangle was not empty.
    if (bmp->IsMonochrome()) {
        std::uint8_t& byte = bmp->GetRow(y)[x >> 3];
        // Pixel x is bit 7 − x mod 8 of byte x / 8: x = 10 is bit 0x20 of byte 1.
        const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        const bool white = MonoBitFromColor(color);
        byte = static_cast<std::uint8_t>(white ? byte | bit : byte & ~bit);
        // Returns the colour actually stored, which may differ from the one asked for.
        return white ? CR_WHITE : CR_BLACK;
    }
    bmp->GetPixelRow(y)[x] = PixelFromColor(color);
    // Returns the request without its high byte; colour surfaces store every RGB value.
    return color & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const {
    const CBitmap* bmp = m_state.pBitmap;
    if (!GetSurfaceRect().PtInRect({x, y}))
        return CLR_INVALID;
    if (bmp->IsMonochrome())
        return (bmp->GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1 ? CR_WHITE : CR_BLACK;
    return ColorFromPixel(bmp->GetPixelRow(y)[x]);
}

namespace {

// The ink byte of a 1-bit row: eight pixels of the brush at x = 8k, y.
std::uint8_t MonoInkByte(const CBrush& ink, int y, COLORREF text, COLORREF bk) {
    if (!ink.IsPattern())
        return MonoBitFromColor(ink.GetColor()) ? 0xFF : 0x00;
    const std::uint8_t cell = ink.GetPattern()[static_cast<std::size_t>(y & 7)];
    const std::uint8_t bkBits = MonoBitFromColor(bk) ? 0xFF : 0x00;
    const std::uint8_t textBits = MonoBitFromColor(text) ? 0xFF : 0x00;
    // The byte starts on an x that is a multiple of 8, so cell bits line up with pixels as they
    // stand. For example, cell 0xF0 with a white background and black text gives 0xF0.
    return static_cast<std::uint8_t>((cell & bkBits) | (~cell & textBits));
}

// Needs 0 <= x1 < x2 <= row width, which PaintSpan ensures.
void PaintMonoSpan(std::uint8_t* row, int x1, int x2, std::uint8_t ink, int rop2) {
    const int first = x1 >> 3;
    const int last = (x2 - 1) >> 3;
    const auto leftMask = static_cast<std::uint8_t>(0xFFu >> (x1 & 7));
    // The mask keeps pixels up to x2 − 1. For x1 = 3 and x2 = 13, leftMask is 0x1F on byte 0 and
    // rightMask is 0xF8 on byte 1.
    const auto rightMask = static_cast<std::uint8_t>(0xFF00u >> (((x2 - 1) & 7) + 1));
    auto apply = [&](std::uint8_t& d, std::uint8_t mask) {
        const auto result = ApplyRop2<std::uint8_t>(rop2, ink, d);
        d = static_cast<std::uint8_t>((d & ~mask) | (result & mask));
    };
    // A span inside one byte needs both masks at once.
    if (first == last) {
        apply(row[first], static_cast<std::uint8_t>(leftMask & rightMask));
        return;
    }
    apply(row[first], leftMask);
    if (last - first > 1) {
        std::uint8_t* mid = row + first + 1;
        const auto count = static_cast<std::size_t>(last - first - 1);
        // Copy mode stores the ink bytes directly; other modes combine whole bytes, because
        // ApplyRop2 works bit by bit.
        if (rop2 == R2_COPYPEN) {
            std::memset(mid, ink, count);
        } else {
            for (std::size_t i = 0; i < count; ++i)
                mid[i] = ApplyRop2<std::uint8_t>(rop2, ink, mid[i]);
        }
    }
    apply(row[last], rightMask);
}

void PaintColorSpan(std::uint32_t* row, int x1, int x2, int y, const CBrush& ink, COLORREF text,
                    COLORREF bk, int rop2) {
    if (!ink.IsPattern()) {
        const std::uint32_t pixel = PixelFromColor(ink.GetColor());
        if (rop2 == R2_COPYPEN) {
            std::fill(row + x1, row + x2, pixel);
            return;
        }
        for (int x = x1; x < x2; ++x)
            row[x] = ApplyRop2<std::uint32_t>(rop2, pixel, row[x]) | 0xFF000000u;
        return;
    }
    const std::uint8_t cell = ink.GetPattern()[static_cast<std::size_t>(y & 7)];
    const std::uint32_t textPixel = PixelFromColor(text);
    const std::uint32_t bkPixel = PixelFromColor(bk);
    for (int x = x1; x < x2; ++x) {
        // Cell bit 7 − x mod 8 of row y mod 8: 1 takes the background colour, 0 the text colour.
        const std::uint32_t pixel = (cell >> (7 - (x & 7))) & 1 ? bkPixel : textPixel;
        // Copy mode needs no alpha fix, because PixelFromColor already sets it.
        row[x] = rop2 == R2_COPYPEN ? pixel
                                    : ApplyRop2<std::uint32_t>(rop2, pixel, row[x]) | 0xFF000000u;
    }
}

} // namespace

void CDC::PaintSpan(int x1, int y, int x2, const CBrush& ink) {
    CBitmap* bmp = m_state.pBitmap;
    // A null brush, a missing surface or a row off the surface paints nothing.
    if (!bmp || bmp->IsNull() || ink.IsNull() || y < 0 || y >= bmp->GetHeight())
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, bmp->GetWidth());
    // An empty span after clipping, or R2_NOP, leaves the row untouched.
    if (x1 >= x2 || m_state.nRop2 == R2_NOP)
        return;
    if (bmp->IsMonochrome()) {
        PaintMonoSpan(bmp->GetRow(y), x1, x2, MonoInkByte(ink, y, m_state.crText, m_state.crBk),
                      m_state.nRop2);
    } else {
        PaintColorSpan(bmp->GetPixelRow(y), x1, x2, y, ink, m_state.crText, m_state.crBk,
                       m_state.nRop2);
    }
}

bool CDC::PatBlt(int x, int y, int width, int height, DWORD_ROP rop) {
    CRect rc(x, y, x + width, y + height);
    // Normalising lets negative width or height cover the rectangle that ends at x or y.
    rc.NormalizeRect();
    CRect clipped;
    if (!clipped.IntersectRect(rc, GetSurfaceRect()))
        return false;
    // A source-less operation is the mix mode of the brush over the destination: map the
    // pattern/destination columns of the ternary table onto a binary one.
    const unsigned table = RopTable(rop);
    const unsigned p1d1 = (table >> 7) & 1, p1d0 = (table >> 6) & 1; // s = 1 columns
    const unsigned p0d1 = (table >> 3) & 1, p0d0 = (table >> 2) & 1;
    // The four bits plus one give the mix mode code: a table whose pattern-1 columns are all 1 and
    // pattern-0 columns are all 0 gives 0b1100 + 1 = 13.
    const int rop2 = static_cast<int>((p1d1 << 3 | p1d0 << 2 | p0d1 << 1 | p0d0) + 1);
    // A null brush paints as white.
    const CBrush ink = m_state.brush.IsNull() ? CBrush::Solid(CR_WHITE) : m_state.brush;
    // PaintSpan reads the mix mode from the state, so the derived mode is swapped in for the loop
    // and the caller's mode is put back afterwards.
    const int saved = std::exchange(m_state.nRop2, rop2);
    for (int row = clipped.top; row < clipped.bottom; ++row)
        PaintSpan(clipped.left, row, clipped.right, ink);
    m_state.nRop2 = saved;
    return true;
}

void CDC::FillRect(const CRect& rc, const CBrush& brush) {
    CRect clipped;
    if (!clipped.IntersectRect(rc, GetSurfaceRect()))
        return;
    // Copy mode is forced for the loop, so the brush replaces pixels whatever the context's mix
    // mode; the old mode is put back after.
    const int saved = std::exchange(m_state.nRop2, R2_COPYPEN);
    for (int row = clipped.top; row < clipped.bottom; ++row)
        PaintSpan(clipped.left, row, clipped.right, brush);
    m_state.nRop2 = saved;
}

void CDC::FillSolidRect(const CRect& rc, COLORREF color) {
    FillRect(rc, CBrush::Solid(color));
}
