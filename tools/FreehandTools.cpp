// The tools that draw straight onto the frame while the mouse moves: the freehand pen
// (PenDown, PenDrag, PenUp) and the flood fill (FillDown).
#include "PenPressure.h"
#include "TavimoroView.h"

#include <algorithm>

// The stroke's pen stays selected into the frame surface from press to release, inside a
// saved state, so the segments chain through the surface's current position.
void CTavimoroView::PenDown(CPoint p, COLORREF colour, int width) {
    CDC* pFrame = GetActiveFrameDC();
    if (!pFrame)
        return;
    SaveUndo(0);
    m_bStrokeFirstPixel = false;
    if (m_nStrokeSaved != 0)
        pFrame->RestoreDC(m_nStrokeSaved);
    m_penStroke.DeleteObject();
    MakeStrokePen(m_penStroke, colour, width);
    m_nStrokeSaved = pFrame->SaveDC();
    pFrame->SelectObject(m_penStroke);
    if (width == 1) {
        // A thin line leaves out its last pixel, so a click would show nothing; the first
        // pixel is set in plain ink, also for a toned stroke.
        pFrame->SetPixel(p, colour);
        pFrame->MoveTo(p);
        m_bStrokeFirstPixel = true;
        m_ptStroke = p;
        m_crStroke = colour;
    } else {
        pFrame->MoveTo(p);
        pFrame->LineTo(p);
    }
    CRect r(p, p);
    r.InflateRect(width, width);
    ComposeCanvas(r);
    PresentCanvas(r);
}

void CTavimoroView::PenDrag(CPoint p, int button) {
    CDC* pFrame = GetActiveFrameDC();
    if (m_nStrokeSaved == 0 || !pFrame)
        return;
    if (m_bPressureWidth && button == 0) {
        // Each segment takes the width of its end point; the pen changes only when the
        // width does.
        const int width = PressureWidth(InkWidth(0), m_dPressure);
        if (width != m_penStroke.GetWidth()) {
            MakeStrokePen(m_penStroke, InkColour(0), width);
            pFrame->SelectObject(m_penStroke);
        }
    }
    // Grown by the stroke's own width too: the move's button flag may not be the button
    // that started the stroke.
    const int grow = std::max(InkWidth(button), m_penStroke.GetWidth());
    CRect r(pFrame->GetCurrentPosition(), p);
    r.NormalizeRect();
    r.InflateRect(grow, grow);
    pFrame->LineTo(p);
    if (m_bStrokeFirstPixel && p != m_ptStroke) {
        pFrame->SetPixel(m_ptStroke, m_crStroke);
        m_bStrokeFirstPixel = false;
    }
    ComposeCanvas(r);
    PresentCanvas(r);
}

void CTavimoroView::PenUp() {
    if (m_nStrokeSaved == 0)
        return;
    NextUndoSlot();
    SaveUndo(0);
    if (CDC* pFrame = GetActiveFrameDC())
        pFrame->RestoreDC(m_nStrokeSaved);
    m_nStrokeSaved = 0;
    m_penStroke.DeleteObject();
    m_nUndoTop = m_nUndoPos;
}

// The fill paints the 4-connected area of the other colour around p with the tone, the ink
// colour on its complement; a press on the ink colour or outside the frame paints nothing
// but is still one undo step.
void CTavimoroView::FillDown(CPoint p, COLORREF colour) {
    CDC* pFrame = GetActiveFrameDC();
    if (!pFrame)
        return;
    SaveUndo(0);
    NextUndoSlot();
    const int saved = pFrame->SaveDC();
    SelectFillInk(*pFrame, colour);
    pFrame->FloodFill(p.x, p.y, colour);
    pFrame->RestoreDC(saved);
    ComposeCanvas();
    PresentCanvas();
    m_nUndoTop = m_nUndoPos;
}
