// DrawFloatingSelection: the floating selection's pixels onto the work surface (its preview)
// or into the active frame (its commit). Scale modes stretch the picture into m_rcSel;
// rotate and distort map each source pixel to its own small quadrilateral inside m_ptQuad
// (SelQuadPixels.h). A preview remembers where it drew (m_rcSelShown), so that the next
// drag step or release recomposes only that place and the new one.
#include "PixelHelpers.h"
#include "SelQuadPixels.h"
#include "TavimoroView.h"

namespace {

bool IsQuadMode(int mode) {
    return mode == SELMODE_ROTATE || mode == SELMODE_DISTORT;
}

} // namespace

void CTavimoroView::DrawFloatingSelection(bool bToWork) {
    CDC* pTarget = bToWork ? &m_dcWork : GetActiveFrameDC();
    if (!pTarget)
        return;
    const int sw = m_rcSelOrig.Width();
    const int sh = m_rcSelOrig.Height();
    if (bToWork) {
        // A pixel to spare around the quadrilateral's box, for the polygons' pen.
        m_rcSelShown = GetShownSelRect();
        if (IsQuadMode(m_nSelMode))
            m_rcSelShown.InflateRect(1, 1);
    }

    if (IsQuadMode(m_nSelMode) && m_pSelBitmap) {
        CBitmap* pTargetBitmap = pTarget->GetSelectedBitmap();
        if (sw <= 0 || sh <= 0 || !pTargetBitmap)
            return;
        CRect box = GetShownSelRect();
        box.InflateRect(1, 1);
        // Wholly off the picture, no polygon lands on a pixel.
        if (!box.IntersectRect(box, CRect(0, 0, m_nWidth, m_nHeight)))
            return;
        const int saved = pTarget->SaveDC();
        if (!m_bTransparent) {
            DrawQuadPixels(*pTarget, *m_pSelBitmap, m_ptQuad, sw, sh);
        } else {
            // Draw opaque, then AND the old picture back in: white selection pixels give the
            // old picture back, black ones stay black. Only the box can change.
            m_pSelCopy = std::make_unique<CBitmap>();
            const bool bMade =
                pTargetBitmap->IsMonochrome()
                    ? m_pSelCopy->CreateBitmap(box.Width(), box.Height(), 1, 1, nullptr)
                    : m_pSelCopy->CreateCompatibleBitmap(box.Width(), box.Height());
            if (bMade) {
                CBitmap* pOld = m_dcSel.SelectObject(m_pSelCopy.get());
                m_dcSel.BitBlt(0, 0, box.Width(), box.Height(), pTarget, box.left, box.top,
                               SRCCOPY);
                DrawQuadPixels(*pTarget, *m_pSelBitmap, m_ptQuad, sw, sh);
                pTarget->BitBlt(box.left, box.top, box.Width(), box.Height(), &m_dcSel, 0, 0,
                                SRCAND);
                m_dcSel.SelectObject(pOld);
            }
            m_pSelCopy.reset();
        }
        pTarget->RestoreDC(saved);
        return;
    }

    if (m_rcSelOrig.IsRectEmpty() || m_rcSel.IsRectEmpty())
        return;
    const long long dw = m_rcSel.Width();
    const long long dh = m_rcSel.Height();
    const int left = ClampX(m_rcSel.left);
    const int right = ClampX(m_rcSel.right);
    const int top = ClampY(m_rcSel.top);
    const int bottom = ClampY(m_rcSel.bottom);
    // The part of the picture that lands inside the frame, in source pixels.
    const auto sx = static_cast<int>(static_cast<long long>(left - m_rcSel.left) * sw / dw);
    const auto sy = static_cast<int>(static_cast<long long>(top - m_rcSel.top) * sh / dh);
    const auto srcWidth =
        static_cast<int>(static_cast<long long>(right - m_rcSel.right) * sw / dw + sw) - sx;
    const auto srcHeight =
        static_cast<int>(static_cast<long long>(bottom - m_rcSel.bottom) * sh / dh + sh) - sy;
    pTarget->StretchBlt(left, top, right - left, bottom - top, &m_dcSel, sx, sy, srcWidth,
                        srcHeight, m_bTransparent ? SRCAND : SRCCOPY);
}
