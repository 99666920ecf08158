// The start-up question about a recovery copy: what it says when a file named on the command
// line is already open, and a box wide enough that a long path does not stand in a column.
#include "RecoveryPrompt.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class CRecoveryPromptTest : public QObject {
    Q_OBJECT

private slots:
    void saysWhatHappensToTheFileOpenedAtStart() {
        const QDateTime written = QDateTime::fromSecsSinceEpoch(1700000000);
        const QString path = "/home/someone/animations/walk-cycle-final.tvm";
        const auto alone = MakeRecoveryBox(nullptr, path, written, {});
        QVERIFY(alone->informativeText().contains(path));
        QVERIFY(!alone->informativeText().contains("is open now"));

        const QString opened = "/home/someone/animations/run.tvm";
        const auto both = MakeRecoveryBox(nullptr, path, written, opened);
        QVERIFY(both->informativeText().contains(
            opened +
            " is open now. Restore shows the recovered work in its place; Discard "
            "keeps " +
            opened + " open and deletes the copy."));

        both->show();
        const auto* label = both->findChild<QLabel*>("qt_msgbox_informativelabel");
        QVERIFY(label);
        QVERIFY(label->width() >= label->fontMetrics().averageCharWidth() * 60);
    }

    // Restore and Discard are the only ways out; their answers are told apart.
    void answersFollowTheButtons() {
        for (const auto& [button, answer] :
             {std::pair{QString("Restore"), ERecoveryAnswer::Restore},
              std::pair{QString("Discard"), ERecoveryAnswer::Discard}}) {
            QTimer::singleShot(0, [button = button] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(window))
                        for (QAbstractButton* b : box->buttons())
                            if (b->text() == button)
                                b->click();
            });
            QCOMPARE(AskRestoreRecovery(nullptr, "Untitled", QDateTime::currentDateTime()), answer);
        }
    }
};

QTEST_MAIN(CRecoveryPromptTest)
#include "RecoveryPromptTest.moc"
