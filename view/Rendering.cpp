// Assembling and showing the canvas: OnDraw, UpdateOnionLayer, ComposeCanvas, PresentCanvas
// and RefreshOverlays. Everything is assembled at 1:1 with block transfers; the zoom is
// applied once, when the host shows the compose surface.
#include "TavimoroView.h"

#include <algorithm>
#include <cmath>

namespace {

// The part of the picture a clip covers; the whole picture without one.
CRect ClipToPicture(const CRect* pClip, int width, int height) {
    const CRect picture(0, 0, width, height);
    if (!pClip)
        return picture;
    CRect r;
    r.IntersectRect(*pClip, picture);
    return r;
}

} // namespace

void CTavimoroView::OnDraw() {
    ComposeCanvas();
}

void CTavimoroView::UpdateOnionLayer() {
    const int v = 256 - static_cast<int>(std::trunc(256 * m_dOnionFade));
    const COLORREF crPrevTint = RGB((2 * v) % 256, (2 * v) % 256, v % 256);
    const COLORREF crNextTint = RGB(v % 256, (2 * v) % 256, (2 * v) % 256);
    const int f = m_nFrame;
    const int count = m_doc.GetFrameCount();

    // The first overlay replaces the surface, every further one is ANDed in, so a pixel
    // black in several overlays takes the AND of their tints.
    DWORD_ROP rop = SRCCOPY;
    bool bAny = false;
    auto overlay = [&](int i, COLORREF tint) {
        m_dcOnion.SetTextColor(tint);
        m_dcOnion.BitBlt(0, 0, m_nWidth, m_nHeight, m_doc.GetFrameDC(i), 0, 0, rop);
        rop = SRCAND;
        bAny = true;
    };
    const int n = m_doc.GetPrevOverlays();
    if (m_bPrevOverlay && n != 0 && f != 0) {
        const int k = std::min(n, f);
        for (int i = f - 1; i >= f - k; --i)
            overlay(i, crPrevTint);
    }
    const int m = m_doc.GetNextOverlays();
    if (m_bNextOverlay && m != 0 && f < count - 1) {
        const int last =
            static_cast<int>(std::min<long long>(f + static_cast<long long>(m), count - 1));
        for (int i = f + 1; i <= last; ++i)
            overlay(i, crNextTint);
    }
    if (!bAny)
        m_dcOnion.FillSolidRect({0, 0, m_nWidth, m_nHeight}, CR_WHITE);
}

void CTavimoroView::ComposeCanvas(const CRect* pClip) {
    const CRect r = ClipToPicture(pClip, m_nWidth, m_nHeight);
    if (r.IsRectEmpty())
        return;
    const int w = r.Width();
    const int h = r.Height();
    m_dcCompose.BitBlt(r.left, r.top, w, h, &m_dcOnion, r.left, r.top, SRCCOPY);
    m_dcWork.SetTextColor(CR_BLACK);
    m_dcWork.BitBlt(r.left, r.top, w, h, GetActiveFrameDC(), r.left, r.top, SRCCOPY);
    DrawToolPreview();
    // Black of the frame or the preview wins; where the work surface is white the onion
    // layer shows through.
    m_dcCompose.BitBlt(r.left, r.top, w, h, &m_dcWork, r.left, r.top, SRCAND);
}

void CTavimoroView::PresentCanvas(const CRect* pClip) {
    const CRect r = ClipToPicture(pClip, m_nWidth, m_nHeight);
    if (r.IsRectEmpty())
        return;
    m_host.PresentRect(ImageToClient(r));
}

void CTavimoroView::RefreshOverlays() {
    UpdateOnionLayer();
    m_host.Invalidate(false);
}
