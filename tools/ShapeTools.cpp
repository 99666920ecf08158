// The shapes shown as a preview while the button is held and drawn onto the frame at the
// release: line, parallel lines, polyline, rectangles and ellipses. ShapeDown, ShapeDrag,
// EllipseDrag, PolylineDrag, CommitPolySegment, LineUp, BoxShapeUp,
// CaptureParallelReference and ConstrainParallel.
//
// Undo: the press keeps the picture before the shape (the polyline at its first vertex
// only); the release advances, records again and draws. A release with no shape pending
// (m_nPreviewWidth below 1) changes nothing.
#include "TavimoroView.h"

#include <algorithm>
#include <cstdlib>

namespace {

CRect GrownBox(CPoint a, CPoint b, int grow) {
    CRect r(a, b);
    r.NormalizeRect();
    r.InflateRect(grow, grow);
    return r;
}

// The box of an ellipse centred on `centre` through `end`.
CRect CentredBox(CPoint centre, CPoint end) {
    const int dx = std::abs(centre.x - end.x);
    const int dy = std::abs(centre.y - end.y);
    return {centre.x - dx, centre.y - dy, centre.x + dx, centre.y + dy};
}

// The union of the old and the new shape's boxes, one pixel more.
CRect ChangedArea(const CRect& oldBox, const CRect& newBox) {
    CRect r;
    r.UnionRect(oldBox, newBox);
    r.InflateRect(1, 1);
    return r;
}

} // namespace

void CTavimoroView::ShapeDown(CPoint point, COLORREF colour, int width) {
    SaveUndo(0);
    const CPoint q = ClientToImage(point, true);
    m_ptStart = q;
    m_ptEnd = q;
    if (m_nTool == TOOL_PARALLEL_LINES && m_dIntercept == 0.0)
        m_dIntercept = q.y - q.x * m_dSlope;
    m_crPreview = colour;
    m_nPreviewWidth = width;
    const CRect r = GrownBox(q, q, width);
    ComposeCanvas(r);
    PresentCanvas(r);
}

// Line, parallel line and rectangles: the end follows the mouse unclamped, so the shape may
// leave the frame and is clipped there.
void CTavimoroView::ShapeDrag(CPoint p) {
    if (m_nPreviewWidth < 1)
        return;
    const bool bRectangle = m_nTool == TOOL_RECTANGLE || m_nTool == TOOL_FILLED_RECTANGLE;
    const CRect oldBox = GrownBox(m_ptStart, m_ptEnd, m_nPreviewWidth);
    m_ptEnd = p;
    if (m_nTool == TOOL_PARALLEL_LINES && m_bParallelSet)
        ConstrainParallel();
    // The preview squares the end as it draws; squaring it here first makes the presented
    // area cover the square, which can reach past the mouse (left and down takes the larger
    // side).
    if (bRectangle && m_host.IsShiftDown())
        ConstrainSquare(CRect(m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y), m_ptStart, m_ptEnd);
    const CRect r = ChangedArea(oldBox, GrownBox(m_ptStart, m_ptEnd, m_nPreviewWidth));
    ComposeCanvas(r);
    PresentCanvas(r);
}

void CTavimoroView::EllipseDrag(CPoint p) {
    if (m_nPreviewWidth < 1)
        return;
    CRect oldBox = CentredBox(m_ptStart, m_ptEnd);
    oldBox.InflateRect(m_nPreviewWidth, m_nPreviewWidth);
    m_ptEnd = p;
    CRect newBox = CentredBox(m_ptStart, m_ptEnd);
    // A circle of the smaller radius, which the unconstrained box still holds.
    if (m_host.IsShiftDown())
        ConstrainSquare(newBox, m_ptStart, m_ptEnd);
    newBox.InflateRect(m_nPreviewWidth, m_nPreviewWidth);
    const CRect r = ChangedArea(oldBox, newBox);
    ComposeCanvas(r);
    PresentCanvas(r);
}

// Also called while no button is held: the polyline keeps the capture between clicks.
void CTavimoroView::PolylineDrag(CPoint point) {
    if (!m_bPolyActive || m_nPreviewWidth < 1)
        return;
    const CRect oldBox = GrownBox(m_ptStart, m_ptEnd, m_nPreviewWidth);
    m_ptEnd = ClientToImage(point, true);
    const CRect r = ChangedArea(oldBox, GrownBox(m_ptStart, m_ptEnd, m_nPreviewWidth));
    ComposeCanvas(r);
    PresentCanvas(r);
}

