// CTavimoroView: the canvas view. It holds every piece of editing state that is not part of
// the animation — active frame, tool and ink settings, zoom, onion switches, the floating
// selection, the undo slots — and the off-screen surfaces every picture is assembled in.
// It reaches its window and the main frame only through CViewHost.
//
// One class, split by file:
//   view/ViewState.cpp                construction, OnInitialUpdate, destruction
//   view/Rendering.cpp                OnDraw, UpdateOnionLayer, ComposeCanvas, PresentCanvas,
//                                     RefreshOverlays
//   view/ToolPreview.cpp              DrawToolPreview
//   view/FloatingSelectionDrawing.cpp DrawFloatingSelection
//   view/Coordinates.cpp              ClientToImage, ClampX, ClampY, ImageToClient, SetZoom
//   view/Undo.cpp                     SaveUndo, ResetUndo, NextUndoSlot, NoteFrameChanged,
//                                     RecordUndoStep, OnEditUndo, OnEditRedo, OnMButtonDown
//   view/CommandState.cpp             IsCommandEnabled, IsCommandChecked
//   view/InputRouting.cpp             OnButtonDown, OnButtonUp, OnButtonDblClk, OnMouseMove,
//                                     OnMouseWheel, EndDrag
//   view/ViewCommands.cpp             OnCommand, OnToolCommand, OnToneCommand, the tone-page,
//                                     overlay, preview and mirror commands
//   view/FileCommands.cpp             OnFileImportTvm, OnFileImportGif, OnFileExportGif,
//                                     OnFileExportBmp, OnFileExportPng, ReportFileResult
//   view/DialogCommands.cpp           OnViewZoom, OnViewProperties
//   view/MemoryCommands.cpp           MemoryOperation
//   view/FrameCommands.cpp            OnFramePrevious, OnFrameNext, OnFrameInsert,
//                                     OnFrameDelete, OnFrameClear, the navigator commands,
//                                     BeginFrameCommand, LandSelection, ShowActiveFrame
//   view/FrameStripCommands.cpp       GoToFrame, OnMoveFrame (the frame strip's click and
//                                     drag)
//   view/FrameRangeCommands.cpp       SelectFrames, OnFrameDuplicate, OnFrameCut,
//                                     OnFrameCopy, OnFramePaste, OnFrameReverse,
//                                     OnFrameSetTime, OnMoveFrames, SetFrameTimeLive
//   view/Scrubbing.cpp                ScrubToFrame, EndScrub
//   view/ZoomCommands.cpp             OnZoomIn, OnZoomOut, OnZoomFit, FitZoom
//   tools/ToolEngine.cpp              OnToolDown, OnToolDrag, OnToolUp, CancelTool, InkColour,
//                                     InkWidth
//   tools/FreehandTools.cpp           PenDown, PenDrag, PenUp, FillDown
//   tools/ShapeTools.cpp              ShapeDown, ShapeDrag, EllipseDrag, PolylineDrag,
//                                     CommitPolySegment, LineUp, BoxShapeUp,
//                                     CaptureParallelReference, ConstrainParallel
//   tools/PensAndBrushes.cpp          MakeToneLogBrush, MakeShapePen, MakeStrokePen,
//                                     MakeToneBrush, SelectFilledShapeInk, SelectFillInk
//   tools/ShapeGeometry.cpp           ConstrainSquare
//   tools/Selection.cpp               FloatSelection, LiftSelection, LiftSelectionFromWork,
//                                     ClearSelection, CommitSelection, OnSelMode,
//                                     OnSelTransparent
//   view/ClipboardCommands.cpp        OnEditCopy, OnEditCut, OnEditPaste, CopyRectToClipboard,
//                                     CopySelectionToClipboard, PasteFromClipboard
//   view/BitmapInsertion.cpp          OnInsertBitmap
//   tools/TextTool.cpp                OnTextTool
//   tools/SelectionMouse.cpp          SelectionDown, SelectionDrag, SelectionUp,
//                                     RubberBandUp, ScaleDrag, RotateDrag, DistortDrag,
//                                     HitTestSelRect, HitTestSelQuad
//   view/SelectionOutline.cpp         DrawSelFrame, DrawSelQuad, GetSelOutline,
//                                     MakeSelFrameOutline, MakeSelQuadOutline
//   tools/Effects.cpp                 Mirror, Negative, Mask, SwapColors, GetShownSelRect
//   tools/FrameBits.cpp               (MirrorFrameBits, InvertFrameBits: whole-frame bits)
#pragma once

