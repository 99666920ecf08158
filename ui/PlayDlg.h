// CPlayDlg: the modal "Preview" dialog. It plays the frames first..last of the document
// (backwards when first > last) at their own time exposures and at the view's zoom, in a
// loop, until the user closes it. It only reads the document.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class CPlayPicture;
class CTavimoroDoc;
class QProgressBar;
class QPushButton;
class QTimer;

class CPlayDlg : public QDialog {
    Q_OBJECT

public:
    // Only stores its arguments; the dialog sets itself up when it is first shown.
    CPlayDlg(QWidget* parent, CTavimoroDoc& doc, int zoom, int first, int last);
    ~CPlayDlg() override;

    // The millisecond clock the frame times are measured with; by default a steady clock.
    // It wraps around like any 32-bit tick count.
    void SetTickSource(std::function<std::uint32_t()> source);

    // One timer tick: puts up the next frame once the one on show has stayed longer than
    // its time exposure.
    void OnTimer();
    // Button 1004.
    void OnClose();

    int GetFrameOnShow() const { return m_nFrame; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    int GetShowTime(int frame) const;
    void DrawFrame();

    CTavimoroDoc& m_doc;
    int m_nZoom;
    int m_nFirst;
    int m_nLast;
    int m_nFrame = 0;
    int m_nFrameTime = 0;             // hundredths of a second, never 0 once set
    std::uint32_t m_dwLastChange = 0; // tick count when the frame on show was put up
    bool m_bInitialized = false;
    std::function<std::uint32_t()> m_tickSource;

    QTimer* m_pTimer = nullptr;
    CPlayPicture* m_pPicture = nullptr;    // 1005
    QProgressBar* m_pProgress = nullptr;   // 1007
    QPushButton* m_pCloseButton = nullptr; // 1004
};
