// The zoom keys: OnZoomIn, OnZoomOut and OnZoomFit, with FitZoom. They step the zoom as
// the wheel does, through SetZoom.
#include "TavimoroView.h"

#include <algorithm>

// SetZoom's latch holds one call back after reaching 30 (the zoom field's echo); a key asks
// for one definite zoom, so the latch is released first.
void CTavimoroView::OnZoomIn() {
    if (m_nZoom >= ZOOM_MAX)
        return;
    m_bZoomLatch = false;
    SetZoom(m_nZoom + 1);
}

void CTavimoroView::OnZoomOut() {
    if (m_nZoom <= ZOOM_MIN)
        return;
    m_bZoomLatch = false;
    SetZoom(m_nZoom - 1);
}

void CTavimoroView::OnZoomFit() {
    const CSize client = m_host.GetClientSize();
    const int zoom = FitZoom({m_nWidth, m_nHeight}, client, m_nMarginY);
    if (zoom == 0)
        return;
    m_bZoomLatch = false;
    SetZoom(zoom);
    // The side margins are as wide as half the screen's height: the picture is brought
    // into the middle of the window.
    const int x = m_nMarginX + (zoom * m_nWidth - client.cx) / 2;
    m_host.SetScrollPos(SB_HORZ, std::clamp(x, 0, std::max(0, m_host.GetScrollLimit(SB_HORZ))));
    m_host.SetScrollPos(SB_VERT, 0);
}

// Only the margin above the picture takes room: the one below and the side margins may be
// scrolled out of sight.
int CTavimoroView::FitZoom(CSize picture, CSize client, int marginY) {
    if (picture.cx <= 0 || picture.cy <= 0 || client.cx <= 0 || client.cy <= 0)
        return 0;
    const int across = client.cx / picture.cx;
    const int down = (client.cy - marginY) / picture.cy;
    return std::clamp(std::min(across, down), ZOOM_MIN, ZOOM_MAX);
}
