// The export colours dialog: each button asks for its colour from the current one and shows
// what was chosen, a cancelled choice changes nothing, and Reset gives black on white.
#include "ExportColoursDlg.h"

#include <QPushButton>
#include <QTest>

class CExportColoursDlgTest : public QObject {
    Q_OBJECT

private slots:
    void buttonsChooseAndResetRestoresBlackOnWhite() {
        CExportColoursDlg dialog(nullptr, CExportColours{0x102030, 0xFFFFFF});
        QStringList asked;
        QList<QColor> answers{QColor(0xAB, 0xCD, 0xEF), QColor()};
        dialog.m_pickColour = [&](const QColor& current, const QString& title) {
            asked << title + " " + current.name();
            return answers.takeFirst();
        };
        QCOMPARE(dialog.GetInkButton()->text(), QString("#102030"));
        dialog.GetPaperButton()->click();
        dialog.GetInkButton()->click(); // cancelled
        QCOMPARE(asked, (QStringList{"Paper colour #ffffff", "Ink colour #102030"}));
        QCOMPARE(dialog.GetColours(), (CExportColours{0x102030, 0xABCDEF}));
        QCOMPARE(dialog.GetPaperButton()->text(), QString("#ABCDEF"));
        dialog.GetResetButton()->click();
        QVERIFY(dialog.GetColours().IsDefault());
        QCOMPARE(dialog.GetInkButton()->text(), QString("#000000"));
    }
};

QTEST_MAIN(CExportColoursDlgTest)
#include "ExportColoursDlgTest.moc"
