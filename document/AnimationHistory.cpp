// The whole-animation history: steps of actions, the watched frame's picture, groups and the
// memory bound. How each action is applied is in HistoryActions.cpp.
#include "AnimationHistory.h"

#include "AnimationHistoryState.h"
#include "TavimoroDoc.h"

#include <algorithm>
#include <cstring>

using CState = CAnimationHistory::CState;

CAnimationHistory::CAnimationHistory(CTavimoroDoc& doc)
    : m_doc(doc), m_pState(std::make_unique<CState>(*this, doc)) {}

CAnimationHistory::~CAnimationHistory() = default;

// Clear runs before the flag changes, so turning the history on starts it empty, and turning it
// off drops every step and the watch.
void CAnimationHistory::SetEnabled(bool bEnabled) {
    if (bEnabled == m_bEnabled)
        return;
    Clear();
    m_bEnabled = bEnabled;
}

// Redo steps are dropped too, along with their bytes, because m_nStepBytes is set to 0 outright
// rather than reduced step by step.
void CAnimationHistory::Clear() {
    CState& state = *m_pState;
    state.m_undo.clear();
    state.m_redo.clear();
    state.m_group = {};
    state.m_nStepBytes = 0;
    state.m_bTimeOpen = false;
    state.DropWatch();
}

// --- picture edits ------------------------------------------------------------------------

void CAnimationHistory::WatchFrame(int frame) {
    if (!m_bEnabled)
        return;
    CState& state = *m_pState;
    // A pending edit on the frame watched before is recorded first, while its copy is still there
    // to compare with.
    EndPictureStep();
    state.DropWatch();
    // An index outside the frame list leaves nothing watched, so EndPictureStep and
    // GetWatchedFrame then do nothing and give -1.
    if (frame < 0 || frame >= m_doc.GetFrameCount())
        return;
    CFrame* watched = m_doc.m_frameList[static_cast<std::size_t>(frame)].get();
    const CBitmap& bitmap = watched->m_bitmap;
    // The copy is the frame's whole bitmap, byte for byte; its size counts toward GetByteCount and
    // the memory bound until the watch is dropped.
    state.m_watchCopy.assign(bitmap.GetBits(), bitmap.GetBits() + bitmap.GetByteSize());
    state.m_pWatched = watched;
}

void CAnimationHistory::EndPictureStep() {
    CState& state = *m_pState;
    if (!m_bEnabled || !state.m_pWatched)
        return;
    const int frame = state.FindFrame(state.m_pWatched);
    // Gone from the animation, or a picture made anew: nothing to compare with.
    if (frame < 0 || state.m_pWatched->m_bitmap.GetByteSize() != state.m_watchCopy.size()) {
        state.DropWatch();
        return;
    }
    CBitmap& bitmap = state.m_pWatched->m_bitmap;
    const int stride = bitmap.GetStride();
    const int height = bitmap.GetHeight();
    std::uint8_t* now = bitmap.GetBits();
    std::uint8_t* copy = state.m_watchCopy.data();
    // The bounding rows and bytes of what changed.
    int top = height, bottom = -1, left = stride, right = -1;
    // memcmp skips unchanged rows at once. In a changed row the two scans below stop inside it,
    // because at least one byte differs.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a = now + static_cast<std::size_t>(y) * stride;
        const std::uint8_t* b = copy + static_cast<std::size_t>(y) * stride;
        if (std::memcmp(a, b, static_cast<std::size_t>(stride)) == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        int x = 0;
        while (a[x] == b[x])
            ++x;
        left = std::min(left, x);
        x = stride - 1;
        while (a[x] == b[x])
            --x;
        right = std::max(right, x);
    }
    // Nothing changed since the copy, so nothing is recorded and the copy already matches.
    if (bottom < 0)
        return;
    CHistoryAction action;
    action.kind = CHistoryAction::Kind::picture;
    action.nFirst = frame;
    action.nRow = top;
    action.nRows = bottom - top + 1;
    action.nByte = left;
    action.nBytes = right - left + 1;
    // Example: bytes 3 to 5 changed in rows 10 and 12 give nRow 10, nRows 3, nByte 3 and nBytes 3,
    // so the action holds 9 XOR bytes. Row 11 lies inside the rectangle and contributes zeros.
    action.xorBits.reserve(static_cast<std::size_t>(action.nRows) *
                           static_cast<std::size_t>(action.nBytes));
    for (int y = top; y <= bottom; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * stride;
        for (int x = left; x <= right; ++x) {
            action.xorBits.push_back(now[offset + x] ^ copy[offset + x]);
            // The copy is brought up to the picture as it is now, so the next step records only
            // what changes after this one.
            copy[offset + x] = now[offset + x];
        }
    }
    state.Record(std::move(action));
}

