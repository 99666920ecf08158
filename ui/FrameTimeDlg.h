// CFrameTimeDlg: one time exposure for several frames at once, in hundredths of a second;
// 0 gives them the animation's default time, as the Duration field does.
#pragma once

#include "IntegerDlg.h"

class CFrameTimeDlg : public CIntegerDlg {
    Q_OBJECT

public:
    // frameCount: how many frames the value is for, named in the label.
    CFrameTimeDlg(QWidget* parent, int frameCount);

    int m_nTime = 0;
};
