// The whole-animation history. Placeholder until the steps are recorded: the history holds
// nothing, so Undo and Redo have nothing to take back.
#include "AnimationHistory.h"

#include "AnimationHistoryState.h"
#include "TavimoroDoc.h"

CAnimationHistory::CAnimationHistory(CTavimoroDoc& doc)
    : m_doc(doc), m_pState(std::make_unique<CState>()) {}
CAnimationHistory::~CAnimationHistory() = default;

void CAnimationHistory::SetEnabled(bool bEnabled) {
    m_bEnabled = bEnabled;
}
void CAnimationHistory::Clear() {}
void CAnimationHistory::WatchFrame(int) {}
void CAnimationHistory::EndPictureStep() {}
int CAnimationHistory::GetWatchedFrame() const {
    return -1;
}
bool CAnimationHistory::CanUndo() const {
    return false;
}
bool CAnimationHistory::CanRedo() const {
    return false;
}
int CAnimationHistory::Undo() {
    return -1;
}
int CAnimationHistory::Redo() {
    return -1;
}
void CAnimationHistory::BeginGroup() {}
void CAnimationHistory::EndGroup() {}
std::size_t CAnimationHistory::GetByteCount() const {
    return 0;
}
int CAnimationHistory::GetStepCount() const {
    return 0;
}
int CAnimationHistory::GetRedoCount() const {
    return 0;
}
