// CProgressDisplay: the progress of long file work in a window-modal dialog with a Cancel
// button. It appears only when the work takes a while, and keeps the window responsive by
// handling events between steps.
#pragma once

#include "Progress.h"

#include <QProgressDialog>

class CProgressDisplay : public CProgress {
public:
    CProgressDisplay(QWidget* parent, const QString& text);
    bool Step(int done, int total) override;

private:
    QProgressDialog m_dialog;
};
