// The view's small commands and the dispatch of every command it handles: OnCommand,
// OnToolCommand, OnToneCommand, OnNextTonePage, OnPrevTonePage, OnPrevOverlay,
// OnNextOverlay, OnPreview, OnPreviewSegment, OnMirrorHorizontal and OnMirrorVertical.
#include "CommandIds.h"
#include "TavimoroView.h"

#include <algorithm>

// Each command id is routed here after any scrub has ended. The tool, tone and selection-mode
// ranges go to their handlers, which work out the tool or tone number by subtracting the range's
// first id. The two options are toggled directly. Every other id is mapped through a switch to a
// member-function pointer, which is called only if IsCommandEnabled allows it. The function
// returns true for every id it recognises, even when that command is disabled and skipped, and
// false for any other id. The small handlers below flip a flag and refresh the overlays, forward
// to the host, or call Mirror with an axis number.
bool CTavimoroView::OnCommand(int id) {
    // A command arriving mid-scrub finds the frame reached shown as navigation shows it.
    EndScrub();
    // The tool range relies on the tool ids running in the same order as the tool numbers, because
    // OnToolCommand turns an id into m_nTool by subtraction.
    if (id >= ID_TOOL_SELECTION && id <= ID_TOOL_PARALLEL_LINES) {
        OnToolCommand(id);
        return true;
    }
    // Every id between ID_TONE_FIRST and ID_TONE_LAST is taken as a tone, with no enablement
    // check.
    if (id >= ID_TONE_FIRST && id <= ID_TONE_LAST) {
        OnToneCommand(id);
        return true;
    }
    // Only the selection modes check IsCommandEnabled here; a disabled mode is still reported as
    // handled.
    if (id >= ID_SELMODE_SCALE && id <= ID_SELMODE_DISTORT) {
        if (IsCommandEnabled(id))
            OnSelMode(id);
        return true;
    }
    // The two options are switches, never disabled.
    if (id == ID_EDIT_HISTORY_ACROSS_FRAMES) {
        SetHistoryAcrossFrames(!IsHistoryAcrossFrames());
        return true;
    }
    if (id == ID_PEN_PRESSURE_WIDTH) {
        m_bPressureWidth = !m_bPressureWidth;
        return true;
    }
    // The handler stays null only in the default case, and that case returns before the call
    // below, so the call never goes through a null pointer.
    void (CTavimoroView::*handler)() = nullptr;
    switch (id) {
    case ID_FRAME_DUPLICATE:
        handler = &CTavimoroView::OnFrameDuplicate;
        break;
    case ID_FRAME_CUT:
        handler = &CTavimoroView::OnFrameCut;
        break;
    case ID_FRAME_COPY:
        handler = &CTavimoroView::OnFrameCopy;
        break;
    case ID_FRAME_PASTE:
        handler = &CTavimoroView::OnFramePaste;
        break;
    case ID_FRAME_REVERSE:
        handler = &CTavimoroView::OnFrameReverse;
        break;
    case ID_FRAME_SET_TIME:
        handler = &CTavimoroView::OnFrameSetTime;
        break;
    case ID_FRAME_PREVIOUS:
        handler = &CTavimoroView::OnFramePrevious;
        break;
    case ID_FRAME_NEXT:
        handler = &CTavimoroView::OnFrameNext;
        break;
    case ID_FRAME_DELETE:
        handler = &CTavimoroView::OnFrameDelete;
        break;
    case ID_FRAME_INSERT:
        handler = &CTavimoroView::OnFrameInsert;
        break;
    case ID_FRAME_CLEAR:
        handler = &CTavimoroView::OnFrameClear;
        break;
    case ID_NAV_FIRST:
        handler = &CTavimoroView::OnNavFirst;
        break;
    case ID_NAV_BACK_TEN:
        handler = &CTavimoroView::OnNavBackTen;
        break;
    case ID_NAV_BACK:
        handler = &CTavimoroView::OnNavBack;
        break;
    case ID_NAV_FORWARD:
        handler = &CTavimoroView::OnNavForward;
        break;
    case ID_NAV_FORWARD_TEN:
        handler = &CTavimoroView::OnNavForwardTen;
        break;
    case ID_NAV_LAST:
        handler = &CTavimoroView::OnNavLast;
        break;
    case ID_EDIT_UNDO:
        handler = &CTavimoroView::OnEditUndo;
        break;
    case ID_EDIT_REDO:
        handler = &CTavimoroView::OnEditRedo;
        break;
    case ID_NEXT_TONE_PAGE:
        handler = &CTavimoroView::OnNextTonePage;
        break;
    case ID_PREV_TONE_PAGE:
        handler = &CTavimoroView::OnPrevTonePage;
        break;
    case ID_PREV_OVERLAY:
        handler = &CTavimoroView::OnPrevOverlay;
        break;
    case ID_NEXT_OVERLAY:
        handler = &CTavimoroView::OnNextOverlay;
        break;
    case ID_ZOOM_IN:
        handler = &CTavimoroView::OnZoomIn;
        break;
    case ID_ZOOM_OUT:
        handler = &CTavimoroView::OnZoomOut;
        break;
    case ID_ZOOM_FIT:
        handler = &CTavimoroView::OnZoomFit;
        break;
    case ID_PREVIEW:
        handler = &CTavimoroView::OnPreview;
        break;
    case ID_PREVIEW_SEGMENT:
        handler = &CTavimoroView::OnPreviewSegment;
        break;
    case ID_FILE_IMPORT_TVM:
        handler = &CTavimoroView::OnFileImportTvm;
        break;
    case ID_FILE_IMPORT_GIF:
        handler = &CTavimoroView::OnFileImportGif;
        break;
    case ID_FILE_IMPORT_PICTURE:
        handler = &CTavimoroView::OnFileImportPicture;
        break;
    case ID_FILE_EXPORT_GIF:
        handler = &CTavimoroView::OnFileExportGif;
        break;
    case ID_FILE_EXPORT_BMP:
        handler = &CTavimoroView::OnFileExportBmp;
        break;
    case ID_FILE_EXPORT_PNG:
        handler = &CTavimoroView::OnFileExportPng;
        break;
    case ID_FILE_EXPORT_GIF_OPTIMISED:
        handler = &CTavimoroView::OnFileExportGifOptimised;
        break;
    case ID_FILE_EXPORT_WEBP:
        handler = &CTavimoroView::OnFileExportWebp;
        break;
    case ID_FILE_EXPORT_MP4:
        handler = &CTavimoroView::OnFileExportMp4;
        break;
    case ID_FILE_EXPORT_WEBM:
        handler = &CTavimoroView::OnFileExportWebm;
        break;
    case ID_FILE_EXPORT_COLOURS:
        handler = &CTavimoroView::OnFileExportColours;
        break;
    case ID_FILE_IMPORT_SOUND:
        handler = &CTavimoroView::OnFileImportSound;
        break;
    case ID_SOUND_REMOVE:
        handler = &CTavimoroView::OnSoundRemove;
        break;
    case ID_VIEW_ZOOM:
        handler = &CTavimoroView::OnViewZoom;
        break;
    case ID_VIEW_PROPERTIES:
        handler = &CTavimoroView::OnViewProperties;
        break;
    case ID_SEL_TRANSPARENT:
        handler = &CTavimoroView::OnSelTransparent;
        break;
    case ID_MIRROR_HORIZONTAL:
        handler = &CTavimoroView::OnMirrorHorizontal;
        break;
    case ID_MIRROR_VERTICAL:
        handler = &CTavimoroView::OnMirrorVertical;
        break;
    case ID_NEGATIVE:
        handler = &CTavimoroView::Negative;
        break;
    case ID_MASK:
        handler = &CTavimoroView::Mask;
        break;
    case ID_SWAP_COLORS:
        handler = &CTavimoroView::SwapColors;
        break;
    case ID_EDIT_COPY:
        handler = &CTavimoroView::OnEditCopy;
        break;
    case ID_EDIT_CUT:
        handler = &CTavimoroView::OnEditCut;
        break;
    case ID_EDIT_PASTE:
        handler = &CTavimoroView::OnEditPaste;
        break;
    case ID_TEXT_TOOL:
        handler = &CTavimoroView::OnTextTool;
        break;
    case ID_INSERT_BITMAP:
        handler = &CTavimoroView::OnInsertBitmap;
        break;
    default:
        return false;
    }
    // Menus, buttons and keys alike ignore a command its update handler disabled.
    if (IsCommandEnabled(id))
        (this->*handler)();
    // Returning true for a disabled command means the id counts as handled even though nothing
    // ran.
    return true;
}