#include "DC.h"
#include "TavimoroDoc.h"
#include "ViewHost.h"

#include <memory>
#include <vector>

// Tools (m_nTool); the tool commands are 32787 + the tool's number.
constexpr int TOOL_SELECTION = 0;
constexpr int TOOL_PEN = 1;
constexpr int TOOL_FILL = 2;
constexpr int TOOL_LINE = 3;
constexpr int TOOL_POLYLINE = 4;
constexpr int TOOL_RECTANGLE = 5;
constexpr int TOOL_FILLED_RECTANGLE = 6;
constexpr int TOOL_ELLIPSE = 7;
constexpr int TOOL_FILLED_ELLIPSE = 8;
constexpr int TOOL_PARALLEL_LINES = 9;
constexpr int TOOL_FLOATING = 10;

// Selection modes (m_nSelMode).
constexpr int SELMODE_SCALE = 0;
constexpr int SELMODE_UNIFORM_SCALE = 1;
constexpr int SELMODE_ROTATE = 2;
constexpr int SELMODE_DISTORT = 3;

constexpr int UNDO_SLOTS = 100;
constexpr int ZOOM_MIN = 1;
constexpr int ZOOM_MAX = 30;

class CTavimoroView {
public:
    CTavimoroView(CTavimoroDoc& doc, CViewHost& host);
    ~CTavimoroView();
    CTavimoroView(const CTavimoroView&) = delete;
    CTavimoroView& operator=(const CTavimoroView&) = delete;

    CTavimoroDoc* GetDocument() const { return &m_doc; }
    CViewHost& GetHost() const { return m_host; }
    // The active frame's drawing context, or null when the document has no such frame.
    CDC* GetActiveFrameDC() const { return m_doc.GetFrameDC(m_nFrame); }

    // --- state and surfaces --------------------------------------------------------------
    // Resets every editing setting and rebuilds the surfaces at the document's size; run
    // after every new or opened document.
    void OnInitialUpdate();

    // --- rendering -----------------------------------------------------------------------
    // The paint handler's part: compose the whole picture. The host then shows the compose
    // surface scaled by the zoom and draws the selection outline over it.
    void OnDraw();
    void UpdateOnionLayer();
    // Rebuild the compose surface, whole or within a clip in picture coordinates.
    void ComposeCanvas(const CRect* pClip = nullptr);
    void ComposeCanvas(const CRect& clip) { ComposeCanvas(&clip); }
    // Show the compose surface in the window at once, whole or within a clip in picture
    // coordinates.
    void PresentCanvas(const CRect* pClip = nullptr);
    void PresentCanvas(const CRect& clip) { PresentCanvas(&clip); }
    void RefreshOverlays();
    void DrawToolPreview();
    // Onto the work surface (preview) or into the active frame (commit).
    void DrawFloatingSelection(bool bToWork);

    // --- coordinates and zoom ------------------------------------------------------------
    CPoint ClientToImage(CPoint point, bool bClamp) const;
    int ClampX(int x) const;
    int ClampY(int y) const;
    // Where a rectangle of picture pixels lies in the window, in client coordinates.
    CRect ImageToClient(const CRect& rc) const;
    void SetZoom(int n);

    // --- undo ----------------------------------------------------------------------------
    // Slot m_nUndoPos ← the active frame; 0 is the only kind recorded (the active frame).
    void SaveUndo(int kind);
    void ResetUndo();
    // m_nUndoPos + 1. At the last slot the oldest slot is dropped instead, so one visit of a
    // frame keeps its latest 99 steps. Every recorded step passes here, so this is where a
    // change of the picture marks the document modified.
    void NextUndoSlot();
    // The active frame's picture changed: the document is modified. What changes it inside a
    // step already recorded (the floating selection landing, a stroke or polyline cut
    // short) and Undo and Redo call it themselves.
    void NoteFrameChanged();
    // SaveUndo(0), NextUndoSlot(), SaveUndo(0): what every action does before it changes
    // the picture. The caller then draws and sets m_nUndoTop where its action says so.
    void RecordUndoStep();
    void OnEditUndo();
    void OnEditRedo();
    void OnMButtonDown(CPoint point);

