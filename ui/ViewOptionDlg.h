// CViewOptionDlg: the "Zoom" dialog, which edits the view's zoom factor (1..30).
#pragma once

#include "IntegerDlg.h"

class CViewOptionDlg : public CIntegerDlg {
    Q_OBJECT

public:
    explicit CViewOptionDlg(QWidget* parent = nullptr);

    int m_nZoom = 0; // edit 1002
};
