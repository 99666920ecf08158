/*
 * Builds the start-up recovery question as a message box and turns the user's click into an
 * ERecoveryAnswer. MakeRecoveryBox only assembles the box and returns it unshown, so its text and
 * buttons can be inspected without a modal loop. AskRestoreRecovery runs that box modally and maps
 * the role of the clicked button to an answer.
 */
#include "RecoveryPrompt.h"

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The box would otherwise wrap a long path into a narrow column.
constexpr int TEXT_WIDTH_IN_CHARACTERS = 64;

} // namespace

std::unique_ptr<QMessageBox> MakeRecoveryBox(QWidget* parent, const QString& documentName,
                                             const QDateTime& written, const QString& openedName) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle("Tavimoro");
    box->setIcon(QMessageBox::Question);
    box->setText(QObject::tr("Restore unsaved work?"));
    // The time of the copy is shown in the user's locale, in its short date and time form.
    QString text = QObject::tr("Tavimoro did not close properly. A recovery copy of %1 from %2 "
                               "holds changes that were not saved.")
                       .arg(documentName, QLocale().toString(written, QLocale::ShortFormat));
    // The second paragraph is added only when a file was opened at start; its name fills both %1
    // places.
    if (!openedName.isEmpty())
        text += QStringLiteral("\n\n") +
                QObject::tr("%1 is open now. Restore shows the recovered work in its place; "
                            "Discard keeps %1 open and deletes the copy.")
                    .arg(openedName);
    box->setInformativeText(text);
    box->addButton(QObject::tr("Restore"), QMessageBox::AcceptRole);
    box->addButton(QObject::tr("Discard"), QMessageBox::DestructiveRole);
    // Index 0 is expected to be Restore, the first button added, so Enter restores.
    box->setDefaultButton(qobject_cast<QPushButton*>(box->buttons().at(0)));
    // Qt's informative label is looked up by its object name; when it is not found, the box keeps
    // its own width. An average character of 7 px gives a minimum of 7 × 64 = 448 px.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setMinimumWidth(label->fontMetrics().averageCharWidth() * TEXT_WIDTH_IN_CHARACTERS);
    return box;
}

ERecoveryAnswer AskRestoreRecovery(QWidget* parent, const QString& documentName,
                                   const QDateTime& written, const QString& openedName) {
    const auto box = MakeRecoveryBox(parent, documentName, written, openedName);
    box->exec();
    // There is no clicked button when the box closed without one, and that case leaves the copy in
    // place.
    const QAbstractButton* clicked = box->clickedButton();
    if (clicked == nullptr)
        return ERecoveryAnswer::Later;
    // buttonRole takes a non-const pointer, hence the cast.
    switch (box->buttonRole(const_cast<QAbstractButton*>(clicked))) {
    case QMessageBox::AcceptRole:
        return ERecoveryAnswer::Restore;
    case QMessageBox::DestructiveRole:
        return ERecoveryAnswer::Discard;
    default:
        return ERecoveryAnswer::Later;
    }
}
