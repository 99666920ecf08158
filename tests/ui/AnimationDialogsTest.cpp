// The three animation dialogs: the new-animation size choice, and the integer fields of
// all three with their refusals.
#include "AnimPropertyDlg.h"
#include "IntegerField.h"
#include "NewOptionDlg.h"
#include "ShellDialogs.h"
#include "ViewHost.h"
#include "ViewOptionDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Looks a control up by an object name equal to the decimal form of `id`, so these tests depend on
// the dialogs naming their controls by number; it yields null when no child of type T has that
// name.
template <class T>
T* Child(QWidget& dialog, int id) {
    return dialog.findChild<T*>(QString::number(id));
}

QLineEdit* Edit(QWidget& dialog, int id) {
    return Child<QLineEdit>(dialog, id);
}

// A real left click on the button named 1, so the dialog's own checks run as they would for a
// user; the tests treat button 2 as Cancel.
void ClickOk(QWidget& dialog) {
    QTest::mouseClick(Child<QPushButton>(dialog, 1), Qt::LeftButton);
}

} // namespace

class AnimationDialogsTest : public QObject {
    Q_OBJECT

private:
    // Every message text the hook receives, in order, so a test can compare the exact list of
    // refusals, or check that there were none.
    QStringList m_messages;

private slots:
    // QtTest runs this before each test function, so each test starts with an empty list. The hook
    // records the text and answers IDOK at once, so a refusal never opens a modal box that would
    // stall the test; the second hook is left empty.
    void init() {
        m_messages.clear();
        ShellDialogs::SetHooks({[this](const QString& text, const QString&, unsigned) {
                                    m_messages << text;
                                    return IDOK;
                                },
                                {}});
    }
    // Runs after each test and removes the hooks, so nothing recorded by one test leaks into the
    // next.
    void cleanup() { ShellDialogs::SetHooks({}); }

    // The preset values must appear in the edits while exec is running, with no size button
    // checked and both edits enabled.
    void newDialogOpensWithThePresetSizeAndNothingChecked() {
        CNewOptionDlg dlg;
        QCOMPARE(dlg.m_nWidth, 0);
        QCOMPARE(dlg.m_nHeight, 0);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("New"));
        dlg.m_nWidth = 160;
        dlg.m_nHeight = 120;
        // Through the modal loop, as the document runs it; read what it shows, then OK.
        QStringList shownSize;
        QStringList checked;
        bool bEditsEnabled = false;
        int nRadios = 0;
        // A zero-delay single shot fires only once exec has entered its event loop. The lambda
        // therefore sees the dialog as shown, then clicks OK from inside that loop, which is what
        // lets exec return Accepted.
        QTimer::singleShot(0, &dlg, [&] {
            shownSize << Edit(dlg, 1000)->text() << Edit(dlg, 1001)->text();
            bEditsEnabled = Edit(dlg, 1000)->isEnabled() && Edit(dlg, 1001)->isEnabled();
            for (const QRadioButton* radio : dlg.findChildren<QRadioButton*>()) {
                ++nRadios;
                if (radio->isChecked())
                    checked << radio->objectName();
            }
            ClickOk(dlg);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(shownSize, (QStringList{QStringLiteral("160"), QStringLiteral("120")}));
        QVERIFY(bEditsEnabled);
        QCOMPARE(nRadios, 17); // the free button and sixteen predefined sizes
        QCOMPARE(checked, QStringList());
        QCOMPARE(dlg.m_nWidth, 160);
        QCOMPARE(dlg.m_nHeight, 120);
        QVERIFY(m_messages.isEmpty());
    }

    // Each row holds a button id, the label that button must carry, and the size it must put into
    // the edits. The row is named after the label.
    void predefinedSizeFillsAndLocksTheEdits_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        const struct {
            int nId;
            int nWidth;
            int nHeight;
        } sizes[] = {{1019, 160, 120}, {1020, 200, 150}, {1021, 240, 180}, {1010, 320, 240},
                     {1034, 360, 270}, {1028, 200, 120}, {1029, 250, 150}, {1030, 300, 180},
                     {1022, 230, 130}, {1023, 320, 180}, {1025, 222, 120}, {1026, 240, 130},
                     {1027, 259, 140}, {1031, 282, 120}, {1032, 329, 140}, {1033, 376, 160}};
        for (const auto& size : sizes) {
            // For example, {1019, 160, 120} gives the label and row name "160x120".
            const QString text = QStringLiteral("%1x%2").arg(size.nWidth).arg(size.nHeight);
            QTest::newRow(qPrintable(text)) << size.nId << text << size.nWidth << size.nHeight;
        }
    }
    // The test starts from the 160x120 preset, so the row for 1019 covers a size equal to the
    // preset, and every other row a size that differs from it. After the click, both edits must
    // hold the size and be disabled.
    void predefinedSizeFillsAndLocksTheEdits() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        CNewOptionDlg dlg;
        dlg.m_nWidth = 160;
        dlg.m_nHeight = 120;
        dlg.show();
        QRadioButton* sizeButton = Child<QRadioButton>(dlg, id);
        QVERIFY(sizeButton);
        QCOMPARE(sizeButton->text(), text);

