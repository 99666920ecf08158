/*
 * Builds a form for an imported sound's start frame and volume, with OK and Cancel. The two
 * getters read the spin boxes' current values, and the spin-box getters let callers reach the
 * widgets directly.
 */
#include "SoundImportDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

CSoundImportDlg::CSoundImportDlg(QWidget* parent, int frameCount, int startFrame, int volume)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import sound"));
    auto* form = new QFormLayout(this);

    m_pStart = new QSpinBox(this);
    // The range is 1..frameCount, widened to 1..1 when frameCount is zero or less; QSpinBox clamps
    // a startFrame outside the range.
    m_pStart->setRange(1, std::max(frameCount, 1));
    m_pStart->setValue(startFrame);
    m_pStart->setAccessibleName(QStringLiteral("Start at frame"));
    form->addRow(QStringLiteral("&Start at frame:"), m_pStart);

    // The slider for a quick setting, the spin box for an exact one.
    m_pVolume = new QSpinBox(this);
    // A volume outside 0..100 is clamped here before the slider copies it.
    m_pVolume->setRange(0, 100);
    m_pVolume->setSuffix(QStringLiteral(" %"));
    m_pVolume->setValue(volume);
    m_pVolume->setAccessibleName(QStringLiteral("Volume"));
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, 100);
    slider->setValue(m_pVolume->value());
    slider->setAccessibleName(QStringLiteral("Volume"));
    // These two connections keep the slider and the spin box equal. They do not loop, since
    // setValue emits valueChanged only when the value actually changes.
    connect(slider, &QSlider::valueChanged, m_pVolume, &QSpinBox::setValue);
    connect(m_pVolume, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(m_pVolume);
    // A row of two widgets gets no buddy of its own; the spin box takes the mnemonic.
    auto* label = new QLabel(QStringLiteral("&Volume:"), this);
    label->setBuddy(m_pVolume);
    form->addRow(label, row);

    // OK and Cancel end exec() with Accepted or Rejected.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

int CSoundImportDlg::GetStartFrame() const {
    return m_pStart->value();
}

int CSoundImportDlg::GetVolume() const {
    return m_pVolume->value();
}
