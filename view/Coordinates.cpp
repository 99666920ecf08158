// Between window and picture: ClientToImage, ClampX, ClampY, ImageToClient, and SetZoom,
// which changes the scale between the two.
#include "TavimoroView.h"

#include <algorithm>

CPoint CTavimoroView::ClientToImage(CPoint point, bool bClamp) const {
    const CPoint scroll = m_host.GetScrollPosition();
    // Integer division truncates toward zero: a point just left of the picture still maps
    // to column 0 at zooms above 1.
    CPoint image((point.x + scroll.x - m_nMarginX) / m_nZoom,
                 (point.y + scroll.y - m_nMarginY) / m_nZoom);
    if (bClamp) {
        image.x = std::clamp(image.x, 0, m_nWidth);
        image.y = std::clamp(image.y, 0, m_nHeight);
    }
    return image;
}

int CTavimoroView::ClampX(int x) const {
    return x < 0 ? 0 : std::min(x, m_nWidth);
}

int CTavimoroView::ClampY(int y) const {
    return y < 0 ? 0 : std::min(y, m_nHeight);
}

CRect CTavimoroView::ImageToClient(const CRect& rc) const {
    const CPoint scroll = m_host.GetScrollPosition();
    const int z = m_nZoom;
    return {m_nMarginX + z * rc.left - scroll.x, m_nMarginY + z * rc.top - scroll.y,
            m_nMarginX + z * rc.right - scroll.x, m_nMarginY + z * rc.bottom - scroll.y};
}

void CTavimoroView::SetZoom(int n) {
    if (n >= ZOOM_MIN && n <= ZOOM_MAX && !m_bZoomLatch) {
        m_nZoom = n;
        m_host.SetScrollSizes({n * m_nWidth + 2 * m_nMarginX, n * m_nHeight + 2 * m_nMarginY},
                              {m_nWidth + 2 * m_nMarginX, m_nHeight + 2 * m_nMarginY}, {});

        // Keep the picture pixel under the mouse in view.
        CPoint image = ClientToImage(m_host.GetCursorPos(), false);
        image.x = std::min(image.x, m_nWidth);
        image.y = std::min(image.y, m_nHeight);
        const CSize screen = m_host.GetScreenSize();
        if (n * m_nWidth > screen.cx && m_nWidth > 0)
            m_host.SetScrollPos(SB_HORZ, m_host.GetScrollLimit(SB_HORZ) / m_nWidth * image.x);
        if (n * m_nHeight > screen.cy && m_nHeight > 0)
            m_host.SetScrollPos(SB_VERT, m_host.GetScrollLimit(SB_VERT) / m_nHeight * image.y);

        m_host.Invalidate(true);
    }
    // Reaching 30 latches: the call after it changes nothing but the latch and the field,
    // whatever it asks for (the zoom field echoes each value it is given back into here).
    m_bZoomLatch = n == ZOOM_MAX;
    m_host.SetZoomSpin(n);
}
