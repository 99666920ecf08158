// Rasterisers: each turns a shape into horizontal spans and hands them to a sink, so one
// shape routine serves every ink (solid, pattern, mix mode) and every surface kind.
//
// A span (x1, y, x2) covers pixels x1 <= x < x2 of row y. Every rasteriser emits only
// spans inside its clip rectangle and never emits a pixel twice for one shape, so an
// inverting ink (NOTXOR) draws each shape exactly once.
#pragma once

#include "Bitmap.h"
#include "RasterTypes.h"

#include <concepts>
#include <type_traits>

class CSpanSink {
public:
    template <class F>
    requires(!std::same_as<std::remove_cvref_t<F>, CSpanSink>)
        CSpanSink(F& f) // NOLINT: a sink is made from any callable at the call site
        : m_pObj(&f),
          m_pfnCall([](void* obj, int x1, int y, int x2) { (*static_cast<F*>(obj))(x1, y, x2); }) {}
    void operator()(int x1, int y, int x2) const { m_pfnCall(m_pObj, x1, y, x2); }

private:
    void* m_pObj;
    void (*m_pfnCall)(void*, int, int, int);
};

// One-pixel line from `from` towards `to`; `to` itself is not set. A zero-length line sets
// nothing.
void RasterizeThinLine(CPoint from, CPoint to, const CRect& clip, CSpanSink sink);

// Line of the given width with round caps: every pixel whose centre lies within width / 2
// of the segment (for even widths the segment is taken half a pixel up and left, so a
// width-2 dot is 2 × 2). A zero-length line is a round dot of that diameter.
void RasterizeWideLine(CPoint from, CPoint to, int width, const CRect& clip, CSpanSink sink);

// Chain of wide segments (round joins), closed back to the first point when asked; each pixel
// emitted once.
void RasterizeWidePolyline(const CPoint* points, int count, bool closed, int width,
                           const CRect& clip, CSpanSink sink);

// Inside of the ellipse inscribed in box, whose pixels are left .. right − 1 by
// top .. bottom − 1 (right and bottom exclusive as everywhere). A pixel is in when its centre
// is inside or on the ellipse touching the outer edges of those pixels; the middle row(s) and
// column(s) always reach the box's edges, so thin shapes keep their ends.
void RasterizeEllipse(const CRect& box, const CRect& clip, CSpanSink sink);

// Outline of the same ellipse drawn with a pen of the given width: for width 1 the inside
// pixels with a 4-neighbour outside; wider, the ring `width` pixels thick centred on the
// ellipse through the outermost pixel centres (even widths lean outwards).
void RasterizeEllipseOutline(const CRect& box, int width, const CRect& clip, CSpanSink sink);

// Polygon inside, even-odd rule, sampled at integer points with edges on the left and top
// included and those on the right and bottom excluded (so the polygon of a rectangle
// covers the same pixels as the inside of that rectangle).
void RasterizePolygon(const CPoint* points, int count, const CRect& clip, CSpanSink sink);

// The 4-connected region around start: with FLOODFILLBORDER the pixels not of `color`,
// with FLOODFILLSURFACE the pixels of `color`. Nothing when start is outside the surface or
// not part of the region. The region is found on the surface as it is before any span is
// emitted, so the sink may paint as it goes.
void RasterizeFloodFill(const CBitmap& surface, CPoint start, COLORREF color, unsigned type,
                        CSpanSink sink);
