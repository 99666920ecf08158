// CAnimationHistory: one undo history for the whole animation, beside the view's history of
// one visit of a frame. It holds picture edits on any frame, the frame operations (insert,
// delete, duplicate, clear, move, paste, reverse, times), imports and the memory store, so
// that Undo and Redo walk them across navigation. Off unless the user turns it on.
//
// A picture edit is found by comparing: the view names the frame it is about to draw on
// (WatchFrame) and marks where one of its steps ends (EndPictureStep); the history keeps a
// copy of that frame and, when a step ends or anything else is recorded, keeps only the
// changed part of it. Frames that leave the animation live on inside the steps that took
// them out, so an undo puts back the very frames, and the memory they cost counts toward
// the history's bound.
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
    // Frame `frame` is the one the view draws on from now: the history keeps a copy of its
    // picture as it is, ending the watch of any other frame first.
    void WatchFrame(int frame);
    // One of the view's steps on the watched frame has ended, or may have: what changed
    // since the copy becomes a step of its own.
    void EndPictureStep();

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

private:
    CTavimoroDoc& m_doc;
    bool m_bEnabled = false;
    // The implementation's own state follows (steps, the watched frame's copy, groups).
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
