// CVideoExportDlg: the scale (1 to 8, each pixel a block of that side) and the lossless
// choice of a video export. The ink and paper are shown as they are set for every picture
// export; they are changed in their own dialog.
#pragma once

#include "VideoEncoder.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

class CVideoExportDlg : public QDialog {
    Q_OBJECT

public:
    CVideoExportDlg(QWidget* parent, const CVideoOptions& options);

    // The options given with the dialog's scale and lossless choice.
    CVideoOptions GetOptions() const;
    QSpinBox* GetScaleSpin() const { return m_pScale; }
    QCheckBox* GetLosslessBox() const { return m_pLossless; }

private:
    CVideoOptions m_options;
    QSpinBox* m_pScale = nullptr;
    QCheckBox* m_pLossless = nullptr;
};

// The scale and lossless choice of the last video export, kept in the settings so the next
// export, in this session or a later one, starts from them.
void LoadVideoChoice(CVideoOptions& options);
void SaveVideoChoice(const CVideoOptions& options);
