#include "AnimPropertyDlg.h"

#include "IntegerField.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kMinTime = 1;
constexpr int kMaxTime = 65535;

QLabel* CreateNoteLabel(const QString& text, QWidget* parent) {
    // Plain text keeps the runs of blanks that line the figures up.
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CAnimPropertyDlg::CAnimPropertyDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Animation properties"));

    auto* label = new QLabel(QStringLiteral("Default frame time exposure :"), this);
    m_pTimeEdit = new QLineEdit(this);
    m_pTimeEdit->setObjectName(QStringLiteral("1003"));
    const QFontMetrics metrics(m_pTimeEdit->font());
    m_pTimeEdit->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("000000")) + 12);
    label->setBuddy(m_pTimeEdit);

    const QString notePrefix = QStringLiteral("Note: a time exposure of   ");
    auto* firstNote =
        CreateNoteLabel(notePrefix + QStringLiteral("4 =  25 fps     = 1 sec      =  movie"), this);
    auto* secondNote =
        CreateNoteLabel(QStringLiteral("8 =  12.5 fps  = 1/2 sec  = TV serie"), this);
    // The second line continues the first one's table, under its "4".
    secondNote->setIndent(QFontMetrics(secondNote->font()).horizontalAdvance(notePrefix));

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("1"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("2"));
    connect(okButton, &QPushButton::clicked, this, &CAnimPropertyDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &CAnimPropertyDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_pTimeEdit, 0, 1, Qt::AlignLeft);
    grid->addWidget(okButton, 0, 3);
    grid->addWidget(cancelButton, 1, 3);
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(2, 1);
    grid->setRowMinimumHeight(2, 8);
    grid->addWidget(firstNote, 3, 0, 1, 3);
    grid->addWidget(secondNote, 4, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void CAnimPropertyDlg::accept() {
    const std::optional<int> time = ReadIntegerField(*m_pTimeEdit, kMinTime, kMaxTime);
    if (!time)
        return;
    m_nDefaultTimeEdit = *time;
    QDialog::accept();
}

void CAnimPropertyDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        WriteIntegerField(*m_pTimeEdit, m_nDefaultTimeEdit);
    QDialog::showEvent(event);
}
