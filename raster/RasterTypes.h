// Plain value types shared by every layer: colours, points, sizes, rectangles and the
// numeric codes of raster operations, pens and brushes. Colours are COLORREF values
// (0x00BBGGRR) at every interface.
#pragma once

#include <algorithm>
#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF CR_BLACK = RGB(0, 0, 0);
constexpr COLORREF CR_WHITE = RGB(255, 255, 255);

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    int cx = 0;
    int cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int w, int h) : cx(w), cy(h) {}
    friend constexpr bool operator==(const CSize&, const CSize&) = default;
};

// Right and bottom are exclusive, as everywhere in the program.
struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint a, CPoint b) : left(a.x), top(a.y), right(b.x), bottom(b.y) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool PtInRect(CPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr void SetRectEmpty() { left = top = right = bottom = 0; }
    constexpr void NormalizeRect() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    constexpr void InflateRect(int dx, int dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    constexpr void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Both return false and leave an empty rectangle when the result is empty.
    constexpr bool IntersectRect(const CRect& a, const CRect& b) {
        *this = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    constexpr bool UnionRect(const CRect& a, const CRect& b) {
        if (a.IsRectEmpty()) {
            *this = b;
        } else if (b.IsRectEmpty()) {
            *this = a;
        } else {
            *this = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
        }
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

// Ternary raster operations: bits 16..23 hold the truth table over pattern (0xF0),
// source (0xCC) and destination (0xAA).
using DWORD_ROP = std::uint32_t;
constexpr DWORD_ROP SRCCOPY = 0x00CC0020;
constexpr DWORD_ROP SRCPAINT = 0x00EE0086;
constexpr DWORD_ROP SRCAND = 0x008800C6;
constexpr DWORD_ROP SRCINVERT = 0x00660046;
constexpr DWORD_ROP SRCERASE = 0x00440328;
constexpr DWORD_ROP NOTSRCCOPY = 0x00330008;
constexpr DWORD_ROP NOTSRCERASE = 0x001100A6;
constexpr DWORD_ROP MERGECOPY = 0x00C000CA;
constexpr DWORD_ROP MERGEPAINT = 0x00BB0226;
constexpr DWORD_ROP PATCOPY = 0x00F00021;
constexpr DWORD_ROP PATPAINT = 0x00FB0A09;
constexpr DWORD_ROP PATINVERT = 0x005A0049;
constexpr DWORD_ROP DSTINVERT = 0x00550009;
constexpr DWORD_ROP BLACKNESS = 0x00000042;
constexpr DWORD_ROP WHITENESS = 0x00FF0062;

constexpr unsigned RopTable(DWORD_ROP rop) {
    return (rop >> 16) & 0xFF;
}

// Applies a ternary raster operation bitwise to whole words of pattern, source and destination.
template <class Word>
constexpr Word ApplyRop3(unsigned table, Word p, Word s, Word d) {
    Word result = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (table & (1u << i)) {
            result |= static_cast<Word>((i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d));
        }
    }
    return result;
}

// Mix modes of pens and brushes (binary raster operations): code − 1 is the truth table
// over pen (0b1100) and destination (0b1010).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

template <class Word>
constexpr Word ApplyRop2(int mode, Word pen, Word d) {
    const unsigned table = static_cast<unsigned>(mode - 1) & 0xF;
    Word result = 0;
    for (unsigned i = 0; i < 4; ++i) {
        if (table & (1u << i)) {
            result |= static_cast<Word>((i & 2 ? pen : ~pen) & (i & 1 ? d : ~d));
        }
    }
    return result;
}

// Stretch modes: what happens to source pixels that a shrinking stretch drops.
constexpr int BLACKONWHITE = 1; // AND them together: black wins
constexpr int WHITEONBLACK = 2; // OR them together: white wins
constexpr int COLORONCOLOR = 3; // drop them

// Pens.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;
constexpr int PS_STYLE_MASK = 0x0000000F;
constexpr int PS_TYPE_MASK = 0x000F0000;

// Brushes.
constexpr unsigned BS_SOLID = 0;
constexpr unsigned BS_NULL = 1;
constexpr unsigned BS_HOLLOW = BS_NULL;
constexpr unsigned BS_PATTERN = 3;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

// Flood fill types.
constexpr unsigned FLOODFILLBORDER = 0;
constexpr unsigned FLOODFILLSURFACE = 1;
