// The one-key frame effects: Mirror and Negative, on the floating selection as it is shown
// or else on the whole frame, Mask, which takes ink from the neighbouring frames, and
// SwapColors, and GetShownSelRect, where they find the floating selection. Whole frames are worked
// on in place, on the frame's own bits (FrameBits.h).
#include "FrameBits.h"
#include "TavimoroView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool IsWhitePixel(const CBitmap& colour, int x, int y) {
    return colour.GetPixelRow(y)[x] == PixelFromColor(CR_WHITE);
}

void SetMonoPixel(CBitmap& mono, int x, int y, bool bWhite) {
    std::uint8_t& byte = mono.GetRow(y)[x >> 3];
    const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
    byte = static_cast<std::uint8_t>(bWhite ? (byte | bit) : (byte & ~bit));
}

} // namespace

// A turned or distorted selection reaches past m_rcSel: the box around its quadrilateral,
// corner pixels included, so that no shown pixel is dropped with the selection.
CRect CTavimoroView::GetShownSelRect() const {
    if (m_nSelMode != SELMODE_ROTATE && m_nSelMode != SELMODE_DISTORT)
        return m_rcSel;
    CRect r(m_ptQuad[0], m_ptQuad[0]);
    for (const CPoint& p : m_ptQuad)
        r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x),
             std::max(r.bottom, p.y)};
    r.right += 1;
    r.bottom += 1;
    return r;
}

void CTavimoroView::Mirror(int direction) {
    EndDrag();
    CDC* pFrame = GetActiveFrameDC();
    CBitmap* pBitmap = pFrame ? pFrame->GetSelectedBitmap() : nullptr;
    if (!pBitmap)
        return;

    if (m_rcSelOrig.IsRectEmpty()) {
        SaveUndo(0);
        NextUndoSlot();
        MirrorFrameBits(*pBitmap, direction);
        m_nUndoTop = m_nUndoPos;
        SaveUndo(0);
        m_host.Invalidate(false);
        return;
    }

    // The selection as it is shown — scaled, transparent or not, with the frame showing
    // through — is what gets mirrored, from the work surface.
    ComposeCanvas();
    const CRect r = GetShownSelRect();
    CRect inFrame;
    if (m_pWorkBitmap && inFrame.IntersectRect(r, CRect(0, 0, m_nWidth, m_nHeight))) {
        for (int y = inFrame.top; y < inFrame.bottom; ++y) {
            for (int x = inFrame.left; x < inFrame.right; ++x) {
                const int sx = direction == 0 ? r.left + r.right - 1 - x : x;
                const int sy = direction == 0 ? y : r.top + r.bottom - 1 - y;
                // What lands from outside the frame was never shown: paper.
                const bool bInside = sx >= 0 && sx < m_nWidth && sy >= 0 && sy < m_nHeight;
                SetMonoPixel(*pBitmap, x, y, !bInside || IsWhitePixel(*m_pWorkBitmap, sx, sy));
            }
        }
    }
    ClearSelection();
    NoteFrameChanged();
    // The lift's undo step covers the mirror; its slot now holds the mirrored frame.
    SaveUndo(0);
    m_host.Invalidate(false);
}

void CTavimoroView::Negative() {
    EndDrag();
    CDC* pFrame = GetActiveFrameDC();
    if (!pFrame || !pFrame->GetSelectedBitmap())
        return;

    if (m_rcSelOrig.IsRectEmpty()) {
        SaveUndo(0);
        InvertFrameBits(*pFrame->GetSelectedBitmap());
        NextUndoSlot();
        SaveUndo(0);
        m_nUndoTop = m_nUndoPos;
        m_host.Invalidate(true);
        return;
    }

    ComposeCanvas();
    CRect inFrame;
    CBitmap* pBitmap = pFrame->GetSelectedBitmap();
    if (pBitmap && m_pWorkBitmap &&
        inFrame.IntersectRect(GetShownSelRect(), CRect(0, 0, m_nWidth, m_nHeight)))
        for (int y = inFrame.top; y < inFrame.bottom; ++y)
            for (int x = inFrame.left; x < inFrame.right; ++x)
                SetMonoPixel(*pBitmap, x, y, !IsWhitePixel(*m_pWorkBitmap, x, y));
    ClearSelection();
    NoteFrameChanged();
    ComposeCanvas();
    PresentCanvas();
    m_host.Invalidate(true);
    m_bCanUndo = true;
}

// A pixel turns black where the previous frame has ink and the next one has none; no pixel
// turns white. Only between two frames.
void CTavimoroView::Mask() {
    const int count = m_doc.GetFrameCount();
    if (m_nFrame <= 0 || m_nFrame >= count - 1)
        return;
    EndDrag();
    if (m_nTool == TOOL_FLOATING)
        CommitSelection();
    CBitmap* pActive = m_doc.GetFrameBitmap(m_nFrame);
    const CBitmap* pPrev = m_doc.GetFrameBitmap(m_nFrame - 1);
    const CBitmap* pNext = m_doc.GetFrameBitmap(m_nFrame + 1);
    if (!pActive || !pPrev || !pNext)
        return;
    RecordUndoStep();
    std::uint8_t* active = pActive->GetBits();
    const std::uint8_t* prev = pPrev->GetBits();
    const std::uint8_t* next = pNext->GetBits();
    // Bit 1 is white: active AND (previous OR NOT next).
    const std::size_t size = pActive->GetByteSize();
    for (std::size_t i = 0; i < size; ++i)
        active[i] = static_cast<std::uint8_t>(active[i] & (prev[i] | ~next[i]));
    m_nUndoTop = m_nUndoPos;
    m_host.Invalidate(false);
}

void CTavimoroView::SwapColors() {
    std::swap(m_crPrimary, m_crSecondary);
}
