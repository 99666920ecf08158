/*
 * A small dialog for video export that edits two settings, the scale and lossless choice, and
 * shows the export's ink and paper colours only as samples. The constructor fills its controls
 * from the CVideoOptions it is given and keeps a copy. GetOptions returns that copy with the scale
 * and lossless values read back, so the format and colours pass through untouched. LoadVideoChoice
 * and SaveVideoChoice keep those same two fields in QSettings.
 */
#include "VideoExportDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>

namespace {

// Upper limit of the scale, applied when the dialog is built and when settings are loaded.
constexpr int MAX_SCALE = 8;
constexpr const char* SCALE_KEY = "ExportVideoScale";
constexpr const char* LOSSLESS_KEY = "ExportVideoLossless";

// A small patch of the colour beside its RRGGBB.
QWidget* CreateColourSample(QWidget* parent, std::uint32_t rgb, const QString& name) {
    // The sample widget is parented to the dialog, which owns it along with its layout and labels.
    auto* sample = new QWidget(parent);
    auto* row = new QHBoxLayout(sample);
    // No margins, so the sample lines up with the form's other fields.
    row->setContentsMargins(0, 0, 0, 0);
    auto* patch = new QLabel(sample);
    patch->setFixedSize(24, 16);
    patch->setStyleSheet(QStringLiteral("background: #%1; border: 1px solid palette(mid);")
                             .arg(QString::fromStdString(FormatRgbHex(rgb))));
    auto* text =
        new QLabel(QStringLiteral("#") + QString::fromStdString(FormatRgbHex(rgb)), sample);
    // Spoken name joins the label with the hex value, so a screen reader hears the colour the
    // patch only shows.
    sample->setAccessibleName(name + QStringLiteral(" #") +
                              QString::fromStdString(FormatRgbHex(rgb)));
    row->addWidget(patch);
    row->addWidget(text);
    row->addStretch(1);
    return sample;
}

} // namespace

CVideoExportDlg::CVideoExportDlg(QWidget* parent, const CVideoOptions& options)
    : QDialog(parent), m_options(options) {
    // Any format other than Mp4 is titled as WebM.
    setWindowTitle(options.m_format == EVideoFormat::Mp4 ? QStringLiteral("Export MP4 video")
                                                         : QStringLiteral("Export WebM video"));
    auto* form = new QFormLayout(this);

    m_pScale = new QSpinBox(this);
    m_pScale->setRange(1, MAX_SCALE);
    // A stored scale outside 1 to 8 is shown at the nearer end: 12 shows as 8.
    m_pScale->setValue(std::clamp(options.m_nScale, 1, MAX_SCALE));
    m_pScale->setSuffix(QStringLiteral(" ×"));
    m_pScale->setAccessibleName(QStringLiteral("Scale"));
    m_pScale->setToolTip(
        QStringLiteral("Each pixel becomes a square of this side, lines stay crisp."));
    // The ampersands mark the keyboard shortcuts for each control.
    form->addRow(QStringLiteral("&Scale:"), m_pScale);

    m_pLossless = new QCheckBox(QStringLiteral("&Lossless (exact pixels, larger file)"), this);
    m_pLossless->setChecked(options.m_bLossless);
    form->addRow(m_pLossless);

    form->addRow(QStringLiteral("Ink:"),
                 CreateColourSample(this, options.m_colours.m_ink, QStringLiteral("Ink")));
    form->addRow(QStringLiteral("Paper:"),
                 CreateColourSample(this, options.m_colours.m_paper, QStringLiteral("Paper")));
    auto* note =
        new QLabel(QStringLiteral("Set them with File › Export › Ink and paper colours."), this);
    note->setWordWrap(true);
    form->addRow(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

CVideoOptions CVideoExportDlg::GetOptions() const {
    // Starts from the options given to the constructor, so only scale and lossless can differ from
    // them.
    CVideoOptions options = m_options;
    options.m_nScale = m_pScale->value();
    options.m_bLossless = m_pLossless->isChecked();
    return options;
}

void LoadVideoChoice(CVideoOptions& options) {
    const QSettings settings;
    // Missing keys keep the value already in options; a stored value that is not a number reads as
    // 0 and is clamped to 1.
    options.m_nScale =
        std::clamp(settings.value(SCALE_KEY, options.m_nScale).toInt(), 1, MAX_SCALE);
    options.m_bLossless = settings.value(LOSSLESS_KEY, options.m_bLossless).toBool();
}

void SaveVideoChoice(const CVideoOptions& options) {
    // Writes both values as they are; range checking happens only when they are loaded.
    QSettings settings;
    settings.setValue(SCALE_KEY, options.m_nScale);
    settings.setValue(LOSSLESS_KEY, options.m_bLossless);
}
