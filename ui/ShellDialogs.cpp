/*
 * Wraps Qt's QMessageBox and QFileDialog behind MB_/ID-style flags and the program's
 * pipe-separated filter strings. Each public dialog first checks the process-wide CHooks held by
 * Hooks(); when the matching hook is set, the call goes to it and no widget is made. The open and
 * save forms share RunFileDialog, which keeps the folder each form was last used in under
 * QSettings, keyed by the form and its default extension.
 */
#include "ShellDialogs.h"

#include "ViewHost.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>

namespace ShellDialogs {

namespace {

// A function-local static, built on first use and shared by every call; SetHooks replaces it
// whole.
CHooks& Hooks() {
    static CHooks hooks;
    return hooks;
}

std::optional<QString> RunFileDialog(QWidget* parent, bool bSave, const QString& filter,
                                     const QString& defaultExt, const QString& fileName) {
    if (Hooks().m_fileDialog)
        return Hooks().m_fileDialog(bSave, filter, defaultExt, fileName);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(ToQtFilter(filter));
    dialog.setDefaultSuffix(defaultExt);
    // Each kind of file dialog opens in the folder it was last used in.
    const QString folderKey =
        QStringLiteral("Folders/%1-%2").arg(bSave ? "save" : "open", defaultExt);
    QSettings settings;
    const QString lastFolder = settings.value(folderKey).toString();
    // A kind not used yet starts where the program was started, not where another kind
    // was last used.
    dialog.setDirectory(
        !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() ? lastFolder : QDir::currentPath());
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    // The save form's own question before replacing a file; a "No" keeps the dialog open.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !bSave);
    // Cancelling leaves the remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QFileInfo chosen(dialog.selectedFiles().first());
    settings.setValue(folderKey, chosen.absolutePath());
    return chosen.absoluteFilePath();
}

} // namespace

void SetHooks(CHooks hooks) {
    Hooks() = std::move(hooks);
}

QString ToQtFilter(const QString& filter) {
    // Walks name/pattern pairs. The trailing "||" gives empty parts that are skipped, and an
    // unpaired last part is ignored. "GIF Files (*.gif)|*.gif|All Files (*.*)|*.*||" yields "GIF
    // Files (*.gif);;All Files (*)". A name without a bracket gets its patterns added:
    // "Pictures|*.png;*.jpg" becomes "Pictures (*.png *.jpg)".
    const QStringList parts = filter.split('|', Qt::SkipEmptyParts);
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        patterns.replace("*.*", "*");
        QString name = parts[i];
        name.replace("(*.*)", "(*)");
        entries << (name.contains('(') ? name : name + " (" + patterns + ")");
    }
    return entries.join(";;");
}

int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) {
    if (Hooks().m_messageBox)
        return Hooks().m_messageBox(text, caption, type);
    QMessageBox box(parent);
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationName() : caption);
    box.setText(text);
    // The icon flag sits in bits 0xF0 and the button set in bits 0xF. Without an error or warning
    // flag, a plain MB_OK box gets the information icon and every other button set gets the
    // question icon.
    const unsigned icon = type & 0xF0;
    box.setIcon(icon == MB_ICONERROR     ? QMessageBox::Critical
                : icon == MB_ICONWARNING ? QMessageBox::Warning
                : (type & 0xF) == MB_OK  ? QMessageBox::Information
                                         : QMessageBox::Question);
    // Any button code not listed falls back to a single OK button.
    switch (type & 0xF) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Any result other than OK, Yes or No is reported as IDCANCEL.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

std::optional<QString> GetOpenFileName(QWidget* parent, const QString& filter,
                                       const QString& defaultExt) {
    return RunFileDialog(parent, false, filter, defaultExt, {});
}

std::optional<QString> GetSaveFileName(QWidget* parent, const QString& filter,
                                       const QString& defaultExt, const QString& fileName) {
    return RunFileDialog(parent, true, filter, defaultExt, fileName);
}

} // namespace ShellDialogs
