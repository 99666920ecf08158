// The floating selection's life: FloatSelection (what every maker of a floating selection
// does with its picture), LiftSelection and LiftSelectionFromWork, ClearSelection and
// CommitSelection (pasting it into the frame), and the commands of the "Select" bar that set
// how it is handled, OnSelMode and OnSelTransparent.
#include "CommandIds.h"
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
    // Until a composition draws it elsewhere, the picture counts as shown where it starts.
    m_rcSelShown = rcOrig;
    m_nTool = TOOL_FLOATING;
}

void CTavimoroView::LiftSelection(int left, int top, int right, int bottom) {
    LiftSelectionFrom(GetActiveFrameDC(), {left, top, right, bottom});
}

void CTavimoroView::LiftSelectionFromWork(int left, int top, int right, int bottom) {
    // From the colour surface, its background colour (white) becomes paper and every other
    // colour ink.
    m_dcWork.SetBkColor(CR_WHITE);
    LiftSelectionFrom(&m_dcWork, {left, top, right, bottom});
}

void CTavimoroView::LiftSelectionFrom(const CDC* pSource, const CRect& rc) {
    CBitmap image;
    if (!image.CreateBitmap(rc.Width(), rc.Height(), 1, 1, nullptr))
        return;
    CDC dc;
    dc.SelectObject(&image);
    // The frame has no pixels past its edges; the picture is paper there.
    dc.FillSolidRect({0, 0, rc.Width(), rc.Height()}, CR_WHITE);
    CRect inFrame;
    if (inFrame.IntersectRect(rc, CRect(0, 0, m_nWidth, m_nHeight)))
        dc.BitBlt(inFrame.left - rc.left, inFrame.top - rc.top, inFrame.Width(), inFrame.Height(),
                  pSource, inFrame.left, inFrame.top, SRCCOPY);
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
    FloatSelection(std::move(image), rc);
}

void CTavimoroView::ClearSelection() {
    m_rcSelOrig.SetRectEmpty();
    m_rcSel.SetRectEmpty();
    for (CPoint& corner : m_ptQuad)
        corner = CPoint();
}

// No undo step of its own: the step recorded when the selection was made covers it. The
// picture still changes, also after a save that came between.
void CTavimoroView::CommitSelection() {
    if (!m_rcSelOrig.IsRectEmpty() && !m_rcSel.IsRectEmpty()) {
        DrawFloatingSelection(false);
        ClearSelection();
        NoteFrameChanged();
    }
    ComposeCanvas();
    PresentCanvas();
}

void CTavimoroView::OnSelMode(int id) {
    m_nSelMode = id - ID_SELMODE_SCALE;
}

// The drag in progress, if any, holds nothing any more: the picture is shown again as it is.
void CTavimoroView::OnSelTransparent() {
    m_bTransparent = !m_bTransparent;
    m_nHandle = 10;
    ComposeCanvas();
    PresentCanvas();
}
