// The canvas's mouse messages and how they drive the tool engine: OnButtonDown, OnButtonUp,
// OnButtonDblClk, OnMouseMove, OnMouseWheel, and EndDrag for commands arriving mid-drag.
// The middle button is Undo (OnMButtonDown, with the undo code).
//
// The capture is the only record of a pressed button: a press while the view holds it is a
// polyline's next vertex or, with any other tool, the other button cancelling the drag.
// A release marks the document modified only through the undo step its tool records, so a
// click that changes nothing leaves the flag alone.
#include "TavimoroView.h"

#include <algorithm>
#include <string>

void CTavimoroView::OnButtonDown(CPoint point, int button) {
    if (!m_host.HasCapture()) {
        // The press draws its first dot or preview at once.
        OnToolDown(point, button);
        OnToolDrag(point, button);
        m_host.SetCapture();
    } else if (m_nTool == TOOL_POLYLINE) {
        OnToolDown(point, button);
        OnToolDrag(point, button);
    } else {
        CancelTool();
        m_host.ReleaseCapture();
    }
}

void CTavimoroView::OnButtonUp(CPoint point, int button) {
    if (!m_host.HasCapture() || m_nTool == TOOL_POLYLINE)
        return;
    OnToolUp(point, button);
    m_host.ReleaseCapture();
}

// Without the capture the second click of a double-click is not drawn, so a quick
// double-click with the pen leaves one dot.
void CTavimoroView::OnButtonDblClk(CPoint point, int button) {
    if (!m_host.HasCapture())
        return;
    OnToolUp(point, button);
    m_host.ReleaseCapture();
    if (m_nTool == TOOL_POLYLINE) {
        m_bPolyActive = false;
        m_nPreviewWidth = -1;
    }
}

void CTavimoroView::OnMouseMove(CPoint point, unsigned flags) {
    m_host.SetCanvasCursor(IDC_CANVAS_CROSS);
    // Negative values stay: left of or above the picture shows where the mouse is.
    const CPoint image = ClientToImage(point, false);
    m_host.ShowCursorText(std::to_string(std::min(image.x, m_nWidth)) + "," +
                          std::to_string(std::min(image.y, m_nHeight)));
    if (m_host.HasCapture())
        OnToolDrag(point, (flags & MK_RBUTTON) != 0 ? 1 : 0);
}

// One message is one zoom step whatever its size; only a plain forward notch zooms in.
bool CTavimoroView::OnMouseWheel(int delta) {
    SetZoom(delta == 120 ? m_nZoom + 1 : m_nZoom - 1);
    return true;
}

void CTavimoroView::EndDrag() {
    if (!m_host.HasCapture())
        return;
    // The release does not read its point; the button only sizes the area shown again.
    const CPoint unused;
    if (m_nTool == TOOL_POLYLINE)
        OnButtonDblClk(unused, 0);
    else
        OnButtonUp(unused, 0);
}
