// The keys added beside the documented ones: Ctrl+Shift+Z, Ctrl+Shift+S, Ctrl+Q, the zoom
// keys, and a toolbar field keeping only the keys that edit its number. The
// documented keys and menu texts stay as they were.
#include "CommandIds.h"
#include "CommandTable.h"
#include "ShellFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QSpinBox>

#include <vector>

namespace {

class CRecordingApp : public CAppCommandTarget {
public:
    bool OnAppCommand(int id) override {
        m_commands.push_back(id);
        return true;
    }
    bool SaveModified() override { return true; }
    void OpenDroppedFile(const QByteArray&) override {}
    std::vector<int> m_commands;
};

bool FrameIsBlack(CTavimoroDoc& doc) {
    return doc.GetFrameDC(0)->GetPixel(5, 5) == CR_BLACK;
}

} // namespace

class CExtraKeysTest : public QObject {
    Q_OBJECT

private slots:
    void ctrlShiftZRedoesBesideCtrlY() {
        CShellFixture f;
        QVERIFY(f.Show());
        QTest::keyClick(f.m_pCanvas, Qt::Key_N); // negative: an undoable change
        QVERIFY(FrameIsBlack(f.m_doc));
        QTest::keyClick(f.m_pCanvas, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!FrameIsBlack(f.m_doc));
        QTest::keyClick(f.m_pCanvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(FrameIsBlack(f.m_doc));
        QTest::keyClick(f.m_pCanvas, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(f.m_pCanvas, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(FrameIsBlack(f.m_doc));
        QCOMPARE(f.m_frame.GetAction(ID_EDIT_REDO)->text(), QString("Redo\t Ctrl+Y"));
    }

    void saveAsAndQuitKeysReachTheApplication() {
        CShellFixture f;
        CRecordingApp app;
        f.m_frame.SetAppCommandTarget(&app);
        QVERIFY(f.Show());
        QTest::keyClick(f.m_pCanvas, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(f.m_pCanvas, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(f.m_pCanvas, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(app.m_commands == (std::vector<int>{ID_FILE_SAVE_AS, ID_APP_EXIT, ID_FILE_SAVE}));
        QCOMPARE(f.m_frame.GetAction(ID_FILE_SAVE_AS)->text(), QString("Save as..."));
        QCOMPARE(f.m_frame.GetAction(ID_APP_EXIT)->text(), QString("&Quit"));
    }

    void zoomKeysStepAndFitWithoutTouchingTheOverlayKeys() {
        CShellFixture f;
        QVERIFY(f.Show());
        CTavimoroView& view = f.View();
        QTest::keyClick(f.m_pCanvas, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(view.m_nZoom, 3);
        QTest::keyClick(f.m_pCanvas, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view.m_nZoom, 4);
        QTest::keyClick(f.m_pCanvas, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view.m_nZoom, 3);
        QCOMPARE(f.m_frame.GetField(IDC_ZOOM)->value(), 3);
        QVERIFY(view.m_bPrevOverlay);
        QVERIFY(view.m_bNextOverlay);

        // '-' alone is still the previous-overlay toggle.
        QTest::keyClick(f.m_pCanvas, Qt::Key_Minus);
        QVERIFY(!view.m_bPrevOverlay);
        QCOMPARE(view.m_nZoom, 3);

        QTest::keyClick(f.m_pCanvas, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(f.m_pCanvas, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view.m_nZoom, 1);
        // Room for more than zoom 1 on the small offscreen screen.
        f.m_frame.OnCommand(ID_VIEW_MEMORY);
        f.m_frame.OnCommand(ID_VIEW_FRAME_STRIP);
        QCoreApplication::processEvents();
        QTest::keyClick(f.m_pCanvas, Qt::Key_0, Qt::ControlModifier);
        const QSize size = f.m_pCanvas->viewport()->size();
        QVERIFY2(view.m_nZoom > 1,
                 qPrintable(QString("canvas %1x%2").arg(size.width()).arg(size.height())));
        // The whole picture shows, at the largest zoom the window's room allows.
        const QRect port = f.m_pCanvas->viewport()->rect();
        const CRect r = view.ImageToClient({0, 0, 160, 120});
        const QRect shown(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
        QVERIFY(port.contains(shown));
        QCOMPARE(view.m_nZoom,
                 CTavimoroView::FitZoom({160, 120}, f.m_pCanvas->GetClientSize(), view.m_nMarginY));
    }

    void enterOrEscapeInAFieldGivesTheKeyboardBack() {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            CShellFixture f(2);
            QVERIFY(f.Show());
            QSpinBox* zoom = f.m_frame.GetField(IDC_ZOOM);
            zoom->setFocus();
            QVERIFY(zoom->hasFocus());
            zoom->selectAll();
            QTest::keyClicks(zoom, "5");
            QTest::keyClick(zoom, key);
            QCOMPARE(f.View().m_nZoom, 5);
            QVERIFY(f.m_pCanvas->hasFocus());
            // The arrow keys move between frames again.
            QTest::keyClick(f.m_pCanvas, Qt::Key_Right);
            QCOMPARE(f.View().m_nFrame, 1);
        }
    }

    // A letter typed in a field is the window's command, not a refused character, and the
    // keyboard is the canvas's again; a key no command takes is not typed into the field.
    void lettersInAFieldReachTheWindow() {
        CShellFixture f(2);
        QVERIFY(f.Show());
        QSpinBox* zoom = f.m_frame.GetField(IDC_ZOOM);
        zoom->setFocus();
        zoom->selectAll();
        QTest::keyClicks(zoom, "3");
        QTest::keyClick(zoom, Qt::Key_N); // negative
        QCOMPARE(f.View().m_nZoom, 3);
        QVERIFY(FrameIsBlack(f.m_doc));
        QVERIFY(f.m_pCanvas->hasFocus());

        zoom->setFocus();
        QTest::keyClick(zoom, Qt::Key_J);
        QCOMPARE(zoom->text(), QString("3"));
        QVERIFY(f.m_pCanvas->hasFocus());
    }

    // A click anywhere in a field selects its value, so what is typed replaces it.
    void aClickIntoAFieldSelectsItsValue() {
        CShellFixture f(2);
        QVERIFY(f.Show());
        QSpinBox* zoom = f.m_frame.GetField(IDC_ZOOM);
        auto* edit = zoom->findChild<QLineEdit*>();
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
        QTRY_COMPARE(edit->selectedText(), QString("2"));
        QTest::keyClicks(zoom, "4");
        QCOMPARE(f.View().m_nZoom, 4);
    }
};

QTEST_MAIN(CExtraKeysTest)
#include "ExtraKeysTest.moc"
