// Small windows: the canvas keeps at least half of the window's height, no field is hidden
// for good (a bar folds what does not fit into its extension menu), and a tall window keeps
// the arrangement of bars and panels it starts with.
#include "CommandTable.h"
#include "MainFrame.h"
#include "MemoryViewer.h"
#include "ShellFixture.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

class CSmallScreenTest : public QObject {
    Q_OBJECT

private slots:
    void theCanvasKeepsHalfTheWindow_data() {
        QTest::addColumn<QSize>("size");
        // 1024 x 600 less a desktop's panels; 640 x 480 and 1600 x 1000 at a scale of 2, where
        // the window takes the whole screen.
        QTest::newRow("1024x600") << QSize(1024, 540);
        QTest::newRow("640x480") << QSize(640, 480);
        QTest::newRow("1600x1000 at 2") << QSize(800, 500);
        QTest::newRow("1400x900") << QSize(1156, 795);
    }
    void theCanvasKeepsHalfTheWindow() {
        QFETCH(QSize, size);
        CShellFixture f;
        QVERIFY(f.Show());
        // The first resize makes the layout compact; the window then takes the size.
        QTRY_VERIFY((f.m_frame.resize(size), f.m_frame.size() == size));
        QTRY_VERIFY2(
            f.m_pCanvas->height() * 2 >= size.height(),
            qPrintable(QString("canvas %1 of %2").arg(f.m_pCanvas->height()).arg(size.height())));
        // Both panels stay open, one of them on top of the other as a tab.
        QDockWidget* memory = f.m_frame.findChild<CMemoryViewer*>();
        QDockWidget* strip = f.m_frame.GetFrameStrip();
        QVERIFY(f.m_frame.tabifiedDockWidgets(memory).contains(strip));
        QVERIFY(!strip->visibleRegion().isEmpty());
        // Every field is shown, or its bar is and folds it into the extension menu.
        for (QSpinBox* field : f.m_frame.findChildren<QSpinBox*>()) {
            auto* bar = qobject_cast<QToolBar*>(field->parentWidget());
            QVERIFY(bar);
            QVERIFY2(bar->isVisible(), qPrintable(bar->windowTitle()));
            const auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
            QVERIFY2(field->isVisible() || (more && more->isVisible()),
                     qPrintable(field->toolTip()));
        }
    }

    // A first window sized for a small screen grows to its panels' least height when shown,
    // then comes back onto the screen once the panels share a tab.
    void aFirstWindowOnASmallScreenFitsItOnceShown() {
        CShellFixture f;
        const int available = QGuiApplication::primaryScreen()->availableGeometry().height();
        f.m_frame.resize(640, std::min(480, available));
        QVERIFY(f.Show());
        QTRY_VERIFY2(f.m_frame.height() <= available,
                     qPrintable(QString("%1 of %2").arg(f.m_frame.height()).arg(available)));
        QTRY_VERIFY2(f.m_pCanvas->height() * 2 >= f.m_frame.height(),
                     qPrintable(QString("canvas %1 of %2, screen %3")
                                    .arg(f.m_pCanvas->height())
                                    .arg(f.m_frame.height())
                                    .arg(available)));
    }

    // Tall again, the window splits the panels and puts the bars back in their rows.
    void aTallWindowKeepsItsRowsAndPanels() {
        CShellFixture f;
        QVERIFY(f.Show());
        QDockWidget* memory = f.m_frame.findChild<CMemoryViewer*>();
        QDockWidget* strip = f.m_frame.GetFrameStrip();
        for (const QSize size : {QSize(1000, 960), QSize(640, 480), QSize(1000, 960)})
            QTRY_VERIFY((f.m_frame.resize(size), f.m_frame.size() == size));
        QVERIFY(!f.m_frame.tabifiedDockWidgets(memory).contains(strip));
        QVERIFY(f.m_frame.toolBarBreak(f.m_frame.GetToolBar("Toolbox")));
        QVERIFY(f.m_frame.toolBarBreak(f.m_frame.GetToolBar("Fill style")));
        QCOMPARE(f.m_frame.toolBarArea(f.m_frame.GetToolBar("Navigator")), Qt::BottomToolBarArea);
    }
};

QTEST_MAIN(CSmallScreenTest)
#include "SmallScreenTest.moc"
