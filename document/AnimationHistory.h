// CAnimationHistory: one undo history for the whole animation, beside the view's history of
// one visit of a frame. It holds picture edits on any frame, the frame operations (insert,
// delete, duplicate, clear, move, paste, reverse, times), imports and the memory store, so
// that Undo and Redo walk them across navigation. Off unless the user turns it on.
//
// A picture edit is found by comparing: the view names the frame it is about to draw on
// (WatchFrame) and marks where one of its steps ends (EndPictureStep); the history keeps a
// copy of that frame's picture and, when a step ends, records only the part that changed
// (the XOR of before and after over the changed rows and bytes). Every other record, Undo
// and Redo end a pending picture step first. Frames that leave the animation live on inside
// the steps that took them out, so an undo puts back the very frames, and the memory they
// cost counts toward the history's bound. Moves and reversals keep an order, no pixels.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CTavimoroDoc;
class CFrame;

class CAnimationHistory {
public:
    // At least the last 100 steps are kept unless they alone pass this many bytes.
    static constexpr std::size_t MAX_BYTES = std::size_t{256} << 20;
    static constexpr int MIN_STEPS = 100;

    explicit CAnimationHistory(CTavimoroDoc& doc);
    ~CAnimationHistory();
    CAnimationHistory(const CAnimationHistory&) = delete;
    CAnimationHistory& operator=(const CAnimationHistory&) = delete;

    bool IsEnabled() const { return m_bEnabled; }
    // Turning on starts empty; turning off drops every step.
    void SetEnabled(bool bEnabled);
    // Every step forgotten (a new or opened document); a save keeps them.
    void Clear();

    // --- picture edits, from the view ----------------------------------------------------
    // Frame `frame` is the one the view draws on from now. Any pending picture step (of
    // whichever frame was watched) ends first; then the history keeps a copy of this
    // frame's picture and follows the frame itself, wherever frame operations move it. The
    // watch ends when the frame leaves the animation, on Undo, Redo, Clear and turning the
    // history off: the view watches again when it shows a frame. Nothing when off.
    void WatchFrame(int frame);
    // One of the view's steps on the watched frame has ended, or may have: when the picture
    // differs from the copy, the changed part becomes a step of its own and the copy becomes
    // the picture as it is now. Nothing when the picture is unchanged or nothing is watched.
    void EndPictureStep();
    // The index of the watched frame now, -1 when none.
    int GetWatchedFrame() const;

    // --- undo and redo -------------------------------------------------------------------
    bool CanUndo() const;
    bool CanRedo() const;
    // The frame the view should show after Undo() or Redo() has run: the edited frame, or
    // the first frame a frame operation touched (clamped to the frame list), -1 when the
    // step concerns no frame (the memory store, the default time).
    // Each ends any pending picture step first, then takes the latest step back (or
    // forward) and marks the document modified. Both return the frame to show or -1.
    int Undo();
    int Redo();

    // --- what the document's operations call ---------------------------------------------
    // Steps recorded between BeginGroup and the matching EndGroup are taken back and
    // forward as one; groups nest.
    void BeginGroup();
    void EndGroup();

    // Cost, for the guide and the benchmarks.
    std::size_t GetByteCount() const;
    int GetStepCount() const;
    int GetRedoCount() const;

    // The steps, the watched frame's copy and the groups (AnimationHistoryState.h, which
    // the document's own operations use to record).
    struct CState;

private:
    friend class CTavimoroDoc;
    CState& GetState() { return *m_pState; }

    CTavimoroDoc& m_doc;
    bool m_bEnabled = false;
    std::unique_ptr<CState> m_pState;
};

// Records what happens inside its scope as one step.
class CHistoryGroup {
public:
    explicit CHistoryGroup(CAnimationHistory& history) : m_history(history) {
        m_history.BeginGroup();
    }
    ~CHistoryGroup() { m_history.EndGroup(); }
    CHistoryGroup(const CHistoryGroup&) = delete;
    CHistoryGroup& operator=(const CHistoryGroup&) = delete;

private:
    CAnimationHistory& m_history;
};
