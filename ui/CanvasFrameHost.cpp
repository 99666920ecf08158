// The canvas's host services for frame ranges: the time dialog for several frames and the
// frames' own clipboard format.
#include "CanvasWidget.h"

#include "ClipboardBridge.h"
#include "FrameTimeDlg.h"

#include <QClipboard>
#include <QGuiApplication>

bool CCanvasWidget::RunFrameTimeDlg(int& time, int count) {
    CFrameTimeDlg dialog(window(), count);
    dialog.m_nTime = time;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    time = dialog.m_nTime;
    return true;
}

bool CCanvasWidget::SetClipboardFrames(const std::vector<std::uint8_t>& bytes) {
    return PublishFrames(QGuiApplication::clipboard(), bytes);
}

bool CCanvasWidget::GetClipboardFrames(std::vector<std::uint8_t>& bytes) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && ReadClipboardFrames(clipboard->mimeData(), bytes);
}