int CAnimationHistory::GetWatchedFrame() const {
    // The watch follows a frame pointer, not an index, so the index is looked up afresh after
    // moves, inserts and deletes.
    return m_pState->m_pWatched ? m_pState->FindFrame(m_pState->m_pWatched) : -1;
}

// --- undo and redo ------------------------------------------------------------------------

bool CAnimationHistory::CanUndo() const {
    return m_bEnabled && !m_pState->m_undo.empty();
}

bool CAnimationHistory::CanRedo() const {
    return m_bEnabled && !m_pState->m_redo.empty();
}

namespace {

// The step's first frame, clamped to the frame list; -1 when it touched none. False when the
// document is not as the step expects (changed behind the history's back).
bool ApplyStep(CTavimoroDoc& doc, CHistoryStep& step, bool bForward, int& frame) {
    frame = -1;
    const std::size_t count = step.actions.size();
    for (std::size_t k = 0; k < count; ++k) {
        // Forward runs the actions in recorded order; backward runs them last to first, so each
        // action finds the document as it left it.
        CHistoryAction& action = step.actions[bForward ? k : count - 1 - k];
        // Each action is checked just before it runs. Actions earlier in the step may already have
        // been applied when one fails; WalkHistory then clears the whole history.
        if (!CState::Fits(doc, action, bForward))
            return false;
        const int touched = CState::Apply(doc, action, bForward);
        // Backward, the first action's frame is found last.
        if (touched >= 0 && (frame < 0 || !bForward))
            frame = touched;
    }
    // The cost is counted again after applying, since ActionBytes may give a different result once
    // an action has run. WalkStep keeps the running total in step with this.
    step.nBytes = 0;
    for (const CHistoryAction& action : step.actions)
        step.nBytes += CState::ActionBytes(action);
    if (frame >= 0)
        frame = std::clamp(frame, 0, doc.GetFrameCount() - 1);
    return true;
}

// The latest step of `from` walked back (undo) or forward (redo) and kept on `to`: the frame to
// show, or -1. False in bApplied when the document no longer fits the step.
template <class From, class To>
int WalkStep(CTavimoroDoc& doc, CState& state, From& from, To& to, bool bForward, bool& bApplied) {
    CHistoryStep step = std::move(from.back());
    from.pop_back();
    // The step's old cost comes off before applying and its new cost goes on after, so
    // m_nStepBytes stays the sum over both the undo and the redo lists.
    state.m_nStepBytes -= step.nBytes;
    int frame = -1;
    bApplied = ApplyStep(doc, step, bForward, frame);
    state.m_nStepBytes += step.nBytes;
    // The step moves to the other list even when it did not fit; the Clear that follows drops it
    // with everything else.
    to.push_back(std::move(step));
    doc.NoteContentChanged();
    return frame;
}

// Undo (back) and Redo (forward): any pending picture step ends first; nothing happens while a
// group is open.
int WalkHistory(CAnimationHistory& history, CTavimoroDoc& doc, CState& state, bool bForward) {
    // A walk while a group is open would apply steps beneath the half-built group, so it is
    // refused.
    if (state.m_nGroupDepth > 0)
        return -1;
    // A pending picture edit becomes a step of its own first, so Undo takes that edit back before
    // anything older. The watch then ends because applying the step may rewrite the watched
    // picture, which would leave the copy stale.
    history.EndPictureStep();
    state.DropWatch();
    // Keeps a later time change from merging into the step just taken back or forward.
    state.m_bTimeOpen = false;
    if (!history.IsEnabled() || (bForward ? state.m_redo.empty() : state.m_undo.empty()))
        return -1;
    bool bApplied = true;
    const int frame = bForward ? WalkStep(doc, state, state.m_redo, state.m_undo, true, bApplied)
                               : WalkStep(doc, state, state.m_undo, state.m_redo, false, bApplied);
    // The document no longer matches the steps, so none of them can be trusted to apply.
    if (!bApplied)
        history.Clear();
    return frame;
}

} // namespace

