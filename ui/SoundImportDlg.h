// CSoundImportDlg: where an imported sound starts (a frame, counted from 1) and how loud it
// plays (percent), before it is kept with the animation.
#pragma once

#include <QDialog>

class QSpinBox;

class CSoundImportDlg : public QDialog {
    Q_OBJECT

public:
    // frameCount: the last frame the sound may start on.
    CSoundImportDlg(QWidget* parent, int frameCount, int startFrame, int volume);

    int GetStartFrame() const;
    int GetVolume() const;
    QSpinBox* GetStartSpin() const { return m_pStart; }
    QSpinBox* GetVolumeSpin() const { return m_pVolume; }

private:
    QSpinBox* m_pStart = nullptr;
    QSpinBox* m_pVolume = nullptr;
};
