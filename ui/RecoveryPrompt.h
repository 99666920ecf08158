// The question at start-up when an earlier run ended without closing properly and left a
// recovery copy: "Restore" or "Discard". There is no third way out (Escape and the close
// button do nothing), so the copy is never lost to a stray key.
#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

// Later: the box went away without an answer (the program is ending); the copy stays.
enum class ERecoveryAnswer { Restore, Discard, Later };

// documentName: the document's file name, or "Untitled"; written: when the copy was made.
ERecoveryAnswer AskRestoreRecovery(QWidget* parent, const QString& documentName,
                                   const QDateTime& written);
