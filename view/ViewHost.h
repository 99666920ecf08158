// CViewHost: everything the canvas view needs from the window it lives in and from the main
// frame around it. The Qt canvas implements it; tests use a fake that records the calls.
// No toolkit types cross this line: rectangles and points are the raster layer's, in view
// client coordinates (device pixels, before the scroll position is added).
#pragma once

#include "Bitmap.h"
#include "Dib.h"
#include "ExportOptions.h"
#include "Progress.h"
#include "RasterTypes.h"
#include "VideoEncoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPictureSource;
struct CTwoColourSettings;

// Scroll bars.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

// Message box buttons and answers.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Mouse key flags of a move.
constexpr unsigned MK_LBUTTON = 0x1;
constexpr unsigned MK_RBUTTON = 0x2;

// The canvas cursor: a 32 × 32 crosshair with a small centre mark, hot spot (15, 15).
constexpr int IDC_CANVAS_CROSS = 61229;

// The selection's outline as the window shows it, in client coordinates: a closed chain of
// corners and a square handle of half-size nHalfSize around each handle point.
struct CSelOutline {
    CPoint ptCorner[4];
    CPoint ptHandle[8];
    int nHandles = 0;
    int nHalfSize = 4;
    friend bool operator==(const CSelOutline&, const CSelOutline&) = default;
};

// The font the user chose for lettering, as the font-and-text dialog reports it.
struct CTextFont {
    std::string strFaceName;
    int nPointSize10 = 0; // tenths of a point
    int nWeight = 400;    // 100 thin … 400 normal … 700 bold … 900 black
    bool bItalic = false;
    bool bUnderline = false;
    bool bStrikeOut = false;
};

class CViewHost {
public:
    virtual ~CViewHost() = default;

    // --- the canvas window -------------------------------------------------------------
    // Show the compose surface, as it is now, in this client rectangle at once: scaled by
    // the zoom without smoothing, then the selection outline. Nothing is recomposed.
    virtual void PresentRect(const CRect& rcClient) = 0;
    // Draw an outline over the window by inversion, red over white and cyan over black:
    // drawing the same outline twice restores the window. A presentation replaces every
    // outline drawn this way by the view's own (GetSelOutline).
    virtual void InvertOutline(const CSelOutline& outline) = 0;
    // Schedule a repaint of the whole window; its paint recomposes through OnDraw first.
    // bErase also repaints the background around the picture.
    virtual void Invalidate(bool bErase) = 0;

    // --- mouse and keyboard --------------------------------------------------------------
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;
    virtual bool IsShiftDown() const = 0;
    // The mouse cursor in client coordinates, also when it is outside the window.
    virtual CPoint GetCursorPos() const = 0;
    // Hide the cursor, make it the given cursor resource over the canvas, show it again.
    virtual void SetCanvasCursor(int cursorId) = 0;

    // --- screen and scrolling ------------------------------------------------------------
    // SM_CXSCREEN × SM_CYSCREEN.
    virtual CSize GetScreenSize() const = 0;
    // Total scrollable size, page and line steps; a zero page or line means the default.
    virtual void SetScrollSizes(CSize total, CSize page, CSize line) = 0;
    virtual CPoint GetScrollPosition() const = 0;
    // The largest position a bar can take: range maximum − page + 1.
    virtual int GetScrollLimit(int bar) const = 0;
    virtual void SetScrollPos(int bar, int pos) = 0;

    // --- dialogs -------------------------------------------------------------------------
    // Returns IDOK, IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;
    // The file the user chose, or nothing when the dialog was cancelled. filter is the
    // program's filter text ("GIF files (*.gif)|*.gif||").
    virtual std::optional<std::string> GetOpenFileName(const std::string& filter,
                                                       const std::string& defaultExt) = 0;
    // Asks before an existing file is replaced; a refusal counts as cancelled.
    virtual std::optional<std::string> GetSaveFileName(const std::string& filter,
                                                       const std::string& defaultExt,
                                                       const std::string& fileName) = 0;
    // The animation-properties dialog preset with the default time exposure, and the zoom
    // dialog preset with the zoom; true and the value the user accepted on OK.
    virtual bool RunAnimPropertyDlg(int& defaultTime) = 0;
    virtual bool RunViewOptionDlg(int& zoom) = 0;
    // A progress display for long file work, titled with text; it closes when destroyed.
    // May be null: the work then runs without one.
    virtual std::unique_ptr<CProgress> BeginProgress(const std::string& text) = 0;

    // --- pictures from outside -----------------------------------------------------------
    // The pictures a PNG, JPEG or BMP file holds, with its numbered neighbours when the user
    // wants them. Null when the user cancelled, or when the file cannot be read: error then
    // says why.
    virtual std::unique_ptr<CPictureSource> OpenPictureFiles(const std::string& path,
                                                             std::string& error) = 0;
    // How pictures of more than two colours from path become black and white, preset with
    // settings; false when the user cancelled.
    virtual bool RunConvertPictureDlg(CPictureSource& source, const std::string& path,
                                      CTwoColourSettings& settings) = 0;

