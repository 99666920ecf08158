// DrawFloatingSelection: the floating selection's pixels onto the work surface (its preview)
// or into the active frame (its commit). Scale modes stretch the picture into m_rcSel;
// rotate and distort map each source pixel to its own small quadrilateral inside m_ptQuad.
#include "PixelHelpers.h"
#include "TavimoroView.h"

namespace {

// A point between a and b at num / den of the way, each coordinate truncated toward zero.
// Wide arithmetic: corners dragged far off the picture must not overflow.
CPoint Between(CPoint a, CPoint b, long long num, long long den) {
    return {static_cast<int>(((den - num) * a.x + num * b.x) / den),
            static_cast<int>(((den - num) * a.y + num * b.y) / den)};
}

bool IsWhite(const CBitmap& bitmap, int x, int y) {
    if (x >= bitmap.GetWidth() || y >= bitmap.GetHeight())
        return true;
    return (bitmap.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

// One four-point polygon per source pixel, white or black with the stock pen and brush.
void DrawQuadPixels(CDC& dc, const CBitmap& source, const CPoint (&quad)[4], int sw, int sh) {
    for (int i = 0; i < sh; ++i) {
        const CPoint left0 = Between(quad[0], quad[3], i, sh);
        const CPoint right0 = Between(quad[1], quad[2], i, sh);
        const CPoint left1 = Between(quad[0], quad[3], i + 1, sh);
        const CPoint right1 = Between(quad[1], quad[2], i + 1, sh);
        CPoint top = left0;
        CPoint bottom = left1;
        bool bWhite = false;
        dc.SelectStockObject(BLACK_PEN);
        dc.SelectStockObject(BLACK_BRUSH);
        for (int j = 0; j < sw; ++j) {
            const CPoint nextTop = Between(left0, right0, j + 1, sw);
            const CPoint nextBottom = Between(left1, right1, j + 1, sw);
            const bool bPixelWhite = IsWhite(source, j, i);
            if (bPixelWhite != bWhite) {
                bWhite = bPixelWhite;
                dc.SelectStockObject(bWhite ? WHITE_PEN : BLACK_PEN);
                dc.SelectStockObject(bWhite ? WHITE_BRUSH : BLACK_BRUSH);
            }
            const CPoint polygon[4] = {top, nextTop, nextBottom, bottom};
            dc.Polygon(polygon, 4);
            top = nextTop;
            bottom = nextBottom;
        }
    }
}

} // namespace

void CTavimoroView::DrawFloatingSelection(bool bToWork) {
    CDC* pTarget = bToWork ? &m_dcWork : GetActiveFrameDC();
    if (!pTarget)
        return;
    const int sw = m_rcSelOrig.Width();
    const int sh = m_rcSelOrig.Height();

    if ((m_nSelMode == SELMODE_ROTATE || m_nSelMode == SELMODE_DISTORT) && m_pSelBitmap) {
        CBitmap* pTargetBitmap = pTarget->GetSelectedBitmap();
        if (sw <= 0 || sh <= 0 || !pTargetBitmap)
            return;
        const int saved = pTarget->SaveDC();
        if (!m_bTransparent) {
            DrawQuadPixels(*pTarget, *m_pSelBitmap, m_ptQuad, sw, sh);
        } else {
            // Draw opaque, then AND the old picture back in: white selection pixels give the
            // old picture back, black ones stay black.
            m_pSelCopy = std::make_unique<CBitmap>(CopyBitmap(*pTargetBitmap));
            DrawQuadPixels(*pTarget, *m_pSelBitmap, m_ptQuad, sw, sh);
            CBitmap* pOld = m_dcSel.SelectObject(m_pSelCopy.get());
            pTarget->BitBlt(0, 0, m_nWidth, m_nHeight, &m_dcSel, 0, 0, SRCAND);
            m_dcSel.SelectObject(pOld);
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
