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

    // Each side's frames are ANDed first in 1 bit (black where any is black) and tinted in
    // one pass; the first side replaces the surface, the second is ANDed in. The pixels are
    // those of tinting every frame on its own: a tint ANDed with itself stays the tint, and
    // the onion surface keeps its white background colour, so white stays white.
    DWORD_ROP rop = SRCCOPY;
    bool bAny = false;
    auto overlay = [&](int first, int last, COLORREF tint) {
        CDC* source = m_doc.GetFrameDC(first);
        if (last > first) {
            m_dcOnionMask.BitBlt(0, 0, m_nWidth, m_nHeight, source, 0, 0, SRCCOPY);
            for (int i = first + 1; i <= last; ++i)
                m_dcOnionMask.BitBlt(0, 0, m_nWidth, m_nHeight, m_doc.GetFrameDC(i), 0, 0, SRCAND);
            source = &m_dcOnionMask;
        }
        m_dcOnion.SetTextColor(tint);
        m_dcOnion.BitBlt(0, 0, m_nWidth, m_nHeight, source, 0, 0, rop);
        rop = SRCAND;
        bAny = true;
    };
    const int n = m_doc.GetPrevOverlays();
    if (m_bPrevOverlay && n != 0 && f != 0)
        overlay(f - std::min(n, f), f - 1, crPrevTint);
    const int m = m_doc.GetNextOverlays();
    if (m_bNextOverlay && m != 0 && f < count - 1)
        overlay(f + 1,
                static_cast<int>(std::min<long long>(f + static_cast<long long>(m), count - 1)),
                crNextTint);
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
