// DrawToolPreview: the rubber band of the shape being dragged, or the floating selection,
// drawn on the work surface over the copy of the active frame.
#include "TavimoroView.h"

#include <cstdlib>

namespace {

bool IsLineTool(int tool) {
    return tool == TOOL_LINE || tool == TOOL_POLYLINE || tool == TOOL_PARALLEL_LINES;
}

bool IsRectangleTool(int tool) {
    return tool == TOOL_RECTANGLE || tool == TOOL_FILLED_RECTANGLE;
}

bool IsEllipseTool(int tool) {
    return tool == TOOL_ELLIPSE || tool == TOOL_FILLED_ELLIPSE;
}

} // namespace

void CTavimoroView::DrawToolPreview() {
    if (m_nTool == TOOL_FLOATING) {
        DrawFloatingSelection(true);
        return;
    }
    if (m_nPreviewWidth <= 0)
        return;

    if (IsLineTool(m_nTool)) {
        CPen pen;
        MakeShapePen(pen);
        const CPen oldPen = m_dcWork.SelectObject(pen);
        m_dcWork.MoveTo(m_ptStart);
        m_dcWork.LineTo(m_ptEnd);
        // A thin pen leaves out the end pixel; one more step puts it in.
        if (m_nPreviewWidth == 1)
            m_dcWork.LineTo(m_ptEnd.x - 1, m_ptEnd.y);
        m_dcWork.SelectObject(oldPen);
        return;
    }
    if (!IsRectangleTool(m_nTool) && !IsEllipseTool(m_nTool))
        return;

    const int saved = m_dcWork.SaveDC();
    const CBrush toneBrush = MakeToneBrush();
    if (m_nTool == TOOL_FILLED_RECTANGLE || m_nTool == TOOL_FILLED_ELLIPSE) {
        // The inside takes the work surface's black text and white background.
        m_dcWork.SelectObject(CPen(PS_SOLID, m_nPreviewWidth, m_crPreview));
        m_dcWork.SelectObject(toneBrush);
    } else {
        if (m_crPreview == CR_BLACK && m_nTone != 17)
            m_dcWork.SelectObject(CPen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                       m_nPreviewWidth, MakeToneLogBrush(CR_BLACK)));
        else
            m_dcWork.SelectObject(CPen(PS_SOLID, m_nPreviewWidth, CR_WHITE));
        m_dcWork.SelectStockObject(NULL_BRUSH);
    }

    if (IsRectangleTool(m_nTool)) {
        if (m_host.IsShiftDown())
            ConstrainSquare(CRect(m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y), m_ptStart,
                            m_ptEnd);
        CRect box(m_ptStart, m_ptEnd);
        box.NormalizeRect();
        m_dcWork.Rectangle(box);
    } else {
        const int rx = std::abs(m_ptStart.x - m_ptEnd.x);
        const int ry = std::abs(m_ptStart.y - m_ptEnd.y);
        m_dcWork.Ellipse(m_ptStart.x - rx, m_ptStart.y - ry, m_ptStart.x + rx, m_ptStart.y + ry);
    }
    m_dcWork.RestoreDC(saved);
}
