// Moving between frames and changing the frame list at the active position: OnFramePrevious,
// OnFrameNext, OnFrameInsert, OnFrameDelete, OnFrameClear, the navigator's OnNavFirst,
// OnNavBackTen, OnNavBack, OnNavForward, OnNavForwardTen and OnNavLast, and what they all
// share, BeginFrameCommand (and LandSelection, which saves and exports use too) and
// ShowActiveFrame.
#include "FrameSelection.h"
#include "TavimoroView.h"

#include <string>

void CTavimoroView::BeginFrameCommand() {
    LandSelection();
    // An exposure drag the strip never finished ends here, so its group of steps closes.
    if (m_nTimeDragFrame >= 0)
        SetFrameTimeLive(m_nTimeDragFrame, m_doc.GetFrameTime(m_nTimeDragFrame), true);
}

void CTavimoroView::LandSelection() {
    // A stroke's pen must leave the frame it was selected into before the frame changes.
    EndDrag();
    if (m_nTool == TOOL_FLOATING)
        CommitSelection();
}

void CTavimoroView::ShowActiveFrame() {
    // Navigation of any kind collapses the strip's selection; a scrub is over once a frame
    // is shown this way.
    m_frameSelection.assign(1, m_nFrame);
    m_nScrubStart = -1;
    m_host.SetDurationSpin(m_doc.GetFrameTime(m_nFrame));
    ResetUndo();
    if (m_doc.IsHistoryEnabled())
        m_doc.GetHistory().WatchFrame(m_nFrame);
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

// The strip's selected frames, the active one alone unless several are selected; one
// confirmation for all of them.
void CTavimoroView::OnFrameDelete() {
    const std::vector<int> frames =
        ValidFrameSelection(m_frameSelection, m_nFrame, m_doc.GetFrameCount());
    if (frames.empty())
        return;
    const std::string text =
        frames.size() == 1
            ? std::string("Are you sure you want to delete this frame")
            : "Are you sure you want to delete these " + std::to_string(frames.size()) + " frames";
    if (m_host.MessageBox(text, frames.size() == 1 ? "Delete frame" : "Delete frames",
                          MB_OKCANCEL) != IDOK)
        return;
    BeginFrameCommand();
    DeleteFramesShown(*this, frames);
}

// The frame is replaced by a blank one at the same place, so its own time exposure goes
// back to the default; the picture stays one Undo away.
void CTavimoroView::OnFrameClear() {
    if (m_host.MessageBox("Are you sure you want to clear this frame", "Clear frame",
                          MB_OKCANCEL) != IDOK)
        return;
    BeginFrameCommand();
    RecordUndoStep();
    {
        // Out and in again: one step of the animation's history.
        CHistoryGroup group(m_doc.GetHistory());
        m_doc.DeleteFrame(m_nFrame);
        if (m_nFrame == m_doc.GetFrameCount())
            m_doc.AppendFrame();
        else
            m_doc.InsertFrame(m_nFrame);
    }
    // The watched picture left with the old frame; the blank one takes its place.
    if (m_doc.IsHistoryEnabled())
        m_doc.GetHistory().WatchFrame(m_nFrame);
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
