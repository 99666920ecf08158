// The question at start-up when an earlier run ended without closing properly and left a
// recovery copy: "Restore" or "Discard". There is no third way out (Escape and the close
// button do nothing), so the copy is never lost to a stray key.
#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

// Later: the box went away without an answer (the program is ending); the copy stays.
enum class ERecoveryAnswer { Restore, Discard, Later };

// documentName: the document's file name, or "Untitled"; written: when the copy was made;
// openedName: the file opened at start from the command line, which a restore would
// replace in the window, or empty.
ERecoveryAnswer AskRestoreRecovery(QWidget* parent, const QString& documentName,
                                   const QDateTime& written, const QString& openedName = {});

// The box the question is asked in, its buttons "Restore" and "Discard" added.
std::unique_ptr<QMessageBox> MakeRecoveryBox(QWidget* parent, const QString& documentName,
                                             const QDateTime& written, const QString& openedName);
