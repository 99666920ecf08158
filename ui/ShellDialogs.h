// The standard dialogs of the shell: message boxes and the open and save forms of the file
// dialog, taking the program's own filter text ("GIF Files (*.gif)|*.gif|All Files
// (*.*)|*.*||"). Tests replace them with hooks that answer at once.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ShellDialogs {

// type: MB_OK, MB_YESNO, MB_YESNOCANCEL … with MB_ICONERROR / MB_ICONWARNING; returns IDOK,
// IDCANCEL, IDYES or IDNO. An empty caption shows the program's name.
int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type);

// The open form accepts only existing files; the save form asks before replacing one and
// counts a refusal as cancelled. A name typed without extension gets defaultExt.
std::optional<QString> GetOpenFileName(QWidget* parent, const QString& filter,
                                       const QString& defaultExt);
std::optional<QString> GetSaveFileName(QWidget* parent, const QString& filter,
                                       const QString& defaultExt, const QString& fileName);

// "Name (*.x)|*.x|All Files (*.*)|*.*||" → "Name (*.x);;All Files (*)".
QString ToQtFilter(const QString& filter);

struct CHooks {
    std::function<int(const QString& text, const QString& caption, unsigned type)> m_messageBox;
    // bSave tells the form; fileName is empty for the open form.
    std::function<std::optional<QString>(bool bSave, const QString& filter,
                                         const QString& defaultExt, const QString& fileName)>
        m_fileDialog;
};
// Replaces the real dialogs until called again with empty hooks.
void SetHooks(CHooks hooks);

} // namespace ShellDialogs
