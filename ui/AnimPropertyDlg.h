// CAnimPropertyDlg: the "Animation properties" dialog, which edits the default time
// exposure (hundredths of a second, 1..65535) of the animation's frames.
#pragma once

#include "IntegerDlg.h"

class CAnimPropertyDlg : public CIntegerDlg {
    Q_OBJECT

public:
    explicit CAnimPropertyDlg(QWidget* parent = nullptr);

    int m_nDefaultTimeEdit = 10; // edit 1003
};