// The end pixel is left out: the next segment, or the closing zero-length one, sets it.
void CTavimoroView::CommitPolySegment() {
    CDC* pFrame = GetActiveFrameDC();
    if (!pFrame || m_nPreviewWidth < 1)
        return;
    CPen pen;
    MakeShapePen(pen);
    const int saved = pFrame->SaveDC();
    pFrame->SelectObject(pen);
    pFrame->MoveTo(m_ptStart);
    pFrame->LineTo(m_ptEnd);
    pFrame->RestoreDC(saved);
    // On the frame before the polyline's step is recorded, which a cancel never does.
    NoteFrameChanged();
    const CRect r = GrownBox(m_ptStart, m_ptEnd, m_nPreviewWidth);
    // Shown without the preview: the segment now sits on the frame.
    const int width = m_nPreviewWidth;
    m_nPreviewWidth = -1;
    ComposeCanvas(r);
    PresentCanvas(r);
    m_nPreviewWidth = width;
    m_ptStart = m_ptEnd;
}

void CTavimoroView::LineUp(int button) {
    CDC* pFrame = GetActiveFrameDC();
    if (!pFrame || m_nPreviewWidth < 1)
        return;
    NextUndoSlot();
    SaveUndo(0);
    CPen pen;
    MakeShapePen(pen);
    const int saved = pFrame->SaveDC();
    pFrame->SelectObject(pen);
    if (m_nTool == TOOL_PARALLEL_LINES && !m_bParallelSet)
        CaptureParallelReference();
    m_dIntercept = 0.0;
    pFrame->MoveTo(m_ptStart);
    pFrame->LineTo(m_ptEnd);
    // A thin pen leaves out the end pixel; one more step puts it in.
    if (m_nPreviewWidth == 1)
        pFrame->LineTo(m_ptEnd.x - 1, m_ptEnd.y);
    pFrame->RestoreDC(saved);
    // Grown by the shape's width too: a polyline started with one button may be ended by a
    // double-click of the other.
    const int grow = std::max(InkWidth(button), m_nPreviewWidth);
    const CRect r = GrownBox(m_ptStart, m_ptEnd, grow);
    m_nPreviewWidth = -1;
    ComposeCanvas(r);
    PresentCanvas(r);
    m_nUndoTop = m_nUndoPos;
}

void CTavimoroView::BoxShapeUp() {
    CDC* pFrame = GetActiveFrameDC();
    if (!pFrame || m_nPreviewWidth < 1)
        return;
    NextUndoSlot();
    SaveUndo(0);
    const bool bFilled = m_nTool == TOOL_FILLED_RECTANGLE || m_nTool == TOOL_FILLED_ELLIPSE;
    const int saved = pFrame->SaveDC();
    if (bFilled) {
        SelectFilledShapeInk(*pFrame, m_crPreview, m_nPreviewWidth);
    } else {
        CPen pen;
        MakeShapePen(pen);
        pFrame->SelectObject(pen);
        pFrame->SelectStockObject(NULL_BRUSH);
    }
    const bool bRectangle = m_nTool == TOOL_RECTANGLE || m_nTool == TOOL_FILLED_RECTANGLE;
    const CRect box = bRectangle ? GrownBox(m_ptStart, m_ptEnd, 0) : CentredBox(m_ptStart, m_ptEnd);
    if (bRectangle)
        pFrame->Rectangle(box);
    else
        pFrame->Ellipse(box);
    pFrame->RestoreDC(saved);
    // The preview stood in the same box: the shape replaces it there and nowhere else.
    CRect r = box;
    r.InflateRect(m_nPreviewWidth + 1, m_nPreviewWidth + 1);
    m_nPreviewWidth = -1;
    ComposeCanvas(r);
    PresentCanvas(r);
    m_nUndoTop = m_nUndoPos;
}

void CTavimoroView::CaptureParallelReference() {
    const bool bVert = m_ptEnd.x == m_ptStart.x;
    const bool bHorz = m_ptEnd.y == m_ptStart.y;
    m_dSlope = bVert || bHorz ? 0.0
                              : static_cast<double>(m_ptEnd.y - m_ptStart.y) /
                                    static_cast<double>(m_ptEnd.x - m_ptStart.x);
    m_bParallelVert = bVert;
    m_bParallelHorz = bHorz;
    m_bParallelSet = true;
    m_rcParallel = GrownBox(m_ptStart, m_ptEnd, 0);
}

// Keeps m_ptEnd on the line through the press point parallel to the reference. A steep
// reference is followed in y, a flat one in x, so the end moves smoothly with the mouse.
void CTavimoroView::ConstrainParallel() {
    if (m_dSlope == 0.0) {
        // A zero-length reference is both, and pins the end to the press point.
        if (m_bParallelVert)
            m_ptEnd.x = m_ptStart.x;
        if (m_bParallelHorz)
            m_ptEnd.y = m_ptStart.y;
        return;
    }
    if (m_rcParallel.Width() < m_rcParallel.Height())
        m_ptEnd.x = static_cast<int>((m_ptEnd.y - m_dIntercept) / m_dSlope);
    else
        m_ptEnd.y = static_cast<int>(m_ptEnd.x * m_dSlope + m_dIntercept);
}
