/*
 * Builds a CIntegerDlg for edit 1002, ranged 1 to 30, bound to m_nZoom.
 */
#include "ViewOptionDlg.h"

#include <QGridLayout>

CViewOptionDlg::CViewOptionDlg(QWidget* parent)
    : CIntegerDlg(parent, QStringLiteral("Zoom"), QStringLiteral("Zoom:"), 1002, 1, 30,
                  QStringLiteral("0000")) {
    BindValue(m_nZoom);
    GetGrid()->setRowStretch(2, 1);
}
