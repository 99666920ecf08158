// Bringing a BMP picture into the frame: OnInsertBitmap. The picture becomes a floating
// selection at the frame's top-left corner, at its own size whatever the animation's.
#include "BmpFileReader.h"
#include "TavimoroView.h"

#include <string>

namespace {

constexpr const char* FILTER_BMP = "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||";

} // namespace

void CTavimoroView::OnInsertBitmap() {
    // The dialog is modal: no drag may be left holding the mouse under it.
    EndDrag();
    const auto path = m_host.GetOpenFileName(FILTER_BMP, "bmp");
    if (!path)
        return;
    CMonoPicture picture;
    const EBmpStatus nStatus = ReadBmpFile(*path, picture);
    CBitmap image;
    if (nStatus != BMP_OK ||
        !image.CreateBitmap(picture.m_nWidth, picture.m_nHeight, 1, 1, picture.m_bits.data())) {
        // Nothing changes: not the frame, not the selection, not the undo history.
        const char* reason =
            nStatus != BMP_OK ? GetBmpStatusText(nStatus) : GetBmpStatusText(BMP_BAD_SIZE);
        m_host.MessageBox("Cannot insert " + *path + ": " + reason + ".", "Error",
                          MB_OK | MB_ICONERROR);
        m_host.Invalidate(false);
        return;
    }
    // The floating selection lands first, so the undo step holds the frame as it is just
    // before the picture arrives.
    if (m_nTool == TOOL_FLOATING)
        CommitSelection();
    RecordUndoStep();
    FloatSelection(std::move(image), {0, 0, picture.m_nWidth, picture.m_nHeight});
    m_ptEnd = CPoint(0, 0);
    ComposeCanvas();
    PresentCanvas();
    m_host.Invalidate(false);
}
