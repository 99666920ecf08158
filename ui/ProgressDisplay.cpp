#include "ProgressDisplay.h"

#include <QCoreApplication>

CProgressDisplay::CProgressDisplay(QWidget* parent, const QString& text)
    : m_dialog(text, QObject::tr("Cancel"), 0, 0, parent) {
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(400);
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    m_dialog.setValue(0);
}

bool CProgressDisplay::Step(int done, int total) {
    if (m_dialog.maximum() != total)
        m_dialog.setMaximum(total);
    // A window-modal dialog handles events itself once shown; before that, keep the window
    // painting while the work runs.
    m_dialog.setValue(done);
    if (!m_dialog.isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return !m_dialog.wasCanceled();
}
