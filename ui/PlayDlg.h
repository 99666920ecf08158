// CPlayDlg: the modal "Preview" dialog. It plays the frames first..last of the document
// (backwards when first > last) at their own time exposures and at the view's zoom, in a
// loop, until the user closes it. It only reads the document. With a sound, a forward
// segment plays the sound under it, looped with it, and the picture follows the sound
// device's clock; without a device the pictures play on their own and the main window's
// status bar says why there is no sound.
#pragma once

#include <QDialog>

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CPlayPicture;
class CSoundPlayer;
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
    // The sound device's clock the picture follows, in microseconds from the segment's
    // start; -1 while the pictures keep their own time.
    qint64 GetSoundClockUSecs() const;
    // Why the segment plays without its sound; empty when it has none or plays it.
    QString GetSoundProblem() const { return m_strSoundProblem; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    int GetShowTime(int frame) const;
    void DrawFrame();
    // Starts the sound under the segment; false when the pictures keep their own time.
    bool StartSound();
    // The device failed or was never there: the pictures go on with their own time.
    void OnSoundLost(const QString& problem);
    // Puts up the frame whose time span holds the sound clock.
    void FollowSound();
    void ShowFrame(int frame);

    CTavimoroDoc& m_doc;
    int m_nZoom;
    int m_nFirst;
    int m_nLast;
    int m_nFrame = 0;
    int m_nFrameTime = 0;             // hundredths of a second, never 0 once set
    std::uint32_t m_dwLastChange = 0; // tick count when the frame on show was put up
    bool m_bInitialized = false;
    std::function<std::uint32_t()> m_tickSource;
    // Where each frame of the segment ends, in hundredths from its start, while the picture
    // follows the sound; empty otherwise.
    std::vector<int> m_segmentEnds;
    CSoundPlayer* m_pSound = nullptr;
    QString m_strSoundProblem;

    QTimer* m_pTimer = nullptr;
    CPlayPicture* m_pPicture = nullptr;    // 1005
    QProgressBar* m_pProgress = nullptr;   // 1007
    QPushButton* m_pCloseButton = nullptr; // 1004
};
