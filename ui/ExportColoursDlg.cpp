/*
 * Edits a copy of the export ink and paper colours. Each colour button shows a 32x16 swatch and
 * its hex value, and opens the chooser held in m_pickColour. A chosen colour is written into
 * m_colours and both buttons are redrawn, as they also are after Reset. Cancel only sets the
 * dialog's result; it does not undo edits already made to m_colours.
 */
#include "ExportColoursDlg.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

// Only the low 24 bits are used. For example, 0xFF123456 shows as 0x123456, and QColor's own alpha
// stays opaque.
QColor ToQColor(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF));
}

void ShowColour(QPushButton* button, std::uint32_t rgb) {
    QPixmap swatch(32, 16);
    swatch.fill(ToQColor(rgb));
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
    button->setText(QStringLiteral("#") + QString::fromStdString(FormatRgbHex(rgb)));
}

} // namespace

CExportColoursDlg::CExportColoursDlg(QWidget* parent, const CExportColours& colours)
    : QDialog(parent), m_colours(colours) {
    setWindowTitle(QStringLiteral("Export colours"));
    // The chooser is parented to this dialog, so it opens over it. Tests can replace m_pickColour
    // to answer without a window.
    m_pickColour = [this](const QColor& current, const QString& title) {
        return QColorDialog::getColor(current, this, title);
    };
    auto* grid = new QGridLayout(this);
    m_pInk = new QPushButton(this);
    m_pPaper = new QPushButton(this);
    m_pReset = new QPushButton(QStringLiteral("&Reset"), this);
    m_pReset->setToolTip(QStringLiteral("Black ink on white paper"));
    auto* inkLabel = new QLabel(QStringLiteral("&Ink:"), this);
    inkLabel->setBuddy(m_pInk);
    auto* paperLabel = new QLabel(QStringLiteral("&Paper:"), this);
    paperLabel->setBuddy(m_pPaper);
    grid->addWidget(inkLabel, 0, 0);
    grid->addWidget(m_pInk, 0, 1);
    grid->addWidget(paperLabel, 1, 0);
    grid->addWidget(m_pPaper, 1, 1);
    grid->addWidget(m_pReset, 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pInk, &QPushButton::clicked, this,
            [this] { PickColour(m_colours.m_ink, QStringLiteral("Ink colour")); });
    connect(m_pPaper, &QPushButton::clicked, this,
            [this] { PickColour(m_colours.m_paper, QStringLiteral("Paper colour")); });
    connect(m_pReset, &QPushButton::clicked, this, [this] {
        m_colours = CExportColours{};
        ShowColours();
    });
    ShowColours();
}

// rgb is a reference to m_ink or m_paper, so the member changes directly. A cancelled chooser
// returns an invalid colour, which leaves it untouched.
void CExportColoursDlg::PickColour(std::uint32_t& rgb, const QString& title) {
    const QColor chosen = m_pickColour(ToQColor(rgb), title);
    if (!chosen.isValid())
        return;
    // The alpha byte of QRgb is dropped to keep the stored value in the same 0xRRGGBB form that
    // ToQColor reads.
    rgb = static_cast<std::uint32_t>(chosen.rgb()) & 0xFFFFFF;
    ShowColours();
}

void CExportColoursDlg::ShowColours() {
    ShowColour(m_pInk, m_colours.m_ink);
    ShowColour(m_pPaper, m_colours.m_paper);
}
