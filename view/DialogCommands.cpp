// The view's two dialogs: OnViewZoom (the zoom factor) and OnViewProperties (the animation's
// default time exposure). The dialogs check their fields; values outside those ranges are
// ignored here too, since a zoom of 0 would break every coordinate conversion.
#include "TavimoroView.h"

namespace {

constexpr int DEFAULT_TIME_MIN = 1;
constexpr int DEFAULT_TIME_MAX = 65535;

} // namespace

// Sets the zoom directly: unlike SetZoom it keeps the scroll position and leaves the
// toolbar's zoom field as it was.
void CTavimoroView::OnViewZoom() {
    int zoom = m_nZoom;
    if (!m_host.RunViewOptionDlg(zoom) || zoom < ZOOM_MIN || zoom > ZOOM_MAX)
        return;
    m_nZoom = zoom;
    m_host.SetScrollSizes({zoom * m_nWidth + 2 * m_nMarginX, zoom * m_nHeight + 2 * m_nMarginY}, {},
                          {});
    m_host.Invalidate(true);
}

void CTavimoroView::OnViewProperties() {
    int time = m_doc.GetDefaultTime();
    if (!m_host.RunAnimPropertyDlg(time) || time < DEFAULT_TIME_MIN || time > DEFAULT_TIME_MAX)
        return;
    m_doc.SetDefaultTime(time);
}
