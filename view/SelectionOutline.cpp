// The selection's outline on the window: DrawSelFrame and DrawSelQuad invert it over what
// the window shows (drawn twice, it is gone again), GetSelOutline is the one a presentation
// draws over the fresh picture, and MakeSelFrameOutline and MakeSelQuadOutline place either
// kind in client coordinates. The outline never touches a frame.
#include "TavimoroView.h"

namespace {

void AddHandle(CSelOutline& outline, CPoint p) {
    outline.ptHandle[outline.nHandles++] = p;
}

} // namespace

void CTavimoroView::DrawSelFrame(const CRect& rect, int size) {
    CSelOutline outline;
    if (MakeSelFrameOutline(rect, size, outline))
        m_host.InvertOutline(outline);
}

void CTavimoroView::DrawSelQuad(const CPoint (&quad)[4], int size) {
    CSelOutline outline;
    if (MakeSelQuadOutline(quad, size, outline))
        m_host.InvertOutline(outline);
}

bool CTavimoroView::GetSelOutline(CSelOutline& outline) const {
    if (m_nSelMode == SELMODE_ROTATE || m_nSelMode == SELMODE_DISTORT)
        return MakeSelQuadOutline(m_ptQuad, 4, outline);
    return MakeSelFrameOutline(m_rcSel, 4, outline);
}

// The border runs along the rectangle's outermost window pixels; edge-middle handles in the
// scale modes, corner handles in every mode but the uniform scale (the rubber band of the
// rotate and distort modes has them too).
bool CTavimoroView::MakeSelFrameOutline(const CRect& rect, int size, CSelOutline& outline) const {
    if (rect.IsRectEmpty())
        return false;
    const CRect w = ImageToClient(rect);
    outline = CSelOutline();
    outline.nHalfSize = size;
    outline.ptCorner[0] = {w.left, w.top};
    outline.ptCorner[1] = {w.right - 1, w.top};
    outline.ptCorner[2] = {w.right - 1, w.bottom - 1};
    outline.ptCorner[3] = {w.left, w.bottom - 1};
    const int midX = (w.left + w.right) / 2;
    const int midY = (w.top + w.bottom) / 2;
    if (m_nSelMode == SELMODE_SCALE || m_nSelMode == SELMODE_UNIFORM_SCALE) {
        AddHandle(outline, {midX, w.top});
        AddHandle(outline, {midX, w.bottom});
        AddHandle(outline, {w.left, midY});
        AddHandle(outline, {w.right, midY});
    }
    if (m_nSelMode != SELMODE_UNIFORM_SCALE) {
        AddHandle(outline, {w.left, w.top});
        AddHandle(outline, {w.right, w.top});
        AddHandle(outline, {w.right, w.bottom});
        AddHandle(outline, {w.left, w.bottom});
    }
    return true;
}

// Nothing while the corners add up to zero on both axes: the cleared quadrilateral.
bool CTavimoroView::MakeSelQuadOutline(const CPoint (&quad)[4], int size,
                                       CSelOutline& outline) const {
    long long sumX = 0;
    long long sumY = 0;
    for (const CPoint& p : quad) {
        sumX += p.x;
        sumY += p.y;
    }
    if (sumX == 0 && sumY == 0)
        return false;
    outline = CSelOutline();
    outline.nHalfSize = size;
    for (int i = 0; i < 4; ++i) {
        const CPoint p = ImageToClient(CRect(quad[i], quad[i])).TopLeft();
        outline.ptCorner[i] = p;
        AddHandle(outline, p);
    }
    return true;
}
