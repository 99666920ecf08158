// IsCommandEnabled and IsCommandChecked: the enabled and checked state of the view's
// commands, computed here so that the shell's actions only mirror it. Commands not named
// here are always enabled and never checked.
#include "CommandIds.h"
#include "FrameSelection.h"
#include "TavimoroView.h"

bool CTavimoroView::IsCommandEnabled(int id) const {
    const int count = m_doc.GetFrameCount();
    switch (id) {
    case ID_EDIT_UNDO:
        // A scrub shows a frame whose visit this is not.
        if (m_nScrubStart >= 0)
            return false;
        // The slots' flag also covers a change the history has not closed as a step yet.
        return m_bCanUndo || (m_doc.IsHistoryEnabled() && m_doc.GetHistory().CanUndo());
    case ID_EDIT_REDO:
        if (m_nScrubStart >= 0)
            return false;
        return m_doc.IsHistoryEnabled() ? m_doc.GetHistory().CanRedo() : m_bCanRedo;
    case ID_FRAME_REVERSE:
        return ValidFrameSelection(m_frameSelection, m_nFrame, count).size() >= 2;
    case ID_FRAME_DUPLICATE:
    case ID_FRAME_CUT:
    case ID_FILE_EXPORT_GIF_OPTIMISED:
    case ID_FILE_EXPORT_WEBP:
    case ID_FILE_EXPORT_MP4:
    case ID_FILE_EXPORT_WEBM:
    case ID_FRAME_COPY:
    case ID_FRAME_SET_TIME:
        return count > 0;
    case ID_FRAME_PREVIOUS:
        return m_nFrame > 0;
    case ID_SOUND_REMOVE:
        return m_doc.GetSound() != nullptr;
    case ID_ZOOM_IN:
        return m_nZoom < ZOOM_MAX;
    case ID_ZOOM_OUT:
        return m_nZoom > ZOOM_MIN;
    default:
        break;
    }
    // One floating selection is handled in one mode from its making to its landing.
    if (id >= ID_SELMODE_SCALE && id <= ID_SELMODE_DISTORT)
        return m_nTool != TOOL_FLOATING;
    return true;
}

bool CTavimoroView::IsCommandChecked(int id) const {
    if (id == ID_TOOL_SELECTION)
        return m_nTool == TOOL_SELECTION || m_nTool == TOOL_FLOATING;
    if (id > ID_TOOL_SELECTION && id <= ID_TOOL_PARALLEL_LINES)
        return id == ID_TOOL_SELECTION + m_nTool;
    if (id >= ID_TONE_FIRST && id <= ID_TONE_LAST)
        return id == ID_TONE_FIRST + m_nTone;
    if (id >= ID_SELMODE_SCALE && id <= ID_SELMODE_DISTORT)
        return id == ID_SELMODE_SCALE + m_nSelMode;
    switch (id) {
    case ID_PREV_OVERLAY:
        return m_bPrevOverlay;
    case ID_NEXT_OVERLAY:
        return m_bNextOverlay;
    case ID_SEL_TRANSPARENT:
        return m_bTransparent;
    case ID_EDIT_HISTORY_ACROSS_FRAMES:
        return m_doc.IsHistoryEnabled();
    case ID_PEN_PRESSURE_WIDTH:
        return m_bPressureWidth;
    default:
        return false;
    }
}
