// The memory store from the view's side: MemoryOperation stores the active frame or stamps a
// stored picture onto it.
#include "TavimoroView.h"

void CTavimoroView::MemoryOperation(bool bStore, int index) {
    if (bStore) {
        // A copy for later: nothing on the canvas, in the history or in the flag changes.
        m_doc.StoreInMemory(m_nFrame);
        m_host.RefreshMemoryPanel();
        return;
    }
    const auto& memory = m_doc.GetMemoryList();
    if (index < 0 || index >= static_cast<int>(memory.size()))
        return;
    if (m_nTool == TOOL_FLOATING)
        CommitSelection();
    CDC* pFrame = GetActiveFrameDC();
    if (!pFrame)
        return;
    RecordUndoStep();
    // The stored black pixels join the frame's; its white pixels leave the frame alone.
    CDC stored;
    stored.SelectObject(memory[static_cast<std::size_t>(index)].get());
    pFrame->BitBlt(0, 0, m_nWidth, m_nHeight, &stored, 0, 0, SRCAND);
    stored.SelectObject(static_cast<CBitmap*>(nullptr));
    ComposeCanvas();
    PresentCanvas();
    m_nUndoTop = m_nUndoPos;
}
