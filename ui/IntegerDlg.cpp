/*
 * Builds a dialog of one integer edit with OK and Cancel in a grid. Each time the program shows
 * it, the bound value is copied into the edit. On OK the text is read back through
 * ReadIntegerField, and the dialog closes only when that text is an integer within the bounds. A
 * derived dialog must call BindValue before the dialog is shown or accepted, because both paths
 * dereference the bound pointer.
 */
#include "IntegerDlg.h"

#include "IntegerField.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

CIntegerDlg::CIntegerDlg(QWidget* parent, const QString& caption, const QString& label, int editId,
                         int min, int max, const QString& widthSample)
    : QDialog(parent), m_nMin(min), m_nMax(max) {
    setWindowTitle(caption);

    auto* labelWidget = new QLabel(label, this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QString::number(editId));
    const QFontMetrics metrics(m_pEdit->font());
    // The edit gets a fixed width: the sample's advance in the edit's own font plus 12 pixels.
    // SetFixedSize below keeps the whole dialog at the size this gives.
    m_pEdit->setFixedWidth(metrics.horizontalAdvance(widthSample) + 12);
    labelWidget->setBuddy(m_pEdit);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("1"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("2"));
    connect(okButton, &QPushButton::clicked, this, &CIntegerDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &CIntegerDlg::reject);

    m_pGrid = new QGridLayout(this);
    m_pGrid->addWidget(labelWidget, 0, 0);
    m_pGrid->addWidget(m_pEdit, 0, 1, Qt::AlignLeft);
    m_pGrid->setColumnMinimumWidth(2, 24);
    m_pGrid->addWidget(okButton, 0, 3);
    m_pGrid->addWidget(cancelButton, 1, 3);
    m_pGrid->setSizeConstraint(QLayout::SetFixedSize);
}

void CIntegerDlg::accept() {
    const std::optional<int> value = ReadIntegerField(*m_pEdit, m_nMin, m_nMax);
    // A refusal has already shown its message and put the focus back in the edit. Returning
    // without QDialog::accept keeps the dialog open and leaves the bound value unchanged.
    if (!value)
        return;
    *m_pValue = *value;
    QDialog::accept();
}

void CIntegerDlg::showEvent(QShowEvent* event) {
    // Only a show asked for by the program refills the field. A spontaneous show coming from the
    // window system keeps whatever the user has typed.
    if (!event->spontaneous()) {
        WriteIntegerField(*m_pEdit, *m_pValue);
        // Typing replaces the value, as in any dialog that opens on a field.
        m_pEdit->selectAll();
        m_pEdit->setFocus();
    }
    QDialog::showEvent(event);
}
