// The choice for pictures of another size: its question names both sizes, each button gives
// its answer, and Escape cancels.
#include "ImportSizeDlg.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class CImportSizeDlgTest : public QObject {
    Q_OBJECT

private slots:
    void buttonsGiveTheirChoices() {
        using Fit = CViewHost::EImportFit;
        for (const auto& [text, fit] :
             {std::pair{QString("Scale to fit"), Fit::Scale},
              std::pair{QString("Place at top left"), Fit::TopLeft},
              std::pair{QString("Open as new animation"), Fit::NewAnimation},
              std::pair{QString("Cancel"), Fit::Cancel}}) {
            const auto box = MakeImportFitBox(nullptr, {720, 477}, {160, 120});
            QCOMPARE(box->text(),
                     QString("The pictures are 720 x 477 pixels and this animation 160 x 120."));
            QAbstractButton* pressed = nullptr;
            for (QAbstractButton* button : box->buttons())
                if (button->text() == text)
                    pressed = button;
            QVERIFY2(pressed, qPrintable(text));
            box->show();
            pressed->click();
            QCOMPARE(ImportFitOfButton(*box), fit);
        }
        const auto box = MakeImportFitBox(nullptr, {720, 477}, {160, 120});
        box->show();
        QTest::keyClick(box.get(), Qt::Key_Escape);
        QCOMPARE(ImportFitOfButton(*box), Fit::Cancel);
        QCOMPARE(box->defaultButton()->text(), QString("Scale to fit"));
    }
};

QTEST_MAIN(CImportSizeDlgTest)
#include "ImportSizeDlgTest.moc"
