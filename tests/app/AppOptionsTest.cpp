// The options beside the documented behaviour — history across frames, pressure width, strip
// cells following time — start off, are remembered between runs, and the history switch
// holds for every new or opened animation.
#include "CanvasWidget.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "FrameStrip.h"
#include "MainFrame.h"
#include "ShellDialogs.h"
#include "TavimoroApp.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class CAppOptionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_config;
    std::unique_ptr<CTavimoroApp> m_pApp;

    CTavimoroApp& Start() {
        m_pApp.reset();
        m_pApp = std::make_unique<CTavimoroApp>();
        m_pApp->m_fnNewOptionDlg = [](int&, int&) { return true; };
        if (!m_pApp->InitInstance({}))
            qFatal("the editor did not start");
        return *m_pApp;
    }
    // The options as the menus show them and as the editor applies them; they must agree.
    static QList<bool> Options(CTavimoroApp& app) {
        CMainFrame& frame = app.GetMainFrame();
        frame.UpdateCommandUI();
        const QList<bool> checked{frame.GetAction(ID_EDIT_HISTORY_ACROSS_FRAMES)->isChecked(),
                                  frame.GetAction(ID_PEN_PRESSURE_WIDTH)->isChecked(),
                                  frame.GetAction(ID_VIEW_CELLS_BY_TIME)->isChecked()};
        const QList<bool> applied{app.GetDocument().IsHistoryEnabled(),
                                  app.GetView().m_bPressureWidth,
                                  frame.GetFrameStrip()->GetList()->IsCellsFollowTime()};
        if (checked != applied)
            qWarning("menus and editor disagree");
        return checked == applied ? applied : QList<bool>{};
    }

private slots:
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        qputenv("XDG_STATE_HOME", (m_config.path() + "/state").toUtf8());
        ShellDialogs::SetHooks({[](const QString&, const QString&, unsigned) { return IDNO; }, {}});
    }
    void cleanupTestCase() {
        m_pApp.reset();
        ShellDialogs::SetHooks({});
    }

    void optionsAreOffAtFirstAndSurviveARestart() {
        CTavimoroApp& first = Start();
        QCOMPARE(Options(first), (QList<bool>{false, false, false}));
        for (int id : {ID_EDIT_HISTORY_ACROSS_FRAMES, ID_PEN_PRESSURE_WIDTH, ID_VIEW_CELLS_BY_TIME})
            first.GetMainFrame().OnCommand(id);
        QCOMPARE(Options(first), (QList<bool>{true, true, true}));

        // A run that ends without closing its window in order keeps them too: they are
        // written when switched.
        QSettings().sync();
        CTavimoroApp& second = Start();
        QCOMPARE(Options(second), (QList<bool>{true, true, true}));

        // Switched off again, off at the next start.
        second.GetMainFrame().OnCommand(ID_PEN_PRESSURE_WIDTH);
        CTavimoroApp& third = Start();
        QCOMPARE(Options(third), (QList<bool>{true, false, true}));
        third.GetMainFrame().OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES);
        third.GetMainFrame().OnCommand(ID_VIEW_CELLS_BY_TIME);
        QCOMPARE(Options(Start()), (QList<bool>{false, false, false}));
    }

    // The history lives in the document, which each new or opened animation begins afresh.
    void historyHoldsForEveryNewAnimation() {
        CTavimoroApp& app = Start();
        app.GetMainFrame().OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES);
        QVERIFY(app.GetDocument().IsHistoryEnabled());
        for (int i = 0; i < 2; ++i) {
            app.GetDocument().SetModifiedFlag(false);
            app.OnAppCommand(ID_FILE_NEW);
            QVERIFY(app.GetDocument().IsHistoryEnabled());
            QVERIFY(app.GetMainFrame().GetAction(ID_EDIT_HISTORY_ACROSS_FRAMES)->isChecked());
        }
        // Its steps belong to the animation they were taken on.
        app.GetView().OnCommand(ID_FRAME_INSERT);
        QVERIFY(app.GetDocument().GetHistory().CanUndo());
        app.GetDocument().SetModifiedFlag(false);
        app.OnAppCommand(ID_FILE_NEW);
        QVERIFY(!app.GetDocument().GetHistory().CanUndo());
        app.GetMainFrame().OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES);
    }
};

QTEST_MAIN(CAppOptionsTest)
#include "AppOptionsTest.moc"
