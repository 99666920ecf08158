/*
 * Asks how to import pictures whose size differs from the animation's. Each of the four buttons
 * carries its choice as a dynamic property, and the clicked button is read back into an
 * EImportFit. MakeImportFitBox builds the box, ImportFitOfButton reads the answer once the box has
 * run, and AskImportFit does both in one modal call.
 */
#include "ImportSizeDlg.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// The property under which each button stores its choice as an int.
constexpr const char* FIT_PROPERTY = "importFit";

QString SizeText(CSize size) {
    return QStringLiteral("%1 x %2").arg(size.cx).arg(size.cy);
}

} // namespace

std::unique_ptr<QMessageBox> MakeImportFitBox(QWidget* parent, CSize pictures, CSize animation) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle("Tavimoro");
    box->setIcon(QMessageBox::Question);
    box->setText(QObject::tr("The pictures are %1 pixels and this animation %2.")
                     .arg(SizeText(pictures), SizeText(animation)));
    box->setInformativeText(
        QObject::tr("Scale them to fit inside the frames, place them at the top-left corner "
                    "(cut off where they are larger), or open them as a new animation of their "
                    "own size."));
    // Every button is added through this lambda and gets the property, so ImportFitOfButton can
    // cast whichever one was clicked.
    const auto add = [&](const QString& text, CViewHost::EImportFit fit,
                         QMessageBox::ButtonRole role) {
        QPushButton* button = box->addButton(text, role);
        button->setProperty(FIT_PROPERTY, static_cast<int>(fit));
        return button;
    };
    QPushButton* scale =
        add(QObject::tr("Scale to fit"), CViewHost::EImportFit::Scale, QMessageBox::AcceptRole);
    add(QObject::tr("Place at top left"), CViewHost::EImportFit::TopLeft, QMessageBox::AcceptRole);
    add(QObject::tr("Open as new animation"), CViewHost::EImportFit::NewAnimation,
        QMessageBox::AcceptRole);
    QPushButton* cancel =
        add(QObject::tr("Cancel"), CViewHost::EImportFit::Cancel, QMessageBox::RejectRole);
    // Enter picks scaling, and Escape picks Cancel.
    box->setDefaultButton(scale);
    box->setEscapeButton(cancel);
    return box;
}

CViewHost::EImportFit ImportFitOfButton(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    // A box closed with no button clicked counts as Cancel.
    if (clicked == nullptr)
        return CViewHost::EImportFit::Cancel;
    return static_cast<CViewHost::EImportFit>(clicked->property(FIT_PROPERTY).toInt());
}

CViewHost::EImportFit AskImportFit(QWidget* parent, CSize pictures, CSize animation) {
    const auto box = MakeImportFitBox(parent, pictures, animation);
    box->exec();
    return ImportFitOfButton(*box);
}
