// Lettering: OnTextTool. The text the user typed in the font dialog arrives as a floating
// selection, black on white, at the frame's top-left corner; from there it is placed like
// any selection. The host renders it (a 1-bit picture, no smoothing) in the chosen font.
#include "TavimoroView.h"

#include <string>

void CTavimoroView::OnTextTool() {
    EndDrag();
    std::string text;
    CTextFont font;
    if (!m_host.RunFontDlgEt(text, font))
        return;
    if (m_nTool == TOOL_FLOATING)
        CommitSelection();
    CBitmap image = m_host.RenderText(text, font);
    // Nothing typed: nothing floats and nothing is recorded.
    if (image.IsNull() || !image.IsMonochrome())
        return;
    // The step's lower slot: the frame before the text lands.
    SaveUndo(0);
    const CRect rc(0, 0, image.GetWidth(), image.GetHeight());
    FloatSelection(std::move(image), rc);
    // The frame is still unchanged: the text only floats above it.
    NextUndoSlot();
    SaveUndo(0);
    ComposeCanvas(rc);
    PresentCanvas();
}