// Tool changes must close the current drag and any floating selection before m_nTool changes,
// because both depend on the tool that was active.
void CTavimoroView::OnToolCommand(int id) {
    // A polyline still holding the capture (the tool changed from the keyboard) ends as its
    // closing double-click would; any other drag as its release would.
    EndDrag();
    // The floating selection is committed while m_nTool still says TOOL_FLOATING; once the tool
    // number is overwritten, the selection would no longer be recognised as floating.
    if (m_nTool == TOOL_FLOATING)
        CommitSelection();
    // For example, ID_TOOL_SELECTION + 3 gives tool 3.
    m_nTool = id - ID_TOOL_SELECTION;
    // Also when already chosen: the next line drawn sets a new reference direction.
    if (id == ID_TOOL_PARALLEL_LINES)
        m_bParallelSet = false;
}

void CTavimoroView::OnMirrorHorizontal() {
    // Mirror takes 0 for the horizontal flip and 1 for the vertical one.
    Mirror(0);
}

void CTavimoroView::OnMirrorVertical() {
    Mirror(1);
}

void CTavimoroView::OnToneCommand(int id) {
    // ID_TONE_FIRST gives tone 0. With a black preview colour, tone 17 is the one case where
    // DrawToolPreview outlines an unfilled shape with a plain white pen instead of the toned pen.
    m_nTone = id - ID_TONE_FIRST;
}

void CTavimoroView::OnNextTonePage() {
    m_host.ChangeTonePage(true);
}

void CTavimoroView::OnPrevTonePage() {
    m_host.ChangeTonePage(false);
}

void CTavimoroView::OnPrevOverlay() {
    // Flipping the flag alone would leave the old onion layer on screen; RefreshOverlays redraws
    // it with the new choice.
    m_bPrevOverlay = !m_bPrevOverlay;
    RefreshOverlays();
}

void CTavimoroView::OnNextOverlay() {
    m_bNextOverlay = !m_bNextOverlay;
    RefreshOverlays();
}

void CTavimoroView::OnPreview() {
    // The whole animation is played, from frame 0 to the last index, at the view's current zoom.
    m_host.RunPlayDlg(m_nZoom, 0, m_doc.GetFrameCount() - 1);
}

// The segment fields are 1-based; the preview never gets an index past the frame list.
void CTavimoroView::OnPreviewSegment() {
    // For example, with 3 frames and segment spins of 1 to 5, the preview gets start clamp(0, 0,
    // 2) = 0 and end clamp(4, 0, 2) = 2.
    const int last = m_doc.GetFrameCount() - 1;
    m_host.RunPlayDlg(m_nZoom, std::clamp(m_host.GetSegmentStart() - 1, 0, last),
                      std::clamp(m_host.GetSegmentEnd() - 1, 0, last));
}
