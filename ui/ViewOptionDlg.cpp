#include "ViewOptionDlg.h"

#include "IntegerField.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 30;

} // namespace

CViewOptionDlg::CViewOptionDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Zoom"));

    auto* label = new QLabel(QStringLiteral("Zoom:"), this);
    m_pZoomEdit = new QLineEdit(this);
    m_pZoomEdit->setObjectName(QStringLiteral("1002"));
    const QFontMetrics metrics(m_pZoomEdit->font());
    m_pZoomEdit->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("0000")) + 12);
    label->setBuddy(m_pZoomEdit);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("1"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("2"));
    connect(okButton, &QPushButton::clicked, this, &CViewOptionDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &CViewOptionDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_pZoomEdit, 0, 1, Qt::AlignLeft);
    grid->setColumnMinimumWidth(2, 24);
    grid->addWidget(okButton, 0, 3);
    grid->addWidget(cancelButton, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void CViewOptionDlg::accept() {
    const std::optional<int> zoom = ReadIntegerField(*m_pZoomEdit, kMinZoom, kMaxZoom);
    if (!zoom)
        return;
    m_nZoom = *zoom;
    QDialog::accept();
}

void CViewOptionDlg::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        WriteIntegerField(*m_pZoomEdit, m_nZoom);
    QDialog::showEvent(event);
}