        // Only after this click may the edits change; before it they still show the preset.
        QTest::mouseClick(sizeButton, Qt::LeftButton);
        QCOMPARE(Edit(dlg, 1000)->text(), QString::number(width));
        QCOMPARE(Edit(dlg, 1001)->text(), QString::number(height));
        QVERIFY(!Edit(dlg, 1000)->isEnabled());
        QVERIFY(!Edit(dlg, 1001)->isEnabled());

        // The free button unlocks them with the size still in them; one group for all.
        QRadioButton* freeButton = Child<QRadioButton>(dlg, 1035);
        QTest::mouseClick(freeButton, Qt::LeftButton);
        QVERIFY(freeButton->isChecked());
        QVERIFY(!sizeButton->isChecked());
        QVERIFY(Edit(dlg, 1000)->isEnabled());
        QVERIFY(Edit(dlg, 1001)->isEnabled());
        QCOMPARE(Edit(dlg, 1000)->text(), QString::number(width));

        ClickOk(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.m_nWidth, width);
        QCOMPARE(dlg.m_nHeight, height);
    }

    // Calling the slot directly skips the click. Id 1032 is the 329x140 row of the table above,
    // and OK must read that size from the edits even though they are disabled.
    void lockedPredefinedSizeIsWhatOkTakes() {
        CNewOptionDlg dlg;
        dlg.m_nWidth = 160;
        dlg.m_nHeight = 120;
        dlg.show();
        // The disabled edits still carry the size to OK.
        dlg.OnPredefinedSize(1032);
        ClickOk(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.m_nWidth, 329);
        QCOMPARE(dlg.m_nHeight, 140);
    }

    // Width 2000 and height 5 are both outside 8..1024, yet only one message is expected. That
    // single message shows that the first refusal stops the check, and that the height is the one
    // examined first.
    void heightIsCheckedBeforeWidth() {
        CNewOptionDlg dlg;
        dlg.m_nWidth = 160;
        dlg.m_nHeight = 120;
        dlg.show();
        // QApplication::focusWidget is tied to the active window. Waiting for activation makes the
        // later focus comparisons meaningful.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        Edit(dlg, 1000)->setText(QStringLiteral("2000"));
        Edit(dlg, 1001)->setText(QStringLiteral("5"));

        ClickOk(dlg);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Enter an integer between 8 and 1024.")});
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget(), Edit(dlg, 1001));
        // The refused field gets the focus with its whole text selected, so typing replaces the
        // bad value.
        QCOMPARE(Edit(dlg, 1001)->selectedText(), QStringLiteral("5"));

        // Once the height is right, the width is refused in its turn.
        Edit(dlg, 1001)->setText(QStringLiteral("64"));
        ClickOk(dlg);
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages.last(), QStringLiteral("Enter an integer between 8 and 1024."));
        QCOMPARE(QApplication::focusWidget(), Edit(dlg, 1000));
        QCOMPARE(Edit(dlg, 1000)->selectedText(), QStringLiteral("2000"));
        QVERIFY(dlg.isVisible());

        // A refused OK changes nothing: Cancel now gives the caller its preset back.
        QTest::mouseClick(Child<QPushButton>(dlg, 2), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.m_nWidth, 160);
        QCOMPARE(dlg.m_nHeight, 120);
    }

    // An empty message column means the text must be accepted. The rows cover text that is not an
    // integer, the range edges 7, 8, 1024 and 1025, and padding with blanks.
    void sideFieldTexts_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("letters") << 1000 << "abc"
                                 << "Enter an integer.";
        QTest::newRow("empty") << 1001 << ""
                               << "Enter an integer.";
        QTest::newRow("trailing letter") << 1000 << "12x"
                                         << "Enter an integer.";
        QTest::newRow("decimal") << 1001 << "64.5"
                                 << "Enter an integer.";
        // 99999999999 is larger than the largest int, 2147483647, so it is refused as "not an
        // integer" rather than as out of range.
        QTest::newRow("beyond int") << 1000 << "99999999999"
                                    << "Enter an integer.";
        // -64 parses as an integer and then fails the range check, so it gets the range message
        // instead.
        QTest::newRow("negative") << 1001 << "-64"
                                  << "Enter an integer between 8 and 1024.";
        QTest::newRow("one below") << 1000 << "7"
                                   << "Enter an integer between 8 and 1024.";
        QTest::newRow("one above") << 1001 << "1025"
                                   << "Enter an integer between 8 and 1024.";
        QTest::newRow("lowest") << 1000 << "8"
                                << "";
        QTest::newRow("highest") << 1001 << "1024"
                                 << "";
        QTest::newRow("blanks around") << 1000 << " 64 "
                                       << "";
    }
    // Field 1000 is the width edit and 1001 the height edit. A refused row must leave both members
    // at the 160x120 preset, not only the member for the edited field.
    void sideFieldTexts() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        CNewOptionDlg dlg;
        dlg.m_nWidth = 160;
        dlg.m_nHeight = 120;
        dlg.show();
        Edit(dlg, field)->setText(text);
        ClickOk(dlg);
        if (message.isEmpty()) {
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // The expected value is the trimmed text, so " 64 " must store 64.
            QCOMPARE(field == 1000 ? dlg.m_nWidth : dlg.m_nHeight, text.trimmed().toInt());
        } else {
            QCOMPARE(m_messages, QStringList{message});
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.focusWidget(), Edit(dlg, field));
            QCOMPARE(dlg.m_nWidth, 160);
            QCOMPARE(dlg.m_nHeight, 120);
        }
    }

    // The time field accepts 1..65535 and the zoom field 1..30. Each range is tried at both edges
    // and one step outside, plus one text that is not a number.
    void singleFieldDialogs_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString timeRange = QStringLiteral("Enter an integer between 1 and 65535.");
        const QString zoomRange = QStringLiteral("Enter an integer between 1 and 30.");
        QTest::newRow("time 0") << "properties"
                                << "0" << timeRange;
        QTest::newRow("time 1") << "properties"
                                << "1"
                                << "";
        QTest::newRow("time 65535") << "properties"
                                    << "65535"
                                    << "";
        QTest::newRow("time 65536") << "properties"
                                    << "65536" << timeRange;
        QTest::newRow("time text") << "properties"
                                   << "ten"
                                   << "Enter an integer.";
        QTest::newRow("zoom 0") << "zoom"
                                << "0" << zoomRange;
        QTest::newRow("zoom 1") << "zoom"
                                << "1"
                                << "";
        QTest::newRow("zoom 30") << "zoom"
                                 << "30"
                                 << "";
        QTest::newRow("zoom 31") << "zoom"
                                 << "31" << zoomRange;
        QTest::newRow("zoom empty") << "zoom"
                                    << ""
                                    << "Enter an integer.";
    }
    // Both dialogs are built so one body can serve every row; the row's dialog column chooses
    // which one is shown and checked.
    void singleFieldDialogs() {
        QFETCH(QString, dialog);
        QFETCH(QString, text);
        QFETCH(QString, message);
        CAnimPropertyDlg properties;
        CViewOptionDlg zoom;
        const bool bProperties = dialog == QStringLiteral("properties");
        // The conditional operator needs both branches to have one type. Casting the properties
        // dialog to QDialog& gives that type, and the zoom dialog converts to it.
        QDialog& dlg = bProperties ? static_cast<QDialog&>(properties) : zoom;
        // `value` binds the member under test, so the checks below read the same member whichever
        // dialog the row names.
        int& value = bProperties ? properties.m_nDefaultTimeEdit : zoom.m_nZoom;
        const int field = bProperties ? 1003 : 1002;
        // The preset 4 must appear as "4" in the field, which shows the member is copied into the
        // edit when the dialog opens.
        value = 4;
        dlg.show();
        QCOMPARE(Edit(dlg, field)->text(), QStringLiteral("4"));

        Edit(dlg, field)->setText(text);
        ClickOk(dlg);
        if (message.isEmpty()) {
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // For example, the "time 65535" row must leave m_nDefaultTimeEdit at 65535.
            QCOMPARE(value, text.toInt());
        } else {
            QCOMPARE(m_messages, QStringList{message});
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.focusWidget(), Edit(dlg, field));
            QCOMPARE(value, 4);
        }
    }

    // Defaults before any caller sets a value: 10 for the time and 0 for the zoom.
    void singleFieldDialogsOpenWithTheirTexts() {
        CAnimPropertyDlg properties;
        QCOMPARE(properties.windowTitle(), QStringLiteral("Animation properties"));
        QCOMPARE(properties.m_nDefaultTimeEdit, 10);
        QStringList labels;
        for (const QLabel* label : properties.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.contains(QStringLiteral("Default frame time exposure :")));
        QVERIFY(labels.contains(
            QStringLiteral("Note: a time exposure of   4 =  25 fps     = 1 sec      =  movie")));
        QVERIFY(labels.contains(QStringLiteral("8 =  12.5 fps  = 1/2 sec  = TV serie")));

        CViewOptionDlg zoom;
        QCOMPARE(zoom.windowTitle(), QStringLiteral("Zoom"));
        QCOMPARE(zoom.m_nZoom, 0);
        QCOMPARE(zoom.findChild<QLabel*>()->text(), QStringLiteral("Zoom:"));
    }

    // Both one-field dialogs open with the value selected and the caret in the field, so
    // typing replaces it: 50 typed over 10 is 50, not 1050.
    void typingIntoAJustOpenedDialogReplacesTheValue() {
        CAnimPropertyDlg properties;
        properties.m_nDefaultTimeEdit = 10;
        CViewOptionDlg zoom;
        zoom.m_nZoom = 2;
        // Both dialogs fit in one array through the CIntegerDlg pointer they share; 1003 and 1002
        // are their field ids.
        const std::pair<CIntegerDlg*, int> dialogs[] = {{&properties, 1003}, {&zoom, 1002}};
        for (const auto& [dlg, id] : dialogs) {
            // As under a window manager: the dialog is shown first and activated after, so
            // the field's focus does not come from a Tab (which would select by itself).
            dlg->setAttribute(Qt::WA_ShowWithoutActivating);
            dlg->show();
            dlg->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            QCOMPARE(dlg->focusWidget(), Edit(*dlg, id));
            // A single "5" typed over the selected 10 and 2 must give 5 in both dialogs. If the
            // text were not selected, this would give 105 and 25.
            QTest::keyClicks(dlg->focusWidget(), QStringLiteral("5"));
            ClickOk(*dlg);
            QCOMPARE(dlg->result(), int(QDialog::Accepted));
        }
        QCOMPARE(properties.m_nDefaultTimeEdit, 5);
        QCOMPARE(zoom.m_nZoom, 5);
        // The time field carries its unit as a tooltip.
        QCOMPARE(Edit(properties, 1003)->toolTip(), QStringLiteral("In hundredths of a second"));
    }

    // Cancel rejects the dialog without storing the edited "40", so the caller's 12 survives.
    void cancelKeepsTheValueAfterEditing() {
        CAnimPropertyDlg dlg;
        dlg.m_nDefaultTimeEdit = 12;
        dlg.show();
        Edit(dlg, 1003)->setText(QStringLiteral("40"));
        QTest::mouseClick(Child<QPushButton>(dlg, 2), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.m_nDefaultTimeEdit, 12);
    }

    void withoutAHookTheRefusalIsAMessageBox() {
        // With no hooks installed, a refusal must fall back to a real QMessageBox.
        ShellDialogs::SetHooks({});
        CViewOptionDlg dlg;
        dlg.m_nZoom = 2;
        QString shown;
        bool bStayedOpen = false;
        // The box is modal: a polling timer reads and closes it from inside its own loop.
        QTimer closer;
        // Every 10 ms the timer looks for a visible message box among the top-level widgets,
        // records its text and accepts it. This ends the box's nested modal loop.
        connect(&closer, &QTimer::timeout, &closer, [&shown] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    shown = box->text();
                    box->accept();
                }
            }
        });
        closer.start(10);
        // This runs inside dlg.exec. ClickOk does not return until the closer has dismissed the
        // box raised for 31, one above the zoom limit of 30. The dialog must still be visible at
        // that point, and reject then ends exec.
        QTimer::singleShot(0, &dlg, [&] {
            Edit(dlg, 1002)->setText(QStringLiteral("31"));
            ClickOk(dlg);
            bStayedOpen = dlg.isVisible();
            dlg.reject();
        });
        // The zoom member must keep its 2, because a refused OK stores nothing.
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QCOMPARE(shown, QStringLiteral("Enter an integer between 1 and 30."));
        QVERIFY(bStayedOpen);
        QCOMPARE(dlg.m_nZoom, 2);
    }
};

QTEST_MAIN(AnimationDialogsTest)
#include "AnimationDialogsTest.moc"