int CAnimationHistory::Undo() {
    return WalkHistory(*this, m_doc, *m_pState, false);
}

int CAnimationHistory::Redo() {
    return WalkHistory(*this, m_doc, *m_pState, true);
}

// --- groups -------------------------------------------------------------------------------

void CAnimationHistory::BeginGroup() {
    // A picture step pending from before is a step of its own, not part of the group.
    if (m_pState->m_nGroupDepth == 0)
        EndPictureStep();
    // Depth counts nested groups; only the outermost EndGroup turns the collected actions into a
    // step.
    ++m_pState->m_nGroupDepth;
}

void CAnimationHistory::EndGroup() {
    CState& state = *m_pState;
    // An EndGroup with no open group is ignored rather than taking the depth below zero.
    if (state.m_nGroupDepth == 0 || --state.m_nGroupDepth > 0)
        return;
    CHistoryStep step = std::move(state.m_group);
    // Reset after the move so the next group starts with no actions.
    state.m_group = {};
    // An empty group makes no step, so an operation that recorded nothing leaves redo intact.
    if (m_bEnabled && !step.actions.empty())
        state.PushStep(std::move(step));
}

// --- cost ---------------------------------------------------------------------------------

std::size_t CAnimationHistory::GetByteCount() const {
    // Includes the watched frame's copy, which is the same amount Bound weighs against MAX_BYTES.
    return m_pState->m_nStepBytes + m_pState->m_watchCopy.size();
}

int CAnimationHistory::GetStepCount() const {
    // The number of steps that Undo can take back.
    return static_cast<int>(m_pState->m_undo.size());
}

int CAnimationHistory::GetRedoCount() const {
    // The number of steps that Redo can take forward.
    return static_cast<int>(m_pState->m_redo.size());
}

// --- recording ----------------------------------------------------------------------------

void CState::BeforeChange() {
    // Any other kind of change ends a pending picture step first, so edits and frame operations
    // stay separate steps in the order they happened.
    m_history.EndPictureStep();
}

void CState::Record(CHistoryAction action) {
    // When not recording, the action is dropped, and with it any frames or memory it owns.
    if (!IsRecording())
        return;
    // A picture step comes from EndPictureStep itself, with its copy already brought up.
    if (action.kind != CHistoryAction::Kind::picture)
        BeforeChange();
    // Inside a group the action only joins m_group; its bytes are counted when EndGroup pushes the
    // whole step.
    if (m_nGroupDepth > 0) {
        m_group.actions.push_back(std::move(action));
        return;
    }
    CHistoryStep step;
    step.actions.push_back(std::move(action));
    PushStep(std::move(step));
}

void CState::PushStep(CHistoryStep step) {
    // A new step makes the undone steps unreachable, so they and their bytes go.
    DropRedo();
    m_bTimeOpen = false;
    step.nBytes = 0;
    // The step's cost is summed once here, and the same amount leaves m_nStepBytes when the step
    // is dropped.
    for (const CHistoryAction& action : step.actions)
        step.nBytes += ActionBytes(action);
    m_nStepBytes += step.nBytes;
    m_undo.push_back(std::move(step));
    Bound();
}

void CState::DropRedo() {
    for (const CHistoryStep& step : m_redo)
        m_nStepBytes -= step.nBytes;
    m_redo.clear();
}

// The newest step stays whatever it costs: the frames it holds were the animation's a moment
// ago, and dropping it would make the last command the one that cannot be taken back.
void CState::Bound() {
    // Oldest steps go first. Example: with steps costing 200 MB, 50 MB and 30 MB, and a 10 MB
    // copy, the total of 290 MB exceeds 256 MB, so the 200 MB step goes and 90 MB remain. The copy
    // itself is never dropped here.
    while (m_nStepBytes + m_watchCopy.size() > MAX_BYTES && m_undo.size() > 1) {
        m_nStepBytes -= m_undo.front().nBytes;
        m_undo.pop_front();
    }
}

void CState::DropWatch() {
    m_pWatched = nullptr;
    m_watchCopy.clear();
    // shrink_to_fit gives the capacity back, not just the size, so the freed memory really drops.
    m_watchCopy.shrink_to_fit();
}

// Called by RecordFramesOut before its recording check, so the watch ends when its frame leaves
// the animation even while nothing is recorded.
void CState::DropWatchIfGone(const std::vector<std::unique_ptr<CFrame>>& frames) {
    for (const auto& frame : frames)
        if (frame.get() == m_pWatched)
            DropWatch();
}

