// Pens and brushes. They are small values: a drawing context keeps its own copy of what is
// selected into it, so nothing selected can dangle after the caller's object is gone.
#pragma once

#include "RasterTypes.h"

#include <array>
#include <cstdint>

class CBitmap;

// An 8 × 8 monochrome pattern, one byte per row, most significant bit leftmost,
// 1 = background colour, 0 = text colour. Anchored at the surface origin: pixel (x, y)
// takes cell (x mod 8, y mod 8).
using CPattern8 = std::array<std::uint8_t, 8>;

// Brush description, as the pattern pens and brushes are made from. lbHatch is the
// pattern's bitmap when lbStyle is BS_PATTERN (its top-left 8 × 8 pixels are used).
struct LOGBRUSH {
    unsigned lbStyle = BS_SOLID;
    COLORREF lbColor = CR_BLACK;
    const CBitmap* lbHatch = nullptr;
};

class CBrush {
public:
    CBrush() = default; // the null brush
    static CBrush Solid(COLORREF color);
    static CBrush Null() { return {}; }

    bool CreateSolidBrush(COLORREF color);
    // Takes the top-left 8 × 8 pixels of the bitmap (colour bitmaps: white becomes 1).
    // Fails and leaves the brush null for an empty bitmap.
    bool CreatePatternBrush(const CBitmap& bitmap);
    bool CreateBrushIndirect(const LOGBRUSH& logBrush);
    void DeleteObject() { *this = {}; }

    unsigned GetStyle() const { return m_nStyle; }
    bool IsNull() const { return m_nStyle == BS_NULL; }
    bool IsPattern() const { return m_nStyle == BS_PATTERN; }
    COLORREF GetColor() const { return m_crColor; }
    const CPattern8& GetPattern() const { return m_pattern; }

    friend bool operator==(const CBrush&, const CBrush&) = default;

private:
    unsigned m_nStyle = BS_NULL;
    COLORREF m_crColor = CR_BLACK;
    CPattern8 m_pattern{};
};

class CPen {
public:
    CPen() = default; // a solid black pen of width 1
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    CPen(int style, int width, const LOGBRUSH& logBrush) { CreatePen(style, width, logBrush); }

    // A cosmetic or plain solid pen (width below 1 counts as 1).
    bool CreatePen(int style, int width, COLORREF color);
    // A geometric pen painted through a brush; always round caps and round joins.
    bool CreatePen(int style, int width, const LOGBRUSH& logBrush);
    void DeleteObject() { *this = {}; }

    bool IsNull() const { return (m_nStyle & PS_STYLE_MASK) == PS_NULL; }
    int GetWidth() const { return m_nWidth; }
    COLORREF GetColor() const { return m_brush.GetColor(); }
    // What the pen's pixels are painted with: solid colour or pattern.
    const CBrush& GetBrush() const { return m_brush; }

    friend bool operator==(const CPen&, const CPen&) = default;

private:
    int m_nStyle = PS_SOLID;
    int m_nWidth = 1;
    CBrush m_brush = CBrush::Solid(CR_BLACK);
};

// Stock objects as values.
CPen StockPen(int object);
CBrush StockBrush(int object);