    // --- memory store --------------------------------------------------------------------
    // bStore: a copy of the active frame goes to the end of the store. Otherwise stored
    // picture `index` is stamped onto the active frame (its black pixels added), as one undo
    // step; an index that names no entry does nothing.
    void MemoryOperation(bool bStore, int index);

    // --- command state -------------------------------------------------------------------
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;

    // --- input routing -------------------------------------------------------------------
    // Mouse messages of the canvas, in client coordinates; button 0 is the left button, any
    // other the right one. The capture marks a drag in progress.
    void OnButtonDown(CPoint point, int button);
    void OnButtonUp(CPoint point, int button);
    void OnButtonDblClk(CPoint point, int button);
    // flags: MK_LBUTTON, MK_RBUTTON.
    void OnMouseMove(CPoint point, unsigned flags);
    // Always handled: the wheel zooms, it never scrolls.
    bool OnMouseWheel(int delta);
    // A drag in progress ends as its release would (a polyline as its closing double-click),
    // so that commands arriving mid-drag leave nothing half-drawn.
    void EndDrag();

    // --- commands ------------------------------------------------------------------------
    // Runs a view command when it is enabled; false for ids the view does not handle.
    bool OnCommand(int id);
    void OnToolCommand(int id);
    void OnToneCommand(int id);
    void OnNextTonePage();
    void OnPrevTonePage();
    void OnPrevOverlay();
    void OnNextOverlay();
    void OnPreview();
    void OnPreviewSegment();
    void OnMirrorHorizontal();
    void OnMirrorVertical();

    // --- file commands -------------------------------------------------------------------
    // Merge import of an animation file and GIF import, both before the active frame.
    void OnFileImportTvm();
    void OnFileImportGif();
    // A PNG, JPEG or BMP picture or numbered sequence, or a GIF, before the active frame;
    // pictures of more than two colours only through the conversion the user accepts.
    void OnFileImportPicture();
    void OnFileExportGif();
    // Numbered BMP files named after the chosen one, which is never written itself.
    void OnFileExportBmp();
    // The same numbered files as 1-bit PNG pictures.
    void OnFileExportPng();
    // The same GIF with each frame storing only what changed since the one before.
    void OnFileExportGifOptimised();
    // Video with the sound, animated WebP (VideoExportCommands.cpp).
    void OnFileExportMp4();
    void OnFileExportWebm();
    void OnFileExportWebp();
    // The file's name, then the scale and lossless choice, in the export colours.
    void ExportVideoAs(EVideoFormat format);
    // The two colours the GIF, PNG, WebP and video exports paint frames in; remembered by
    // the shell through GetExportColours/SetExportColours.
    void OnFileExportColours();
    const CExportColours& GetExportColours() const { return m_exportColours; }
    void SetExportColours(const CExportColours& colours) { m_exportColours = colours; }
    // A sound file kept with the animation from a start frame, and its removal
    // (SoundCommands.cpp).
    void OnFileImportSound();
    void OnSoundRemove();
    // A failure in a message box, named after path when its text does not name the file;
    // nothing for success or a stop the user asked for.
    void ReportFileResult(const CFileResult& result, const std::string& path = {});
    // The import steps around the document's: the frame command first, then the segment
    // range and the undo history.
    void ImportGifFile(const std::string& path);
    // Pictures before the active frame; without bTryAsIs straight to the conversion. Pictures
    // of another size come in as the user chooses (RunImportSizeDlg).
    CFileResult ImportPictureSource(CPictureSource& given, const std::string& path, bool bTryAsIs);
    // A GIF file that can be read again and whose pictures are of another size than the
    // animation; and its import through the size choice, refusal kept when it cannot be read.
    bool IsOtherSizeGif(const std::string& path) const;
    CFileResult ImportOtherSizeGif(const std::string& path, const CFileResult& refusal);

    // --- dialog commands -----------------------------------------------------------------
    void OnViewZoom();
    void OnViewProperties();

