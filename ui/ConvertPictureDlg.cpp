/*
 * Shows a read-only preview of one frame of a many-coloured picture beside its two-colour result,
 * and returns the threshold and dithering settings the user chose. LoadFrame reads the chosen
 * frame from the source into m_picture and m_original. UpdatePreview then converts m_picture with
 * the current settings into m_converted and shows it. Changing the frame reloads and reconverts.
 * Changing the threshold or the dithering box only reconverts the frame already loaded.
 */
#include "ConvertPictureDlg.h"

#include "DocumentErrors.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// Each preview fits this box; small pictures are enlarged by whole steps, without smoothing,
// so that single pixels stay visible.
constexpr int PREVIEW_SIDE = 320;

// Pictures no longer than the box are enlarged by a whole factor with Qt's default fast scaling,
// so each pixel becomes a crisp square. For example, 100x40 gives factor 320/100 = 3, so the
// preview is 300x120. Larger pictures are shrunk smoothly to fit, keeping their shape, so 640x480
// becomes 320x240. A null image gives an empty pixmap, which also keeps longer from being zero in
// the division.
QPixmap Fit(const QImage& image) {
    if (image.isNull())
        return {};
    const int longer = std::max(image.width(), image.height());
    if (longer <= PREVIEW_SIDE) {
        const int factor = std::max(1, PREVIEW_SIDE / longer);
        return QPixmap::fromImage(image.scaled(image.size() * factor));
    }
    return QPixmap::fromImage(
        image.scaled(PREVIEW_SIDE, PREVIEW_SIDE, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QLabel* PreviewLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // The fixed minimum keeps the dialog from changing size as previews come and go, including
    // when a frame fails and its label is empty.
    label->setMinimumSize(PREVIEW_SIDE, PREVIEW_SIDE);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

} // namespace

CConvertPictureDlg::CConvertPictureDlg(CPictureSource& source, const QString& name, QWidget* parent)
    : QDialog(parent), m_source(source) {
    setWindowTitle(tr("Convert to two colours"));

    const int count = source.GetFrameCount();
    auto* intro = new QLabel(
        tr("%1 has more than two colours (%2 x %3 pixels, %4). Choose how it becomes black and "
           "white.")
            .arg(name)
            .arg(source.GetWidth())
            .arg(source.GetHeight())
            .arg(count == 1 ? tr("1 frame") : tr("%1 frames").arg(count)),
        this);
    intro->setWordWrap(true);

    m_pOriginal = PreviewLabel(this);
    m_pPreview = PreviewLabel(this);
    auto* pictures = new QGridLayout;
    pictures->addWidget(new QLabel(tr("Picture"), this), 0, 0);
    pictures->addWidget(new QLabel(tr("Two colours"), this), 0, 1);
    pictures->addWidget(m_pOriginal, 1, 0);
    pictures->addWidget(m_pPreview, 1, 1);

    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setRange(CTwoColourSettings::MIN_THRESHOLD, CTwoColourSettings::MAX_THRESHOLD);
    m_pThreshold = new QSpinBox(this);
    m_pThreshold->setRange(CTwoColourSettings::MIN_THRESHOLD, CTwoColourSettings::MAX_THRESHOLD);
    m_pThreshold->setToolTip(tr("Pixels at least this light (0 black to 255 white) become white"));
    m_pDither = new QCheckBox(tr("Ordered dithering (tones become dot patterns)"), this);
    m_pFrame = new QSpinBox(this);
    // The range and suffix are set before any signal is connected, so any clamping of the value
    // here triggers no load. A count of 0 still leaves frame 1 selectable.
    m_pFrame->setRange(1, std::max(1, count));
    m_pFrame->setSuffix(tr(" of %1").arg(count));
    m_pError = new QLabel(this);
    m_pError->setWordWrap(true);
    m_pError->hide();

    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel(tr("Threshold:"), this), 0, 0);
    settings->addWidget(m_pSlider, 0, 1);
    settings->addWidget(m_pThreshold, 0, 2);
    settings->addWidget(m_pDither, 1, 0, 1, 3);
    settings->addWidget(new QLabel(tr("Preview frame:"), this), 2, 0);
    settings->addWidget(m_pFrame, 2, 1, 1, 2, Qt::AlignLeft);
    settings->setColumnStretch(1, 1);
    m_pFrame->setEnabled(count > 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Convert"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(pictures);
    layout->addLayout(settings);
    layout->addWidget(m_pError);
    layout->addWidget(buttons);

    // Both controls get their start value before the connections below, so nothing is converted
    // until LoadFrame runs once at the end.
    m_pSlider->setValue(CTwoColourSettings{}.m_nThreshold);
    m_pThreshold->setValue(CTwoColourSettings{}.m_nThreshold);
    // The slider and the field mirror each other. The loop stops because neither emits
    // valueChanged when it is set to the value it already holds. Only the field drives
    // UpdatePreview, so a slider move converts once, not twice.
    connect(m_pSlider, &QSlider::valueChanged, m_pThreshold, &QSpinBox::setValue);
    connect(m_pThreshold, qOverload<int>(&QSpinBox::valueChanged), m_pSlider, &QSlider::setValue);
    connect(m_pThreshold, qOverload<int>(&QSpinBox::valueChanged), this,
            &CConvertPictureDlg::UpdatePreview);
    connect(m_pDither, &QCheckBox::toggled, this, &CConvertPictureDlg::UpdatePreview);
    connect(m_pFrame, qOverload<int>(&QSpinBox::valueChanged), this,
            &CConvertPictureDlg::LoadFrame);
    LoadFrame();
}

CTwoColourSettings CConvertPictureDlg::GetSettings() const {
    return {m_pThreshold->value(), m_pDither->isChecked()};
}

void CConvertPictureDlg::SetSettings(const CTwoColourSettings& settings) {
    m_pThreshold->setValue(settings.m_nThreshold);
    m_pDither->setChecked(settings.m_bDither);
}

void CConvertPictureDlg::SetPreviewFrame(int frame) {
    // The field counts from 1. The spin box clamps out-of-range frames, and choosing the frame
    // already shown emits nothing, so nothing is reloaded.
    m_pFrame->setValue(frame + 1);
}

void CConvertPictureDlg::LoadFrame() {
    // Clearing first means a failed read leaves width 0, which UpdatePreview treats as nothing to
    // show.
    m_picture = {};
    m_pError->hide();
    try {
        int time = 0;
        m_source.ReadPicture(m_pFrame->value() - 1, m_picture, time);
    } catch (const CArchiveException& e) {
        // The conversion would fail the same way; say so now, where it can be read.
        m_pError->setText(QString::fromStdString(e.what()));
        m_pError->show();
        m_picture = {};
    }
    // The image wraps m_picture's bytes, tightly packed at 3 bytes per pixel. copy() gives
    // m_original pixels of its own, independent of the next frame read into m_picture.
    m_original = m_picture.m_nWidth > 0
                     ? QImage(m_picture.m_rgb.data(), m_picture.m_nWidth, m_picture.m_nHeight,
                              m_picture.m_nWidth * 3, QImage::Format_RGB888)
                           .copy()
                     : QImage();
    m_pOriginal->setPixmap(Fit(m_original));
    UpdatePreview();
}

void CConvertPictureDlg::UpdatePreview() {
    if (m_picture.m_nWidth == 0) {
        m_converted = {};
        m_pPreview->setPixmap({});
        return;
    }
    CMonoPicture mono;
    ConvertToTwoColours(m_picture, GetSettings(), mono);
    // In Format_Mono a clear bit shows colour 0 (black) and a set bit shows colour 1 (white). Rows
    // are copied one at a time because QImage pads each scanline to 32 bits, while the picture's
    // rows are GetMonoStride apart. rowBytes covers the used bits only; for example, width 10
    // gives (10+7)/8 = 2 bytes.
    m_converted = QImage(mono.m_nWidth, mono.m_nHeight, QImage::Format_Mono);
    m_converted.setColor(0, qRgb(0, 0, 0));
    m_converted.setColor(1, qRgb(255, 255, 255));
    const std::size_t stride = GetMonoStride(mono.m_nWidth);
    const std::size_t rowBytes = (static_cast<std::size_t>(mono.m_nWidth) + 7) / 8;
    for (int y = 0; y < mono.m_nHeight; ++y)
        std::memcpy(m_converted.scanLine(y),
                    mono.m_bits.data() + static_cast<std::size_t>(y) * stride, rowBytes);
    // m_converted stays monochrome at the picture's own size. Only the on-screen copy is converted
    // to RGB32 and scaled.
    m_pPreview->setPixmap(Fit(m_converted.convertToFormat(QImage::Format_RGB32)));
}
