// The whole-animation history's state, and how the document's own operations record in it.
// Only the document's sources include this; the view sees AnimationHistory.h.
//
// The document calls BeforeChange() before it changes anything (so that a pending picture
// step is taken from the picture as the view left it), makes the change, then records it
// with one of the Record functions; each does nothing when the history is off, but frames
// and memory handed to them go either way.
#pragma once

#include "AnimationHistory.h"
#include "Bitmap.h"
#include "Frame.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// One reversible change. "In" actions were recorded as things coming into the animation,
// "out" actions as things leaving it; while outside, the things are held here.
struct CHistoryAction {
    enum class Kind { framesIn, framesOut, order, picture, time, defaultTime, memoryIn, memoryOut };
    Kind kind = Kind::time;
    // framesIn/Out: the frames' places while in the animation, ascending.
    // order: the permutation of the span from nFirst: new[nFirst + i] = old[nFirst + order[i]].
    std::vector<int> indices;
    // order: the span's start (its first moved place); picture, time: the frame; memory*:
    // the first entry's place.
    int nFirst = 0;
    // memoryIn/Out: how many entries.
    int nCount = 0;
    std::vector<std::unique_ptr<CFrame>> frames;
    std::vector<std::unique_ptr<CBitmap>> memory;
    // picture: before XOR after over rows [nRow, nRow + nRows) and bytes [nByte, nByte +
    // nBytes) of each, the same change both ways.
    int nRow = 0, nRows = 0, nByte = 0, nBytes = 0;
    std::vector<std::uint8_t> xorBits;
    // time, defaultTime.
    int nBefore = 0, nAfter = 0;
};

struct CHistoryStep {
    std::vector<CHistoryAction> actions;
    // What the step holds now (frames and memory it keeps outside count only while out).
    std::size_t nBytes = 0;
};

struct CAnimationHistory::CState {
    CState(CAnimationHistory& history, CTavimoroDoc& doc) : m_history(history), m_doc(doc) {}

    bool IsRecording() const { return m_history.IsEnabled(); }
    // Ends the pending picture step; nothing when off.
    void BeforeChange();

    // Frames [at, at + count) have just come into the animation.
    void RecordFramesIn(int at, int count);
    // Frames just taken out of the places `indices` (ascending, as they were).
    void RecordFramesOut(std::vector<int> indices, std::vector<std::unique_ptr<CFrame>> frames);
    // The frame list just permuted: new[i] = old[order[i]] over the whole list.
    void RecordOrder(const std::vector<int>& order);
    // Time exposure of frame `frame` changed; merges with an immediately preceding change of
    // the same frame's time.
    void RecordTime(int frame, int before, int after);
    void RecordDefaultTime(int before, int after);
    // Memory entries [at, at + count) have just come into the store.
    void RecordMemoryIn(int at, int count);
    void RecordMemoryOut(int at, std::unique_ptr<CBitmap> memory);

    // --- implementation (AnimationHistory.cpp) ------------------------------------------
    void Record(CHistoryAction action);
    void PushStep(CHistoryStep step);
    void DropRedo();
    void Bound();
    void DropWatch();
    void DropWatchIfGone(const std::vector<std::unique_ptr<CFrame>>& frames);
    int FindFrame(const CFrame* frame) const;
    std::size_t CountBytes() const;
    // Applies an action forward (as recorded, for Redo) or backward (for Undo); returns the
    // frame it concerns afterwards, -1 for none (HistoryActions.cpp).
    static int Apply(CTavimoroDoc& doc, CHistoryAction& action, bool bForward);
    // Whether the document is as the action expects; a history that does not fit is
    // dropped rather than applied.
    static bool Fits(const CTavimoroDoc& doc, const CHistoryAction& action, bool bForward);
    // What an action holds now.
    static std::size_t ActionBytes(const CHistoryAction& action);

    CAnimationHistory& m_history;
    CTavimoroDoc& m_doc;
    std::deque<CHistoryStep> m_undo;
    std::vector<CHistoryStep> m_redo;
    std::size_t m_nStepBytes = 0;
    // The watched frame and its picture as last recorded.
    CFrame* m_pWatched = nullptr;
    std::vector<std::uint8_t> m_watchCopy;
    int m_nGroupDepth = 0;
    CHistoryStep m_group;
    // The newest step is a lone time change that the next one of the same frame joins.
    bool m_bTimeOpen = false;
};
