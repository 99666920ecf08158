// Exchanging pictures with other programs: OnEditCopy, OnEditCut, OnEditPaste and their
// parts CopyRectToClipboard, CopySelectionToClipboard and PasteFromClipboard. The clipboard
// speaks packed 24-bit DIBs (Dib.h); the host turns them into what the desktop offers.
#include "Dib.h"
#include "TavimoroView.h"

#include <cstdint>
#include <vector>

void CTavimoroView::CopyRectToClipboard(const CRect& rect) {
    CRect r = rect;
    r.NormalizeRect();
    const CBitmap* pFrame = m_doc.GetFrameBitmap(m_nFrame);
    if (r.IsRectEmpty() || !pFrame)
        return;
    const std::vector<std::uint8_t> dib =
        EncodeDib(pFrame->GetBits(), pFrame->GetByteSize(), pFrame->GetWidth(), pFrame->GetHeight(),
                  r.left, r.top, r.Width(), r.Height());
    // A clipboard that cannot take it is not reported.
    if (!dib.empty())
        m_host.SetClipboardDib(dib);
}

// The selection's own picture, not as it is shown: a scaled selection goes out unscaled.
void CTavimoroView::CopySelectionToClipboard() {
    if (m_rcSel.IsRectEmpty())
        return;
    if (!m_pSelBitmap)
        LiftSelectionFromWork(m_rcSel.left, m_rcSel.top, m_rcSel.right, m_rcSel.bottom);
    if (!m_pSelBitmap)
        return;
    const CBitmap& image = *m_pSelBitmap;
    const std::vector<std::uint8_t> dib =
        EncodeDib(image.GetBits(), image.GetByteSize(), image.GetWidth(), image.GetHeight(), 0, 0,
                  image.GetWidth(), image.GetHeight());
    if (!dib.empty())
        m_host.SetClipboardDib(dib);
}

void CTavimoroView::PasteFromClipboard() {
    m_dcSel.SelectObject(static_cast<CBitmap*>(nullptr));
    m_pSelBitmap.reset();
    std::vector<std::uint8_t> dib;
    EDibStatus nStatus = m_host.GetClipboardDib(dib);
    CMonoPicture picture;
    if (nStatus == DIB_OK)
        nStatus = DecodeDib(dib.data(), dib.size(), picture);
    CBitmap image;
    if (nStatus == DIB_OK &&
        !image.CreateBitmap(picture.m_nWidth, picture.m_nHeight, 1, 1, picture.m_bits.data()))
        nStatus = DIB_TOO_LARGE;
    if (nStatus != DIB_OK) {
        m_host.MessageBox(GetDibMessage(nStatus), "", MB_OK);
        return;
    }
    // At the frame's top-left corner at its own size; what reaches past the frame is
    // clipped when drawn.
    FloatSelection(std::move(image), {0, 0, picture.m_nWidth, picture.m_nHeight});
}

void CTavimoroView::OnEditCopy() {
    EndDrag();
    if (m_nTool == TOOL_FLOATING)
        CopySelectionToClipboard();
    else
        CopyRectToClipboard({0, 0, m_nWidth, m_nHeight});
}

void CTavimoroView::OnEditCut() {
    EndDrag();
    RecordUndoStep();
    if (m_nTool == TOOL_FLOATING) {
        CopySelectionToClipboard();
        // Its place on the frame was made white when it was lifted; the tool stays floating
        // with nothing in it.
        ClearSelection();
    } else {
        CopyRectToClipboard({0, 0, m_nWidth, m_nHeight});
    }
    ComposeCanvas();
    PresentCanvas();
}

// A failed paste leaves the tool floating with nothing in it, and the undo step recorded
// before it gives back the unchanged picture.
void CTavimoroView::OnEditPaste() {
    EndDrag();
    if (m_nTool == TOOL_FLOATING)
        CommitSelection();
    RecordUndoStep();
    PasteFromClipboard();
    m_nTool = TOOL_FLOATING;
    m_ptEnd = CPoint(0, 0);
    m_nHandle = 10;
    ComposeCanvas();
    PresentCanvas();
}
