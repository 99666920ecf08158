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
    // Whether the dialog has appeared (it waits until the work has taken a while).
    bool IsShown() const { return m_dialog.isVisible(); }

private:
    QProgressDialog m_dialog;
};