    // --- main-frame services -------------------------------------------------------------
    virtual void SetDurationSpin(int t) = 0;
    virtual void SetPenWidthSpin(int n) = 0;
    virtual void SetEraserSpin(int n) = 0;
    // The zoom field echoes a changed value back into the view's SetZoom.
    virtual void SetZoomSpin(int n) = 0;
    virtual void SetSegmentRange(int n) = 0;
    virtual void SetSegmentSpins(int start, int end) = 0;
    virtual int GetSegmentStart() const = 0;
    virtual int GetSegmentEnd() const = 0;
    virtual void ChangeTonePage(bool bNext) = 0;
    virtual void RefreshMemoryPanel() = 0;
    virtual void AttachMemoryPanel() = 0;
    virtual void ShowCursorText(const std::string& text) = 0;
    // The playback preview of frames first..last (0-based) at the zoom, run modally.
    virtual void RunPlayDlg(int zoom, int first, int last) = 0;

    // --- clipboard and lettering -------------------------------------------------------
    // Offers a packed 24-bit DIB (Dib.h) to other programs as the clipboard's picture. False
    // when the clipboard cannot take it.
    virtual bool SetClipboardDib(const std::vector<std::uint8_t>& dib) = 0;
    // Whatever picture the clipboard holds, as a packed 24-bit DIB; otherwise why there is
    // none (DIB_OPEN_FAILED, DIB_NO_DATA, DIB_TOO_LARGE).
    virtual EDibStatus GetClipboardDib(std::vector<std::uint8_t>& dib) = 0;
    // The font dialog with its text box: false when cancelled. Lines of text end in "\n".
    virtual bool RunFontDlgEt(std::string& text, CTextFont& font) = 0;
    // The text in black on white, without smoothing, in a 1-bit bitmap of its measured size:
    // a character cell of nPointSize10 / 10 pixels, the widest line's width, one cell a line.
    // Null when there is nothing to draw.
    virtual CBitmap RenderText(const std::string& text, const CTextFont& font) = 0;

    // --- frame ranges ------------------------------------------------------------------
    // The time exposure for count frames at once, preset with time; false when cancelled.
    virtual bool RunFrameTimeDlg(int& time, int count) {
        (void)time;
        (void)count;
        return false;
    }
    // Offers frames (FrameClip.h bytes) on the system clipboard under the frames' own
    // format, so another running editor can paste them. False when the clipboard cannot
    // take them.
    virtual bool SetClipboardFrames(const std::vector<std::uint8_t>& bytes) {
        (void)bytes;
        return false;
    }
    // The frames the clipboard holds in that format; false when it holds none.
    virtual bool GetClipboardFrames(std::vector<std::uint8_t>& bytes) {
        (void)bytes;
        return false;
    }

    // --- sound and exports ---------------------------------------------------------------
    // The start frame (1..frameCount) and volume (percent) for a sound being imported,
    // preset; false when cancelled.
    virtual bool RunSoundImportDlg(int& startFrame, int& volume, int frameCount) {
        (void)startFrame;
        (void)volume;
        (void)frameCount;
        return true;
    }
    // The scale, colours and lossless choice of a video export, preset; false when
    // cancelled.
    virtual bool RunVideoExportDlg(CVideoOptions& options) {
        (void)options;
        return true;
    }
    // The ink and paper colours of the picture exports, preset; false when cancelled.
    virtual bool RunExportColoursDlg(CExportColours& colours) {
        (void)colours;
        return false;
    }
    // The document's sound was attached, replaced or removed: the shell redraws what shows it.
    virtual void SoundChanged() {}
    // Plays the stretch of the document's sound that lies under startHundredths for
    // lengthHundredths (a scrub over one frame); nothing without a sound or a device.
    virtual void PlaySoundStretch(int startHundredths, int lengthHundredths) {
        (void)startHundredths;
        (void)lengthHundredths;
    }

    // --- pictures of another size --------------------------------------------------------
    // How pictures of another size than the animation come in: refused as documented (the
    // default), scaled to fit, placed at the top-left corner, or opened as a new animation;
    // Cancel ends the import quietly.
    enum class EImportFit { Refuse, Cancel, Scale, TopLeft, NewAnimation };
    virtual EImportFit RunImportSizeDlg(CSize pictures, CSize animation) {
        (void)pictures;
        (void)animation;
        return EImportFit::Refuse;
    }
    // Opens the file as the document, as File > Open would (asking about unsaved changes),
    // once the command running now has finished.
    virtual void OpenAsNewAnimation(const std::string& path) { (void)path; }

    // --- zoom to fit ---------------------------------------------------------------------
    // The window's client area as it is without scroll bars; empty when unknown.
    virtual CSize GetClientSize() const { return {}; }
};