    // --- frame navigation and frame commands ---------------------------------------------
    void OnFramePrevious();
    void OnFrameNext();
    void OnFrameInsert();
    void OnFrameDelete();
    void OnFrameClear();
    void OnNavFirst();
    void OnNavBackTen();
    void OnNavBack();
    void OnNavForward();
    void OnNavForwardTen();
    void OnNavLast();
    // What every frame command does first: no drag left open, a floating selection landed on
    // the frame it was made on.
    void BeginFrameCommand();
    // The same before the document is written (save, export), so that the file holds what
    // the canvas shows and not the hole a lifted selection left.
    void LandSelection();
    // Duration field, fresh undo history, onion layer and the whole picture for m_nFrame.
    void ShowActiveFrame();

    // --- frame strip ---------------------------------------------------------------------
    // Frame n shown as the navigator shows a frame. The active frame itself is left as it
    // is, so a click on it keeps its undo history; an index that names no frame does
    // nothing.
    void GoToFrame(int n);
    // Frame `from` moved so that it ends at index `to`; the frame that was active stays the
    // active one wherever it lands.
    void OnMoveFrame(int from, int to);

    // --- frame ranges --------------------------------------------------------------------
    // The frames selected in the strip, sorted; always holds the active frame, and is the
    // active frame alone after any navigation that does not come through SelectFrames.
    const std::vector<int>& GetFrameSelection() const { return m_frameSelection; }
    // Selects frames (indices that name no frame are dropped) and makes `active` the active
    // frame as GoToFrame does; `active` joins the selection when it is not in it.
    void SelectFrames(std::vector<int> frames, int active);
    // A copy of the selected frames right after the last of them; the copies become the
    // selection and the first of them the active frame.
    void OnFrameDuplicate();
    // The selected frames onto the frame clipboard (also the system clipboard's frames
    // format); cut then deletes them without asking.
    void OnFrameCopy();
    void OnFrameCut();
    // The clipboard's frames after the active frame; frames of another size are refused
    // with the reason.
    void OnFramePaste();
    void OnFrameReverse();
    // One time exposure for every selected frame, from the host's dialog.
    void OnFrameSetTime();
    // The selected frames moved as one block into gap `gap` (0 before the first frame,
    // GetFrameCount() after the last); they stay selected and the active frame stays active.
    void OnMoveFrames(int gap);
    // A frame's time exposure from the strip's edge drag, shown at once; a whole drag is one
    // step of the animation's history.
    void SetFrameTimeLive(int frame, int t, bool bFinal);

    // --- scrubbing -------------------------------------------------------------------------
    // Frame n shown at once while the ruler is dragged: no onion layer, no undo step; the
    // first call lands a floating selection as navigation does.
    void ScrubToFrame(int n);
    // The drag's end: the frame reached is shown as navigation shows it, onion skin too. A
    // scrub that ends on the frame it began on keeps that frame's undo history.
    void EndScrub();

    // --- whole-animation history -----------------------------------------------------------
    // Edit > "History across frames": Undo and Redo walk the document's history, which holds
    // every frame and frame operation, instead of the active frame's visit.
    void SetHistoryAcrossFrames(bool bOn);
    bool IsHistoryAcrossFrames() const { return m_doc.IsHistoryEnabled(); }

    // --- tablet ------------------------------------------------------------------------------
    // The stylus pressure (0..1) of the event about to be routed; the mouse gives 1. With
    // m_bPressureWidth the freehand stroke's width follows it between 1 and the pen width.
    void SetPenPressure(double pressure) { m_dPressure = pressure; }

    // --- zoom keys -----------------------------------------------------------------------
    void OnZoomIn();
    void OnZoomOut();
    // The largest zoom at which the whole picture fits the window, scrolled to show it
    // centred; nothing while the window has no size.
    void OnZoomFit();
    // That zoom for a picture in a client area, under the margin above it: 1 to 30, 1 when
    // even that does not fit, 0 for an empty area or picture.
    static int FitZoom(CSize picture, CSize client, int marginY);

