// Undo and redo of the active frame's picture: SaveUndo, ResetUndo, NextUndoSlot,
// NoteFrameChanged, RecordUndoStep, OnEditUndo, OnEditRedo, the middle mouse button
// (OnMButtonDown) and the switch to the animation's history (SetHistoryAcrossFrames).
//
// Every change of the picture is recorded here, so here is where it marks the document
// modified, not in each command.
//
// The slots S[0..99] are walked with a position p (m_nUndoPos) and a top t (m_nUndoTop).
// The recording protocol keeps S[p − 1] the picture before the last recorded action; after
// an Undo or a Redo S[p] holds the picture shown.
//
// With the animation's history on, the same calls feed it: SaveUndo comes before every
// change of the picture and so names the frame to watch, NextUndoSlot marks where a step
// may end, and Undo and Redo walk that history instead of the slots.
#include "CommandIds.h"
#include "TavimoroView.h"

#include <algorithm>

namespace {

// One step back or forward through the animation's history, then the frame it concerns shown
// as navigation shows a frame.
void WalkHistory(CTavimoroView& view, bool bUndo) {
    CTavimoroDoc& doc = *view.GetDocument();
    view.BeginFrameCommand();
    CAnimationHistory& history = doc.GetHistory();
    const int frame = bUndo ? history.Undo() : history.Redo();
    const int count = doc.GetFrameCount();
    view.m_nFrame = std::clamp(frame >= 0 ? frame : view.m_nFrame, 0, count - 1);
    view.GetHost().SetSegmentRange(count);
    view.GetHost().RefreshMemoryPanel();
    view.ShowActiveFrame();
}

} // namespace

void CTavimoroView::SaveUndo(int /*kind*/) {
    if (m_doc.IsHistoryEnabled())
        m_doc.GetHistory().WatchFrame(m_nFrame);
    if (!m_pUndoBitmaps)
        return;
    m_dcUndo.SelectObject(&m_pUndoBitmaps[m_nUndoPos]);
    m_dcUndo.BitBlt(0, 0, m_nWidth, m_nHeight, GetActiveFrameDC(), 0, 0, SRCCOPY);
    m_bCanUndo = true;
    m_bCanRedo = false;
}

void CTavimoroView::ResetUndo() {
    m_bCanUndo = false;
    m_bCanRedo = false;
    m_nUndoPos = 0;
    m_nUndoTop = 0;
}

void CTavimoroView::NextUndoSlot() {
    NoteFrameChanged();
    if (m_doc.IsHistoryEnabled())
        m_doc.GetHistory().EndPictureStep();
    if (m_nUndoPos < UNDO_SLOTS - 1) {
        ++m_nUndoPos;
        return;
    }
    // Out of slots: forget the oldest picture and reuse its bitmap as the last slot, so
    // the history keeps the latest steps instead of writing past its end.
    if (!m_pUndoBitmaps)
        return;
    std::rotate(&m_pUndoBitmaps[0], &m_pUndoBitmaps[1], &m_pUndoBitmaps[0] + UNDO_SLOTS);
    m_nUndoTop = std::max(0, m_nUndoTop - 1);
}

void CTavimoroView::NoteFrameChanged() {
    m_doc.NoteContentChanged();
}

void CTavimoroView::RecordUndoStep() {
    SaveUndo(0);
    NextUndoSlot();
    SaveUndo(0);
}

void CTavimoroView::OnEditUndo() {
    if (m_doc.IsHistoryEnabled()) {
        WalkHistory(*this, true);
        return;
    }
    if (m_nTool == TOOL_FLOATING)
        CommitSelection();
    if (m_nUndoTop == 0) {
        m_bCanUndo = false;
        m_bCanRedo = false;
    } else {
        // A stroke that began at slot 0 and is still being drawn has nothing below it yet.
        if (m_nUndoPos == 0)
            return;
        --m_nUndoPos;
        m_bCanRedo = true;
        m_bCanUndo = m_nUndoPos >= 1;
    }
    if (!m_pUndoBitmaps)
        return;
    CDC* pFrame = GetActiveFrameDC();
    // With no action completed since the reset, p may sit on the last slot; there is no
    // slot above it to keep the current picture for Redo, and Redo is off anyway.
    if (m_nUndoPos + 1 < UNDO_SLOTS) {
        m_dcUndo.SelectObject(&m_pUndoBitmaps[m_nUndoPos + 1]);
        m_dcUndo.BitBlt(0, 0, m_nWidth, m_nHeight, pFrame, 0, 0, SRCCOPY);
    }
    m_dcUndo.SelectObject(&m_pUndoBitmaps[m_nUndoPos]);
    // After a save, the picture undone to is not the one saved.
    if (pFrame) {
        pFrame->BitBlt(0, 0, m_nWidth, m_nHeight, &m_dcUndo, 0, 0, SRCCOPY);
        NoteFrameChanged();
    }
    // The neighbours did not change, so the onion layer stays.
    ComposeCanvas();
    PresentCanvas();
}

void CTavimoroView::OnEditRedo() {
    if (m_doc.IsHistoryEnabled()) {
        WalkHistory(*this, false);
        return;
    }
    if (!m_bCanRedo || !m_pUndoBitmaps || m_nUndoPos + 1 >= UNDO_SLOTS)
        return;
    ++m_nUndoPos;
    m_bCanUndo = true;
    m_bCanRedo = m_nUndoPos < m_nUndoTop;
    m_dcUndo.SelectObject(&m_pUndoBitmaps[m_nUndoPos]);
    if (CDC* pFrame = GetActiveFrameDC()) {
        pFrame->BitBlt(0, 0, m_nWidth, m_nHeight, &m_dcUndo, 0, 0, SRCCOPY);
        NoteFrameChanged();
    }
    ComposeCanvas();
    PresentCanvas();
}

void CTavimoroView::OnMButtonDown(CPoint /*point*/) {
    if (IsCommandEnabled(ID_EDIT_UNDO))
        OnEditUndo();
}

void CTavimoroView::SetHistoryAcrossFrames(bool bOn) {
    if (bOn == m_doc.IsHistoryEnabled())
        return;
    // An exposure drag's open group belongs to the history being replaced.
    if (m_nTimeDragFrame >= 0) {
        m_nTimeDragFrame = -1;
        m_doc.GetHistory().EndGroup();
    }
    m_doc.SetHistoryEnabled(bOn);
    // Either way Undo starts from nothing, so it never takes back what the other kept.
    ResetUndo();
    if (bOn && m_nFrame < m_doc.GetFrameCount())
        m_doc.GetHistory().WatchFrame(m_nFrame);
}
