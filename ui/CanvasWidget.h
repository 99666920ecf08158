// CCanvasWidget: the drawing area. It owns the canvas view and is its host: it shows the
// view's compose surface scaled by the zoom without smoothing, repaints only what changed,
// scrolls, turns mouse events into the view's handlers and hands the view's requests for
// dialogs and main-frame services to the right windows.
#pragma once

#include "TavimoroView.h"
#include "ViewHost.h"

#include <QAbstractScrollArea>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CMainFrame;

class CCanvasWidget : public QAbstractScrollArea, public CViewHost {
    Q_OBJECT

public:
    CCanvasWidget(CTavimoroDoc& doc, CMainFrame& frame, QWidget* parent = nullptr);
    ~CCanvasWidget() override;

    CTavimoroView& GetView() { return *m_pView; }

    // --- CViewHost -----------------------------------------------------------------------
    void PresentRect(const CRect& rcClient) override;
    void InvertOutline(const CSelOutline& outline) override;
    void Invalidate(bool bErase) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    bool HasCapture() const override;
    bool IsShiftDown() const override;
    CPoint GetCursorPos() const override;
    void SetCanvasCursor(int cursorId) override;
    CSize GetScreenSize() const override;
    void SetScrollSizes(CSize total, CSize page, CSize line) override;
    CPoint GetScrollPosition() const override;
    int GetScrollLimit(int bar) const override;
    void SetScrollPos(int bar, int pos) override;
    // Shows the picture's top-left corner.
    void ScrollToOrigin();
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    std::optional<std::string> GetOpenFileName(const std::string& filter,
                                               const std::string& defaultExt) override;
    std::optional<std::string> GetSaveFileName(const std::string& filter,
                                               const std::string& defaultExt,
                                               const std::string& fileName) override;
    bool RunAnimPropertyDlg(int& defaultTime) override;
    bool RunViewOptionDlg(int& zoom) override;
    std::unique_ptr<CProgress> BeginProgress(const std::string& text) override;
    void SetDurationSpin(int t) override;
    void SetPenWidthSpin(int n) override;
    void SetEraserSpin(int n) override;
    void SetZoomSpin(int n) override;
    void SetSegmentRange(int n) override;
    void SetSegmentSpins(int start, int end) override;
    int GetSegmentStart() const override;
    int GetSegmentEnd() const override;
    void ChangeTonePage(bool bNext) override;
    void RefreshMemoryPanel() override;
    void AttachMemoryPanel() override;
    void ShowCursorText(const std::string& text) override;
    void RunPlayDlg(int zoom, int first, int last) override;
    bool SetClipboardDib(const std::vector<std::uint8_t>& dib) override;
    EDibStatus GetClipboardDib(std::vector<std::uint8_t>& dib) override;
    bool RunFontDlgEt(std::string& text, CTextFont& font) override;
    CBitmap RenderText(const std::string& text, const CTextFont& font) override;
    CSize GetClientSize() const override;
    // Frame ranges (CanvasFrameHost.cpp).
    bool RunFrameTimeDlg(int& time, int count) override;
    bool SetClipboardFrames(const std::vector<std::uint8_t>& bytes) override;
    bool GetClipboardFrames(std::vector<std::uint8_t>& bytes) override;
    // The sound's start and volume when imported, its waveform in the strip, and a scrub's
    // stretch of it (CanvasFrameHost.cpp).
    bool RunSoundImportDlg(int& startFrame, int& volume, int frameCount) override;
    // The ink and paper of the picture exports (CanvasFrameHost.cpp).
    bool RunExportColoursDlg(CExportColours& colours) override;
    // A video export's scale and lossless choice (CanvasFrameHost.cpp).
    bool RunVideoExportDlg(CVideoOptions& options) override;
    void SoundChanged() override;
    void PlaySoundStretch(int startHundredths, int lengthHundredths) override;
    // Pictures from outside (CanvasPictures.cpp).
    std::unique_ptr<CPictureSource> OpenPictureFiles(const std::string& path,
                                                     std::string& error) override;
    bool RunConvertPictureDlg(CPictureSource& source, const std::string& path,
                              CTwoColourSettings& settings) override;
    EImportFit RunImportSizeDlg(CSize pictures, CSize animation) override;
    void OpenAsNewAnimation(const std::string& path) override;
    // Decodes the clipboard's picture for the next paste, off this thread, with progress;
    // false when the user cancelled, and the paste should not happen (CanvasPictures.cpp).
    bool PreparePaste();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The stylus draws through the mouse's calls; the viewport passes its tablet events on.
    void tabletEvent(QTabletEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    // The view's own outline becomes the only one shown; what changed is repainted.
    void ShowViewOutline();
    void UpdateOutline(const CSelOutline& outline);
    void DrawOutline(class QPainter& painter, const CSelOutline& outline) const;

    CTavimoroDoc& m_doc;
    CMainFrame& m_frame;
    std::unique_ptr<CTavimoroView> m_pView;
    CSize m_scrollTotal;
    bool m_bCapture = false;
    // The next paint recomposes the whole picture first (an invalidation, not a present).
    bool m_bRecompose = true;
    // The selection outlines over the picture, each drawn by inversion, so two equal ones
    // cancel as they would on the screen.
    std::vector<CSelOutline> m_outlines;
    // The picture PreparePaste decoded, until the paste takes it.
    std::optional<std::pair<EDibStatus, std::vector<std::uint8_t>>> m_preparedPaste;
    // The stylus's last press: a second one soon after and close by is a double-click, as
    // Qt makes of the mouse's (-1: none to pair with).
    int m_nTabletButton = -1;
    quint64 m_nTabletPressTime = 0;
    CPoint m_ptTabletPress;
};
