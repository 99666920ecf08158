// The one-key frame effects: Mirror and Negative, on the floating selection as it is shown
// or else on the whole frame, Mask, which takes ink from the neighbouring frames, and
// SwapColors. Whole frames are worked on in place, row by row, on the frame's own bits.
#include "TavimoroView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::uint8_t ReverseBits(std::uint8_t b) {
    b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Every byte's bits in reverse order, the bytes staying where they are.
std::uint64_t ReverseBitsInBytes(std::uint64_t v) {
    v = (v & 0xF0F0F0F0F0F0F0F0ull) >> 4 | (v & 0x0F0F0F0F0F0F0F0Full) << 4;
    v = (v & 0xCCCCCCCCCCCCCCCCull) >> 2 | (v & 0x3333333333333333ull) << 2;
    return (v & 0xAAAAAAAAAAAAAAAAull) >> 1 | (v & 0x5555555555555555ull) << 1;
}

// Pixel x of the row becomes pixel width − 1 − x; the padding after the last pixel keeps its
// bits. scratch holds a copy of the row while it is rewritten.
void MirrorRowHorizontally(std::uint8_t* row, int width, int stride, std::uint8_t* scratch) {
    std::memcpy(scratch, row, static_cast<std::size_t>(stride));
    if (width % 64 == 0) {
        // Whole words: reversing the word order and each byte's bits mirrors the row.
        const int words = width / 64;
        for (int k = 0; k < words; ++k) {
            std::uint64_t v;
            std::memcpy(&v, scratch + 8 * (words - 1 - k), 8);
            v = __builtin_bswap64(ReverseBitsInBytes(v));
            std::memcpy(row + 8 * k, &v, 8);
        }
        return;
    }
    // Reverse the whole stride, then move the pixels left over the padding that came first.
    const int shift = stride * 8 - width;
    const int byteShift = shift / 8;
    const int bitShift = shift % 8;
    const auto reversed = [&](int k) -> unsigned {
        return k < stride ? ReverseBits(scratch[stride - 1 - k]) : 0u;
    };
    const int bytes = (width + 7) / 8;
    for (int k = 0; k < bytes; ++k) {
        const unsigned hi = reversed(k + byteShift) << bitShift;
        const unsigned lo = bitShift == 0 ? 0u : reversed(k + byteShift + 1) >> (8 - bitShift);
        row[k] = static_cast<std::uint8_t>(hi | lo);
    }
    // The last byte's bits past the picture are padding: they keep their old values.
    if (width % 8 != 0) {
        const auto keep = static_cast<std::uint8_t>(0xFFu >> (width % 8));
        row[bytes - 1] =
            static_cast<std::uint8_t>((row[bytes - 1] & ~keep) | (scratch[bytes - 1] & keep));
    }
}

void MirrorFrame(CBitmap& frame, int direction) {
    const int width = frame.GetWidth();
    const int height = frame.GetHeight();
    const int stride = frame.GetStride();
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(stride));
    if (direction == 0) {
        for (int y = 0; y < height; ++y)
            MirrorRowHorizontally(frame.GetRow(y), width, stride, scratch.data());
        return;
    }
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(frame.GetRow(y), frame.GetRow(y) + stride, frame.GetRow(height - 1 - y));
}

bool IsWhitePixel(const CBitmap& colour, int x, int y) {
    return colour.GetPixelRow(y)[x] == PixelFromColor(CR_WHITE);
}

void SetMonoPixel(CBitmap& mono, int x, int y, bool bWhite) {
    std::uint8_t& byte = mono.GetRow(y)[x >> 3];
    const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
    byte = static_cast<std::uint8_t>(bWhite ? (byte | bit) : (byte & ~bit));
}

} // namespace

void CTavimoroView::Mirror(int direction) {
    EndDrag();
    CDC* pFrame = GetActiveFrameDC();
    CBitmap* pBitmap = pFrame ? pFrame->GetSelectedBitmap() : nullptr;
    if (!pBitmap)
        return;

    if (m_rcSelOrig.IsRectEmpty()) {
        SaveUndo(0);
        NextUndoSlot();
        MirrorFrame(*pBitmap, direction);
        m_nUndoTop = m_nUndoPos;
        SaveUndo(0);
        m_host.Invalidate(false);
        return;
    }

    // The selection as it is shown — scaled, transparent or not, with the frame showing
    // through — is what gets mirrored, from the work surface.
    ComposeCanvas();
    const CRect& r = m_rcSel;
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
    // The lift's undo step covers the mirror; its slot now holds the mirrored frame.
    SaveUndo(0);
    m_host.Invalidate(false);
}

void CTavimoroView::Negative() {
    EndDrag();
    CDC* pFrame = GetActiveFrameDC();
    if (!pFrame)
        return;

    if (m_rcSelOrig.IsRectEmpty()) {
        SaveUndo(0);
        pFrame->PatBlt(0, 0, m_nWidth, m_nHeight, DSTINVERT);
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
        inFrame.IntersectRect(m_rcSel, CRect(0, 0, m_nWidth, m_nHeight)))
        for (int y = inFrame.top; y < inFrame.bottom; ++y)
            for (int x = inFrame.left; x < inFrame.right; ++x)
                SetMonoPixel(*pBitmap, x, y, !IsWhitePixel(*m_pWorkBitmap, x, y));
    ClearSelection();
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
