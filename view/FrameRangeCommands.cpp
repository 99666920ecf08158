// The strip's selected frames and the commands on them: SelectFrames, OnFrameDuplicate,
// OnFrameCut, OnFrameCopy, OnFramePaste, OnFrameReverse, OnFrameSetTime, OnMoveFrames and
// SetFrameTimeLive. Each is one of the document's range operations, so one step of the
// animation's history, taken after a floating selection has landed (BeginFrameCommand).
#include "FrameSelection.h"
#include "TavimoroView.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace {

// first, first + 1, …, first + n − 1.
std::vector<int> Run(int first, std::size_t n) {
    std::vector<int> frames(n);
    std::iota(frames.begin(), frames.end(), first);
    return frames;
}

} // namespace

std::vector<int> ValidFrameSelection(const std::vector<int>& selection, int active, int count) {
    std::vector<int> frames;
    frames.reserve(selection.size());
    for (int i : selection)
        if (i >= 0 && i < count)
            frames.push_back(i);
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    // A selection without the active frame is left from before the active frame was changed
    // behind the strip's back: the active frame alone is what the user sees selected.
    if (!std::binary_search(frames.begin(), frames.end(), active))
        frames.assign(1, active);
    if (active < 0 || active >= count)
        frames.clear();
    return frames;
}

void DeleteFramesShown(CTavimoroView& view, const std::vector<int>& frames) {
    CTavimoroDoc& doc = *view.GetDocument();
    if (frames.empty())
        return;
    doc.DeleteFrames(frames);
    const int count = doc.GetFrameCount();
    view.GetHost().SetSegmentRange(count);
    view.m_nFrame = std::min(frames.front(), count - 1);
    view.ShowActiveFrame();
}

void CTavimoroView::SelectFrames(std::vector<int> frames, int active) {
    const int count = m_doc.GetFrameCount();
    if (active < 0 || active >= count)
        active = m_nFrame;
    GoToFrame(active);
    frames.push_back(m_nFrame);
    m_frameSelection = ValidFrameSelection(frames, m_nFrame, count);
}

void CTavimoroView::OnFrameDuplicate() {
    BeginFrameCommand();
    const std::vector<int> frames =
        ValidFrameSelection(m_frameSelection, m_nFrame, m_doc.GetFrameCount());
    const int first = m_doc.DuplicateFrames(frames);
    if (first < 0)
        return;
    m_host.SetSegmentRange(m_doc.GetFrameCount());
    m_nFrame = first;
    ShowActiveFrame();
    m_frameSelection = Run(first, frames.size());
}

void CTavimoroView::OnFrameCopy() {
    // What the canvas shows is what is copied, a floating selection included.
    BeginFrameCommand();
    m_frameClip =
        m_doc.CopyFrames(ValidFrameSelection(m_frameSelection, m_nFrame, m_doc.GetFrameCount()));
    // Without the system clipboard the copy still pastes in this editor.
    m_host.SetClipboardFrames(m_frameClip.ToBytes());
}

void CTavimoroView::OnFrameCut() {
    const std::vector<int> frames =
        ValidFrameSelection(m_frameSelection, m_nFrame, m_doc.GetFrameCount());
    OnFrameCopy();
    if (m_frameClip.IsEmpty())
        return;
    DeleteFramesShown(*this, frames);
}

// The system clipboard's frames first, since another editor may have put them there; this
// editor's own copy otherwise.
void CTavimoroView::OnFramePaste() {
    BeginFrameCommand();
    CFrameClip fromClipboard;
    const CFrameClip* pClip = &m_frameClip;
    std::vector<std::uint8_t> bytes;
    if (m_host.GetClipboardFrames(bytes)) {
        std::string error;
        if (!CFrameClip::FromBytes(bytes, fromClipboard, error)) {
            m_host.MessageBox("The frames on the clipboard cannot be pasted: " + error, "Error",
                              MB_OK | MB_ICONERROR);
            return;
        }
        pClip = &fromClipboard;
    }
    if (pClip->IsEmpty()) {
        m_host.MessageBox("There are no frames on the clipboard.", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    const int at = m_nFrame + 1;
    const CFileResult result = m_doc.PasteFrames(*pClip, at);
    if (!result.IsOk()) {
        ReportFileResult(result);
        return;
    }
    m_host.SetSegmentRange(m_doc.GetFrameCount());
    m_nFrame = at;
    ShowActiveFrame();
    m_frameSelection = Run(at, pClip->frames.size());
}

void CTavimoroView::OnFrameReverse() {
    const std::vector<int> frames =
        ValidFrameSelection(m_frameSelection, m_nFrame, m_doc.GetFrameCount());
    if (frames.size() < 2)
        return;
    BeginFrameCommand();
    m_doc.ReverseFrames(frames);
    // The same places stay selected and active; their pictures changed.
    ShowActiveFrame();
    m_frameSelection = frames;
}

void CTavimoroView::OnFrameSetTime() {
    const std::vector<int> frames =
        ValidFrameSelection(m_frameSelection, m_nFrame, m_doc.GetFrameCount());
    int time = m_doc.GetFrameTime(m_nFrame);
    if (frames.empty() || !m_host.RunFrameTimeDlg(time, static_cast<int>(frames.size())) ||
        time < 0)
        return;
    BeginFrameCommand();
    m_doc.SetFramesTime(frames, time);
    m_host.SetDurationSpin(m_doc.GetFrameTime(m_nFrame));
    m_frameSelection = frames;
    m_host.Invalidate(false);
}

void CTavimoroView::OnMoveFrames(int gap) {
    const int count = m_doc.GetFrameCount();
    const std::vector<int> frames = ValidFrameSelection(m_frameSelection, m_nFrame, count);
    if (gap < 0 || gap > count || frames.empty())
        return;
    // A block dropped into its own place goes nowhere.
    const bool bBlock = frames.back() - frames.front() + 1 == static_cast<int>(frames.size());
    if (bBlock && gap >= frames.front() && gap <= frames.back() + 1)
        return;
    BeginFrameCommand();
    const auto activeAt = std::find(frames.begin(), frames.end(), m_nFrame) - frames.begin();
    const int first = m_doc.MoveFrames(frames, gap);
    m_nFrame = first + static_cast<int>(activeAt);
    // The neighbours changed, so the onion layer is rebuilt with the rest.
    ShowActiveFrame();
    m_frameSelection = Run(first, frames.size());
}

// The strip sends every step of an edge drag, then the last with bFinal; the steps between
// are grouped so that Undo takes the whole drag back at once.
void CTavimoroView::SetFrameTimeLive(int frame, int t, bool bFinal) {
    CAnimationHistory& history = m_doc.GetHistory();
    const bool bValid = frame >= 0 && frame < m_doc.GetFrameCount() && t >= 0;
    if (m_nTimeDragFrame >= 0 && m_nTimeDragFrame != frame) {
        // A drag of another frame: the one before it is over.
        m_nTimeDragFrame = -1;
        history.EndGroup();
    }
    if (bValid && !bFinal && m_nTimeDragFrame < 0 && history.IsEnabled()) {
        history.BeginGroup();
        m_nTimeDragFrame = frame;
    }
    if (bValid) {
        m_doc.SetFrameTime(frame, t);
        if (frame == m_nFrame)
            m_host.SetDurationSpin(m_doc.GetFrameTime(frame));
    }
    if (bFinal && m_nTimeDragFrame >= 0) {
        m_nTimeDragFrame = -1;
        history.EndGroup();
    }
}
