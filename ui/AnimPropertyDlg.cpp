/*
 * Builds the animation properties dialog on the integer dialog base: field 1003 holds a whole
 * number from 1 to 65535. Two plain-text note lines, set out as a small table, sit below it.
 */
#include "AnimPropertyDlg.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLabel* CreateNoteLabel(const QString& text, QWidget* parent) {
    // Plain text keeps the runs of blanks that line the figures up.
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CAnimPropertyDlg::CAnimPropertyDlg(QWidget* parent)
    : CIntegerDlg(parent, QStringLiteral("Animation properties"),
                  QStringLiteral("Default frame time exposure :"), 1003, 1, 65535,
                  QStringLiteral("000000")) {
    BindValue(m_nDefaultTimeEdit);
    GetEdit()->setToolTip(QStringLiteral("In hundredths of a second"));

    const QString notePrefix = QStringLiteral("Note: a time exposure of   ");
    auto* firstNote =
        CreateNoteLabel(notePrefix + QStringLiteral("4 =  25 fps     = 1 sec      =  movie"), this);
    auto* secondNote =
        CreateNoteLabel(QStringLiteral("8 =  12.5 fps  = 1/2 sec  = TV serie"), this);
    // The second line continues the first one's table, under its "4".
    secondNote->setIndent(QFontMetrics(secondNote->font()).horizontalAdvance(notePrefix));

    QGridLayout* grid = GetGrid();
    // Column 2 stretches, so any extra width goes past the field.
    grid->setColumnStretch(2, 1);
    // Row 2 stays at least 8 pixels high as a gap, and the notes in rows 3 and 4 each span all
    // three columns.
    grid->setRowMinimumHeight(2, 8);
    grid->addWidget(firstNote, 3, 0, 1, 3);
    grid->addWidget(secondNote, 4, 0, 1, 3);
}
