#include "RecoveryPrompt.h"

#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

ERecoveryAnswer AskRestoreRecovery(QWidget* parent, const QString& documentName,
                                   const QDateTime& written) {
    QMessageBox box(parent);
    box.setWindowTitle("Tavimoro");
    box.setIcon(QMessageBox::Question);
    box.setText(QObject::tr("Restore unsaved work?"));
    box.setInformativeText(
        QObject::tr("Tavimoro did not close properly. A recovery copy of %1 from %2 holds "
                    "changes that were not saved.")
            .arg(documentName, QLocale().toString(written, QLocale::ShortFormat)));
    QPushButton* restore = box.addButton(QObject::tr("Restore"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QObject::tr("Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore);
    box.exec();
    if (box.clickedButton() == restore)
        return ERecoveryAnswer::Restore;
    return box.clickedButton() == discard ? ERecoveryAnswer::Discard : ERecoveryAnswer::Later;
}