    // --- tool engine ---------------------------------------------------------------------
    // point is in client coordinates; button 0 = left ink, else right ink.
    void OnToolDown(CPoint point, int button);
    void OnToolDrag(CPoint point, int button);
    void OnToolUp(CPoint point, int button);
    void CommitPolySegment();
    void CancelTool();
    COLORREF InkColour(int button) const;
    int InkWidth(int button) const;
    void PenDown(CPoint p, COLORREF colour, int width);
    void PenDrag(CPoint p, int button);
    void PenUp();
    void FillDown(CPoint p, COLORREF colour);
    void ShapeDown(CPoint point, COLORREF colour, int width);
    void ShapeDrag(CPoint p);
    void EllipseDrag(CPoint p);
    void PolylineDrag(CPoint point);
    // Line, parallel line and the polyline's last segment.
    void LineUp(int button);
    // Rectangles and ellipses, outlined or filled.
    void BoxShapeUp();
    void CaptureParallelReference();
    void ConstrainParallel();

    // --- pens and brushes ----------------------------------------------------------------
    // The caller brackets the Select… operations with SaveDC/RestoreDC, which also puts the
    // surface's colours back.
    LOGBRUSH MakeToneLogBrush(COLORREF colour) const;
    // Lines and outlines, from m_crPreview and m_nPreviewWidth.
    void MakeShapePen(CPen& pen) const;
    // The freehand pen of one button's ink.
    void MakeStrokePen(CPen& pen, COLORREF colour, int width) const;
    CBrush MakeToneBrush() const;
    // Solid untoned outline and a toned inside in colour on its complement.
    void SelectFilledShapeInk(CDC& dc, COLORREF colour, int width) const;
    // The flood fill's toned brush, colour on its complement.
    void SelectFillInk(CDC& dc, COLORREF colour) const;
    static COLORREF OtherColour(COLORREF colour) { return ~colour & 0x00FFFFFF; }

    // --- shape geometry ------------------------------------------------------------------
    static void ConstrainSquare(const CRect& box, CPoint start, CPoint& end);

    // --- floating selection --------------------------------------------------------------
    // What every maker of a floating selection does with its picture: float it at rcOrig.
    void FloatSelection(CBitmap&& bitmap, const CRect& rcOrig);
    // A new selection image from the active frame's pixels of the rectangle, floated there;
    // where the rectangle leaves the frame the image is white.
    void LiftSelection(int left, int top, int right, int bottom);
    // The same from the work surface, the frame as it is shown with the tool's preview.
    void LiftSelectionFromWork(int left, int top, int right, int bottom);
    void ClearSelection();
    void CommitSelection();
    // The mode commands (ID_SELMODE_SCALE + mode) and the transparency command.
    void OnSelMode(int id);
    void OnSelTransparent();

    // --- clipboard -----------------------------------------------------------------------
    // Copy and cut take the floating selection, or else the whole active frame.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void CopyRectToClipboard(const CRect& rect);
    void CopySelectionToClipboard();
    // The clipboard's picture becomes the selection image, floated at (0, 0); a message
    // tells why when there is none.
    void PasteFromClipboard();

    // --- text and bitmap insertion -------------------------------------------------------
    void OnTextTool();
    void OnInsertBitmap();

    // --- selection mouse -----------------------------------------------------------------
    // Tools 0 and 10 in the tool engine: point in client coordinates.
    void SelectionDown(CPoint point);
    void SelectionDrag(CPoint point);
    void SelectionUp();
    void RubberBandUp();
    void ScaleDrag(CPoint p);
    void RotateDrag(CPoint p);
    void DistortDrag(CPoint p);
    // Handle codes: 0 nothing, 1 inside, 2-9 laid out like a keypad, 10 none until the
    // next press. The rectangle's handles depend on m_nSelMode; tol is a half-size.
    int HitTestSelRect(const CRect& rect, int tol, CPoint point) const;
    static int HitTestSelQuad(const CPoint (&quad)[4], int tol, CPoint point);

    // --- selection outline ---------------------------------------------------------------
    // Outlines drawn on the window by inversion, so drawing one again erases it; size is the
    // handles' half-size.
    void DrawSelFrame(const CRect& rect, int size);
    void DrawSelQuad(const CPoint (&quad)[4], int size);
    // The outline every presentation shows over the picture; false when there is none.
    bool GetSelOutline(CSelOutline& outline) const;
    bool MakeSelFrameOutline(const CRect& rect, int size, CSelOutline& outline) const;
    bool MakeSelQuadOutline(const CPoint (&quad)[4], int size, CSelOutline& outline) const;