int CState::FindFrame(const CFrame* frame) const {
    // A linear search by pointer; -1 when the frame is no longer in the list.
    const auto& list = m_doc.m_frameList;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == frame)
            return static_cast<int>(i);
    return -1;
}

void CState::RecordFramesIn(int at, int count) {
    if (!IsRecording() || count <= 0)
        return;
    CHistoryAction action;
    action.kind = CHistoryAction::Kind::framesIn;
    // Indices are consecutive from at: at 4 with count 3 records 4, 5 and 6.
    for (int i = 0; i < count; ++i)
        action.indices.push_back(at + i);
    Record(std::move(action));
}

void CState::RecordFramesOut(std::vector<int> indices,
                             std::vector<std::unique_ptr<CFrame>> frames) {
    DropWatchIfGone(frames);
    // The frames were moved into this function by value; when nothing is recorded they are
    // destroyed as it returns.
    if (!IsRecording() || frames.empty())
        return;
    CHistoryAction action;
    action.kind = CHistoryAction::Kind::framesOut;
    action.indices = std::move(indices);
    action.frames = std::move(frames);
    Record(std::move(action));
}

void CState::RecordOrder(const std::vector<int>& order) {
    if (!IsRecording())
        return;
    int first = 0;
    int last = static_cast<int>(order.size()) - 1;
    // Trims the unchanged start and end of the permutation. Example: order [0,1,3,2,4] gives first
    // 2 and last 3, so nFirst is 2 and indices [1,0] are stored relative to first. An unchanged
    // order records nothing.
    while (first <= last && order[static_cast<std::size_t>(first)] == first)
        ++first;
    while (last >= first && order[static_cast<std::size_t>(last)] == last)
        --last;
    if (first > last)
        return;
    CHistoryAction action;
    action.kind = CHistoryAction::Kind::order;
    action.nFirst = first;
    for (int i = first; i <= last; ++i)
        action.indices.push_back(order[static_cast<std::size_t>(i)] - first);
    Record(std::move(action));
}

void CState::RecordTime(int frame, int before, int after) {
    if (!IsRecording() || before == after)
        return;
    // Ends a pending picture step before the merge check. That step's PushStep clears m_bTimeOpen,
    // so a time change never merges across a picture edit.
    BeforeChange();
    // Consecutive time changes on one frame, outside groups, fold into the newest step: 100→120
    // then 120→140 keep nBefore 100 and make nAfter 140. The merge reads the newest step's first
    // action, which is the time action pushed by the call that opened the merge, since any later
    // push clears m_bTimeOpen.
    if (m_bTimeOpen && m_nGroupDepth == 0 && m_redo.empty() && !m_undo.empty()) {
        CHistoryAction& last = m_undo.back().actions.front();
        if (last.nFirst == frame) {
            last.nAfter = after;
            return;
        }
    }
    CHistoryAction action;
    action.kind = CHistoryAction::Kind::time;
    action.nFirst = frame;
    action.nBefore = before;
    action.nAfter = after;
    Record(std::move(action));
    // The merge stays open only for a step pushed on its own; a time action inside a group is
    // never extended later.
    m_bTimeOpen = m_nGroupDepth == 0;
}

void CState::RecordDefaultTime(int before, int after) {
    if (!IsRecording() || before == after)
        return;
    CHistoryAction action;
    action.kind = CHistoryAction::Kind::defaultTime;
    action.nBefore = before;
    action.nAfter = after;
    Record(std::move(action));
}

void CState::RecordMemoryIn(int at, int count) {
    if (!IsRecording() || count <= 0)
        return;
    CHistoryAction action;
    action.kind = CHistoryAction::Kind::memoryIn;
    action.nFirst = at;
    // The count of memory entries that came in from at; no bitmaps are kept.
    action.nCount = count;
    Record(std::move(action));
}

void CState::RecordMemoryOut(int at, std::unique_ptr<CBitmap> memory) {
    if (!IsRecording())
        return;
    CHistoryAction action;
    action.kind = CHistoryAction::Kind::memoryOut;
    action.nFirst = at;
    action.nCount = 1;
    // The memory that left is owned by the action, so undo can put back that same bitmap.
    action.memory.push_back(std::move(memory));
    Record(std::move(action));
}
