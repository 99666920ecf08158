#include "FontDlgEt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include <cmath>

// Opens on the desktop's own font, as the platform's font dialog does; Qt's would open on the
// first face it lists.
CFontDlgEt::CFontDlgEt(QWidget* parent) : QFontDialog(QApplication::font(), parent) {
    // Widgets can be added to Qt's own dialog only, not to a desktop's native one.
    setOption(QFontDialog::DontUseNativeDialog);
    m_pLabel = new QLabel("Texte à insérer :", this);
    m_pEdit = new QPlainTextEdit(this);
    m_pEdit->setObjectName("text");
    m_pEdit->setTabChangesFocus(true);
    m_pEdit->setMinimumHeight(100);
    m_pLabel->setBuddy(m_pEdit);

    // Below the font choices and above the buttons.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* buttons = findChild<QDialogButtonBox*>();
    int row = -1, column = 0, rowSpan = 1, columnSpan = 1;
    if (grid && buttons && grid->indexOf(buttons) >= 0) {
        grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
        grid->removeWidget(buttons);
        grid->addWidget(m_pLabel, row, 0, 1, grid->columnCount());
        grid->addWidget(m_pEdit, row + 1, 0, 1, grid->columnCount());
        grid->addWidget(buttons, row + 2, column, rowSpan, columnSpan);
    } else if (layout()) {
        layout()->addWidget(m_pLabel);
        layout()->addWidget(m_pEdit);
    }

    // Every change of face, style, size or effect shows in the text box at once. The focus
    // stays where it is, so a size can be typed digit by digit.
    m_pEdit->setFont(currentFont());
    connect(this, &QFontDialog::currentFontChanged, m_pEdit,
            [this](const QFont& font) { m_pEdit->setFont(font); });
}

void CFontDlgEt::accept() {
    m_strText = m_pEdit->toPlainText();
    QFontDialog::accept();
}

CTextFont CFontDlgEt::ToTextFont(const QFont& font) {
    CTextFont out;
    out.strFaceName = font.family().toStdString();
    // A font sized in pixels has no point size; its pixels count as points, as on the frame.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    out.nPointSize10 = static_cast<int>(std::lround(points * 10));
    out.nWeight = font.weight();
    out.bItalic = font.italic();
    out.bUnderline = font.underline();
    out.bStrikeOut = font.strikeOut();
    return out;
}