    // --- frame effects -------------------------------------------------------------------
    // 0 = horizontal (left-right), 1 = vertical (top-bottom).
    void Mirror(int direction);
    void Negative();
    void Mask();
    void SwapColors();
    // Where the floating selection shows: m_rcSel, or around the quadrilateral.
    CRect GetShownSelRect() const;

    // =====================================================================================
    // Members, in the order the documents list them.

    // Tool and frame.
    int m_nTool = TOOL_PEN;
    int m_nHandle = 0;
    int m_nFrame = 0;

    // Compose surface: the finished picture at 1:1.
    std::unique_ptr<CBitmap> m_pComposeBitmap;
    CDC m_dcCompose;

    // Onion surface: neighbouring frames in their tints.
    bool m_bPrevOverlay = true;
    bool m_bNextOverlay = true;
    std::unique_ptr<CBitmap> m_pOnionBitmap;
    CDC m_dcOnion;
    // 1-bit: the frames of one side ANDed, before they are tinted.
    std::unique_ptr<CBitmap> m_pOnionMaskBitmap;
    CDC m_dcOnionMask;

    // Work surface: the active frame with the tool's preview on it.
    std::unique_ptr<CBitmap> m_pWorkBitmap;
    CDC m_dcWork;
    int m_nPreviewWidth = -1;
    COLORREF m_crPreview = CR_BLACK;

    // Undo slots.
    bool m_bCanUndo = false;
    bool m_bCanRedo = false;
    std::unique_ptr<CBitmap[]> m_pUndoBitmaps;
    CDC m_dcUndo;
    int m_nUndoTop = 0;
    int m_nUndoPos = 0;

    // Size and zoom.
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nZoom = 2;
    double m_dOnionFade = 0.2;

    // Ink.
    int m_nPenWidth = 1;
    int m_nEraserSize = 10;
    COLORREF m_crPrimary = CR_BLACK;
    COLORREF m_crSecondary = CR_WHITE;

    // Shape in progress.
    bool m_bPolyActive = false;
    CPoint m_ptStart;
    CPoint m_ptEnd;
    CPen m_penStroke;
    // The frame surface's saved state while a pen stroke is drawn; 0 = no stroke.
    int m_nStrokeSaved = 0;
    // A thin stroke's first pixel stays in plain ink: the first segment drawn from it would
    // paint it with the tone, so it is set again after that segment.
    bool m_bStrokeFirstPixel = false;
    CPoint m_ptStroke;
    COLORREF m_crStroke = CR_BLACK;

    // Floating selection.
    CRect m_rcSel;
    CRect m_rcSelOrig;
    std::unique_ptr<CBitmap> m_pSelBitmap;
    CDC m_dcSel;
    CPoint m_ptQuad[4];
    float m_fAngle = 0.0f;
    CPoint m_ptRotCentre;
    CPoint m_ptCentre;
    // Where the floating picture was last drawn for the screen: a drag or release recomposes
    // this and the new place only.
    CRect m_rcSelShown;

    // Parallel lines.
    double m_dSlope = 0.0;
    double m_dIntercept = 0.0;
    CRect m_rcParallel;
    bool m_bParallelSet = false;
    bool m_bParallelHorz = false;
    bool m_bParallelVert = false;

    bool m_bTransparent = true;
    int m_nMarginY = 20;
    int m_nMarginX = 0;
    int m_nSelMode = SELMODE_SCALE;
    std::unique_ptr<CBitmap> m_pSelCopy;
    int m_nTone = 0;
    bool m_bZoomLatch = false;

    // Frame ranges, scrubbing and the tablet: beside the documented state.
    std::vector<int> m_frameSelection;
    // The frame a scrub began on, -1 when no scrub is in progress.
    int m_nScrubStart = -1;
    // The frames the last copy or cut took, for a paste when the system clipboard has none.
    CFrameClip m_frameClip;
    // The frame whose exposure an edge drag is changing (its steps grouped), -1 when none.
    int m_nTimeDragFrame = -1;
    bool m_bPressureWidth = false;
    double m_dPressure = 1.0;
    // Ink and paper of the picture exports.
    CExportColours m_exportColours;

private:
    void LiftSelectionFrom(const CDC* pSource, const CRect& rc);

    CTavimoroDoc& m_doc;
    CViewHost& m_host;
};
