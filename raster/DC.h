// A drawing context: the surface selected into it and the state drawing reads — text and
// background colours, current position, pen, brush, mix mode and stretch mode — with a
// stack of saved states.
//
// Colour rules between surface kinds:
// - 1-bit source onto a colour surface: 0 bits take this context's text colour, 1 bits its
//   background colour.
// - colour source onto a 1-bit surface: pixels equal to the source context's background
//   colour become 1, all others 0.
// - pattern brushes and pattern pens: cell 0 bits take the text colour, 1 bits the
//   background colour, pixel (x, y) taking cell (x mod 8, y mod 8).
// Everything is clipped to the selected surface; a context with no surface draws nothing.
#pragma once

#include "Bitmap.h"
#include "GdiObjects.h"
#include "RasterTypes.h"

#include <vector>

class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // --- objects and state ---------------------------------------------------------------
    // Selecting returns what was selected before, to be selected back.
    CBitmap* SelectObject(CBitmap* bitmap);
    CPen SelectObject(const CPen& pen);
    CBrush SelectObject(const CBrush& brush);
    void SelectStockObject(int object);

    CBitmap* GetSelectedBitmap() const { return m_state.pBitmap; }
    const CPen& GetCurrentPen() const { return m_state.pen; }
    const CBrush& GetCurrentBrush() const { return m_state.brush; }

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_state.crText; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_state.crBk; }
    int SetROP2(int mode);
    int GetROP2() const { return m_state.nRop2; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_state.nStretchMode; }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_state.ptCurrent; }

    // Pushes the whole state (surface included); returns its level, from 1 up.
    int SaveDC();
    // A positive level restores that state and drops the ones saved after it; a negative one
    // counts back from the most recent (-1 = the last). Fails for a level not on the stack.
    bool RestoreDC(int saved);

    // --- pixels --------------------------------------------------------------------------
    // Sets exactly that pixel (the mix mode does not apply); returns the colour set, or
    // CLR_INVALID outside the surface.
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(CPoint p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    // CLR_INVALID outside the surface; 1-bit pixels read as black or white.
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(CPoint p) const { return GetPixel(p.x, p.y); }

    // --- lines and shapes (pen and brush, through the mix mode) ---------------------------
    // A pen of width 1 sets every pixel of the line but the last; a wider pen has round caps
    // and joins, and a zero-length line draws a round dot.
    bool LineTo(int x, int y);
    bool LineTo(CPoint p) { return LineTo(p.x, p.y); }
    bool Polyline(const CPoint* points, int count);
    // Outline on the border pixels (left .. right − 1, top .. bottom − 1) with the pen; inside
    // with the brush, excluding the right column and the bottom row.
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const CRect& rc) { return Rectangle(rc.left, rc.top, rc.right, rc.bottom); }
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(const CRect& rc) { return Ellipse(rc.left, rc.top, rc.right, rc.bottom); }
    // Inside with the brush (even-odd), closed outline with the pen.
    bool Polygon(const CPoint* points, int count);
    // Fills with the brush; see RasterizeFloodFill for the region. FloodFill is border mode.
    bool ExtFloodFill(int x, int y, COLORREF color, unsigned fillType);
    bool FloodFill(int x, int y, COLORREF color) {
        return ExtFloodFill(x, y, color, FLOODFILLBORDER);
    }

    // --- area operations -----------------------------------------------------------------
    // Destination rectangle with the brush as pattern (PATCOPY, PATINVERT, DSTINVERT,
    // WHITENESS, BLACKNESS or any raster operation without a source).
    bool PatBlt(int x, int y, int width, int height, DWORD_ROP rop);
    // Paints the rectangle with a brush, ignoring the mix mode.
    void FillRect(const CRect& rc, const CBrush& brush);
    void FillSolidRect(const CRect& rc, COLORREF color);

    // Block transfers. Source pixels outside the source surface leave the destination as it
    // was. A null source or an empty source surface transfers nothing.
    bool BitBlt(int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc,
                DWORD_ROP rop);
    // A negative extent runs backwards from its origin: extent −w at x covers x, x − 1, …,
    // x − w + 1. Differing signs of source and destination extents mirror the picture.
    // Enlarging repeats pixels; shrinking combines the dropped ones by the stretch mode.
    bool StretchBlt(int x, int y, int width, int height, const CDC* source, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, DWORD_ROP rop);

    // --- span painting -------------------------------------------------------------------
    // Paints pixels x1 <= x < x2 of row y with a brush (solid or pattern) through the mix
    // mode, clipped to the surface. Rasterisers reach the surface through this.
    void PaintSpan(int x1, int y, int x2, const CBrush& ink);
    // The selected surface's bounds (empty without a surface).
    CRect GetSurfaceRect() const;

private:
    struct CState {
        CBitmap* pBitmap = nullptr;
        CPen pen;
        CBrush brush = CBrush::Solid(CR_WHITE);
        COLORREF crText = CR_BLACK;
        COLORREF crBk = CR_WHITE;
        CPoint ptCurrent;
        int nRop2 = R2_COPYPEN;
        int nStretchMode = BLACKONWHITE;
    };

    void PaintPenLine(CPoint from, CPoint to);
    void PaintPenOutline(const CPoint* points, int count, bool closed);

    CState m_state;
    std::vector<CState> m_saved;
};
