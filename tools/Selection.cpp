// The floating selection's life: FloatSelection (what every maker of a floating selection
// does with its picture), ClearSelection and CommitSelection (pasting it into the frame).
#include "TavimoroView.h"

void CTavimoroView::FloatSelection(CBitmap&& bitmap, const CRect& rcOrig) {
    m_dcSel.SelectObject(static_cast<CBitmap*>(nullptr));
    m_pSelBitmap = std::make_unique<CBitmap>(std::move(bitmap));
    m_dcSel.SelectObject(m_pSelBitmap.get());
    m_rcSelOrig = rcOrig;
    m_rcSel = rcOrig;
    m_ptQuad[0] = {rcOrig.left, rcOrig.top};
    m_ptQuad[1] = {rcOrig.right, rcOrig.top};
    m_ptQuad[2] = {rcOrig.right, rcOrig.bottom};
    m_ptQuad[3] = {rcOrig.left, rcOrig.bottom};
    m_fAngle = 0.0f;
    m_ptRotCentre = {(rcOrig.left + rcOrig.right) / 2, (rcOrig.top + rcOrig.bottom) / 2};
    m_ptCentre = m_ptRotCentre;
    m_nTool = TOOL_FLOATING;
}

void CTavimoroView::ClearSelection() {
    m_rcSelOrig.SetRectEmpty();
    m_rcSel.SetRectEmpty();
    for (CPoint& corner : m_ptQuad)
        corner = CPoint();
}

// No undo step of its own: the step recorded when the selection was made covers it.
void CTavimoroView::CommitSelection() {
    if (!m_rcSelOrig.IsRectEmpty() && !m_rcSel.IsRectEmpty()) {
        DrawFloatingSelection(false);
        ClearSelection();
    }
    ComposeCanvas();
    PresentCanvas();
}
