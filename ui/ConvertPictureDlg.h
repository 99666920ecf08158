// CConvertPictureDlg: asks how a picture of more than two colours becomes black and white,
// with a live preview: the picture as it is beside the two-colour result, a threshold on
// luminance (slider and field), ordered dithering, and, for an animation or sequence, the
// frame to look at. Nothing is converted unless the user accepts.
#pragma once

#include "PictureSource.h"
#include "TwoColourConversion.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;

class CConvertPictureDlg : public QDialog {
    Q_OBJECT

public:
    CConvertPictureDlg(CPictureSource& source, const QString& name, QWidget* parent = nullptr);

    CTwoColourSettings GetSettings() const;
    void SetSettings(const CTwoColourSettings& settings);
    // The frame shown (0-based).
    void SetPreviewFrame(int frame);
    // The two-colour preview as shown, at the picture's own size (for tests).
    const QImage& GetConvertedPreview() const { return m_converted; }

private:
    void LoadFrame();
    void UpdatePreview();

    CPictureSource& m_source;
    CRgbPicture m_picture;
    QImage m_original;
    QImage m_converted;
    QLabel* m_pOriginal = nullptr;
    QLabel* m_pPreview = nullptr;
    QSlider* m_pSlider = nullptr;
    QSpinBox* m_pThreshold = nullptr;
    QCheckBox* m_pDither = nullptr;
    QSpinBox* m_pFrame = nullptr;
    QLabel* m_pError = nullptr;
};
