// Lines and shapes of the drawing context: the pen's outline and the brush's inside, each
// rasterised into spans and painted through the mix mode. A shape's outline and inside never
// share a pixel, so an inverting mix mode inverts each pixel of a shape exactly once.
#include "DC.h"
#include "Rasterize.h"
#include "SpanList.h"

#include <algorithm>
#include <utility>

namespace {

// Paints spans with one ink through a context.
class CInkSink {
public:
    CInkSink(CDC& dc, const CBrush& ink) : m_dc(dc), m_ink(ink) {}
    void operator()(int x1, int y, int x2) { m_dc.PaintSpan(x1, y, x2, m_ink); }

private:
    CDC& m_dc;
    CBrush m_ink;
};

// Lists reused from call to call: the rotated selection draws one polygon per pixel.
struct CShapeLists {
    CSpanList outline;
    CSpanList inside;
};

CShapeLists& ClearedLists() {
    thread_local CShapeLists lists;
    lists.outline.Clear();
    lists.inside.Clear();
    return lists;
}

// The pen's pixels along a chain of points: one-pixel lines each leaving out their end point,
// or round-capped wide segments.
void CollectPenChain(const CPen& pen, const CPoint* points, int count, bool closed,
                     const CRect& clip, CSpanList& out) {
    if (pen.GetWidth() > 1) {
        RasterizeWidePolyline(points, count, closed, pen.GetWidth(), clip, out);
    } else {
        for (int i = 0; i + 1 < count; ++i)
            RasterizeThinLine(points[i], points[i + 1], clip, out);
        // Closing the chain sets every vertex, the first one included.
        if (closed && count >= 2)
            RasterizeThinLine(points[count - 1], points[0], clip, out);
    }
    out.Normalize();
}

// Outline with the pen, then what is left of the inside with the brush.
void PaintShape(CDC& dc, CShapeLists& lists) {
    if (!dc.GetCurrentPen().IsNull()) {
        CInkSink pen(dc, dc.GetCurrentPen().GetBrush());
        lists.outline.Emit(pen);
    }
    if (!dc.GetCurrentBrush().IsNull()) {
        lists.inside.Normalize();
        CInkSink brush(dc, dc.GetCurrentBrush());
        lists.inside.EmitMinus(lists.outline, brush);
    }
}

} // namespace

bool CDC::LineTo(int x, int y) {
    const CPoint from = std::exchange(m_state.ptCurrent, CPoint(x, y));
    if (GetSurfaceRect().IsRectEmpty())
        return false;
    PaintPenLine(from, {x, y});
    return true;
}

bool CDC::Polyline(const CPoint* points, int count) {
    if (!points || count < 2 || GetSurfaceRect().IsRectEmpty())
        return false;
    PaintPenOutline(points, count, false);
    return true;
}

void CDC::PaintPenLine(CPoint from, CPoint to) {
    const CPen& pen = m_state.pen;
    if (pen.IsNull())
        return;
    CInkSink sink(*this, pen.GetBrush());
    if (pen.GetWidth() > 1)
        RasterizeWideLine(from, to, pen.GetWidth(), GetSurfaceRect(), sink);
    else
        RasterizeThinLine(from, to, GetSurfaceRect(), sink);
}

void CDC::PaintPenOutline(const CPoint* points, int count, bool closed) {
    if (m_state.pen.IsNull() || !points || count <= 0)
        return;
    CSpanList& outline = ClearedLists().outline;
    CollectPenChain(m_state.pen, points, count, closed, GetSurfaceRect(), outline);
    CInkSink sink(*this, m_state.pen.GetBrush());
    outline.Emit(sink);
}

bool CDC::Rectangle(int left, int top, int right, int bottom) {
    const CRect clip = GetSurfaceRect();
    if (clip.IsRectEmpty())
        return false;
    CRect box(left, top, right, bottom);
    box.NormalizeRect();
    if (box.IsRectEmpty())
        return true;
    CShapeLists& lists = ClearedLists();
    if (!m_state.pen.IsNull()) {
        // A width-1 capsule along the border is exactly the border pixels, the single row or
        // column of a thin box included.
        const CPoint corners[4] = {{box.left, box.top},
                                   {box.right - 1, box.top},
                                   {box.right - 1, box.bottom - 1},
                                   {box.left, box.bottom - 1}};
        RasterizeWidePolyline(corners, 4, true, std::max(1, m_state.pen.GetWidth()), clip,
                              lists.outline);
        lists.outline.Normalize();
    }
    if (!m_state.brush.IsNull()) {
        const int x1 = std::max(box.left, clip.left);
        const int x2 = std::min(box.right - 1, clip.right);
        const int y2 = std::min(box.bottom - 1, clip.bottom);
        for (int y = std::max(box.top, clip.top); y < y2; ++y)
            lists.inside(x1, y, x2);
    }
    PaintShape(*this, lists);
    return true;
}

// With a pen the inside is the whole ellipse less the outline; without one it is the ellipse
// one pixel smaller, as the rectangle's.
bool CDC::Ellipse(int left, int top, int right, int bottom) {
    const CRect clip = GetSurfaceRect();
    if (clip.IsRectEmpty())
        return false;
    CRect box(left, top, right, bottom);
    box.NormalizeRect();
    if (box.IsRectEmpty())
        return true;
    CShapeLists& lists = ClearedLists();
    const bool outlined = !m_state.pen.IsNull();
    if (outlined) {
        RasterizeEllipseOutline(box, m_state.pen.GetWidth(), clip, lists.outline);
        lists.outline.Normalize();
    }
    if (!m_state.brush.IsNull()) {
        const CRect inner =
            outlined ? box : CRect(box.left, box.top, box.right - 1, box.bottom - 1);
        RasterizeEllipse(inner, clip, lists.inside);
    }
    PaintShape(*this, lists);
    return true;
}

bool CDC::Polygon(const CPoint* points, int count) {
    const CRect clip = GetSurfaceRect();
    if (!points || count < 2 || clip.IsRectEmpty())
        return false;
    CShapeLists& lists = ClearedLists();
    if (!m_state.pen.IsNull())
        CollectPenChain(m_state.pen, points, count, true, clip, lists.outline);
    if (!m_state.brush.IsNull())
        RasterizePolygon(points, count, clip, lists.inside);
    PaintShape(*this, lists);
    return true;
}

bool CDC::ExtFloodFill(int x, int y, COLORREF color, unsigned fillType) {
    const CBitmap* bmp = m_state.pBitmap;
    if (!bmp || bmp->IsNull())
        return false;
    bool filled = false;
    const CBrush ink = m_state.brush;
    auto paint = [&](int x1, int row, int x2) {
        filled = true;
        PaintSpan(x1, row, x2, ink);
    };
    RasterizeFloodFill(*bmp, {x, y}, color, fillType, paint);
    return filled;
}
