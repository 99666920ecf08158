// Moving between frames and changing the frame list at the active position: OnFramePrevious,
// OnFrameNext, OnFrameInsert, OnFrameDelete, OnFrameClear, the navigator's OnNavFirst,
// OnNavBackTen, OnNavBack, OnNavForward, OnNavForwardTen and OnNavLast, and what they all
// share, BeginFrameCommand (and LandSelection, which saves and exports use too) and
// ShowActiveFrame.
#include "TavimoroView.h"

void CTavimoroView::BeginFrameCommand() {
    LandSelection();
}

void CTavimoroView::LandSelection() {
    // A stroke's pen must leave the frame it was selected into before the frame changes.
    EndDrag();
    if (m_nTool == TOOL_FLOATING)
        CommitSelection();
}

void CTavimoroView::ShowActiveFrame() {
    m_host.SetDurationSpin(m_doc.GetFrameTime(m_nFrame));
    ResetUndo();
    UpdateOnionLayer();
    ComposeCanvas();
    PresentCanvas();
}

void CTavimoroView::OnFramePrevious() {
    if (m_nFrame <= 0)
        return;
    BeginFrameCommand();
    --m_nFrame;
    ShowActiveFrame();
}

// Right on the last frame makes a new blank frame and moves to it.
void CTavimoroView::OnFrameNext() {
    BeginFrameCommand();
    ++m_nFrame;
    if (m_nFrame >= m_doc.GetFrameCount()) {
        m_doc.AppendFrame();
        m_host.SetSegmentRange(m_doc.GetFrameCount());
    }
    ShowActiveFrame();
}

// The blank frame goes before the active one and becomes active.
void CTavimoroView::OnFrameInsert() {
    BeginFrameCommand();
    m_doc.InsertFrame(m_nFrame);
    m_host.SetSegmentRange(m_doc.GetFrameCount());
    ShowActiveFrame();
}

void CTavimoroView::OnFrameDelete() {
    if (m_host.MessageBox("Are you sure you want to delete this frame", "Delete frame",
                          MB_OKCANCEL) != IDOK)
        return;
    BeginFrameCommand();
    m_doc.DeleteFrame(m_nFrame);
    // An animation always has a frame.
    if (m_doc.GetFrameCount() == 0)
        m_doc.AppendFrame();
    m_host.SetSegmentRange(m_doc.GetFrameCount());
    if (m_nFrame == m_doc.GetFrameCount())
        --m_nFrame;
    ShowActiveFrame();
}

// The frame is replaced by a blank one at the same place, so its own time exposure goes
// back to the default; the picture stays one Undo away.
void CTavimoroView::OnFrameClear() {
    if (m_host.MessageBox("Are you sure you want to clear this frame", "Clear frame",
                          MB_OKCANCEL) != IDOK)
        return;
    BeginFrameCommand();
    RecordUndoStep();
    m_doc.DeleteFrame(m_nFrame);
    if (m_nFrame == m_doc.GetFrameCount())
        m_doc.AppendFrame();
    else
        m_doc.InsertFrame(m_nFrame);
    m_host.SetDurationSpin(m_doc.GetFrameTime(m_nFrame));
    m_nUndoTop = m_nUndoPos;
    UpdateOnionLayer();
    ComposeCanvas();
    PresentCanvas();
}

void CTavimoroView::OnNavFirst() {
    BeginFrameCommand();
    m_nFrame = 0;
    ShowActiveFrame();
}

void CTavimoroView::OnNavLast() {
    BeginFrameCommand();
    m_nFrame = m_doc.GetFrameCount() - 1;
    ShowActiveFrame();
}

// The navigator wraps around the ends instead of making frames.
void CTavimoroView::OnNavForward() {
    BeginFrameCommand();
    const int n = m_doc.GetFrameCount();
    if (++m_nFrame >= n)
        m_nFrame -= n;
    ShowActiveFrame();
}

void CTavimoroView::OnNavForwardTen() {
    BeginFrameCommand();
    const int n = m_doc.GetFrameCount();
    m_nFrame += 10;
    while (n > 0 && m_nFrame >= n)
        m_nFrame -= n;
    ShowActiveFrame();
}

void CTavimoroView::OnNavBack() {
    BeginFrameCommand();
    const int n = m_doc.GetFrameCount();
    if (--m_nFrame < 0)
        m_nFrame += n;
    ShowActiveFrame();
}

void CTavimoroView::OnNavBackTen() {
    BeginFrameCommand();
    const int n = m_doc.GetFrameCount();
    m_nFrame -= 10;
    while (n > 0 && m_nFrame < 0)
        m_nFrame += n;
    ShowActiveFrame();
}
