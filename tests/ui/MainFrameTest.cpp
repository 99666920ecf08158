// The main window around a real view and document: status panes, the numeric fields, bar
// toggles, keys reaching the view through the window's shortcuts, tone pages, command
// routing to the application, closing and Help.
#include "MainFrame.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "FrameStrip.h"
#include "MemoryViewer.h"
#include "PictureSource.h"
#include "ShellDialogs.h"
#include "StatusPanes.h"
#include "TavimoroView.h"
#include "TonePattern.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <map>

namespace {

// The canvas's part for the view: the main-frame services go to the frame, the rest is
// answered quietly.
class CFrameHost : public CViewHost {
public:
    explicit CFrameHost(CMainFrame& frame) : m_frame(frame) {}

    void PresentRect(const CRect&) override {}
    void InvertOutline(const CSelOutline&) override {}
    void Invalidate(bool) override {}
    void SetCapture() override {}
    void ReleaseCapture() override {}
    bool HasCapture() const override { return false; }
    bool IsShiftDown() const override { return false; }
    CPoint GetCursorPos() const override { return {}; }
    void SetCanvasCursor(int) override {}
    CSize GetScreenSize() const override { return {1920, 1080}; }
    void SetScrollSizes(CSize, CSize, CSize) override {}
    CPoint GetScrollPosition() const override { return {}; }
    int GetScrollLimit(int) const override { return 0; }
    void SetScrollPos(int, int) override {}
    int MessageBox(const std::string&, const std::string&, unsigned) override { return IDOK; }
    std::optional<std::string> GetOpenFileName(const std::string&, const std::string&) override {
        m_calls.push_back("GetOpenFileName");
        return std::nullopt;
    }
    std::optional<std::string> GetSaveFileName(const std::string&, const std::string&,
                                               const std::string&) override {
        return std::nullopt;
    }
    bool RunAnimPropertyDlg(int&) override { return false; }
    bool RunViewOptionDlg(int&) override { return false; }
    std::unique_ptr<CProgress> BeginProgress(const std::string&) override { return nullptr; }
    void SetDurationSpin(int t) override { m_frame.SetDurationSpin(t); }
    void SetPenWidthSpin(int n) override { m_frame.SetPenWidthSpin(n); }
    void SetEraserSpin(int n) override { m_frame.SetEraserSpin(n); }
    void SetZoomSpin(int n) override { m_frame.SetZoomSpin(n); }
    void SetSegmentRange(int n) override { m_frame.SetSegmentRange(n); }
    void SetSegmentSpins(int start, int end) override { m_frame.SetSegmentSpins(start, end); }
    int GetSegmentStart() const override { return m_frame.GetSegmentStart(); }
    int GetSegmentEnd() const override { return m_frame.GetSegmentEnd(); }
    void ChangeTonePage(bool bNext) override { m_frame.ChangeTonePage(bNext); }
    void RefreshMemoryPanel() override { m_frame.RefreshMemoryPanel(); }
    void AttachMemoryPanel() override { m_frame.AttachMemoryPanel(); }
    void ShowCursorText(const std::string& text) override {
        m_frame.ShowCursorText(QString::fromStdString(text));
    }
    void RunPlayDlg(int, int, int) override {}
    std::unique_ptr<CPictureSource> OpenPictureFiles(const std::string&, std::string&) override {
        return nullptr;
    }
    bool RunConvertPictureDlg(CPictureSource&, const std::string&, CTwoColourSettings&) override {
        return false;
    }

    bool SetClipboardDib(const std::vector<std::uint8_t>&) override {
        m_calls.push_back("SetClipboardDib");
        return false;
    }
    EDibStatus GetClipboardDib(std::vector<std::uint8_t>&) override {
        m_calls.push_back("GetClipboardDib");
        return DIB_NO_DATA;
    }
    bool RunFontDlgEt(std::string&, CTextFont&) override {
        m_calls.push_back("RunFontDlgEt");
        return false;
    }
    CBitmap RenderText(const std::string&, const CTextFont&) override { return {}; }

    // What the clipboard, lettering and insertion commands asked for.
    std::vector<std::string> m_calls;

private:
    CMainFrame& m_frame;
};

class CRecordingApp : public CAppCommandTarget {
public:
    bool OnAppCommand(int id) override {
        m_commands.push_back(id);
        return true;
    }
    bool SaveModified() override {
        ++m_nSavePrompts;
        return m_bAllowClose;
    }
    void OpenDroppedFile(const QByteArray& path) override { m_dropped.push_back(path); }

    std::vector<int> m_commands;
    std::vector<QByteArray> m_dropped;
    int m_nSavePrompts = 0;
    bool m_bAllowClose = true;
};

// A fresh 160 × 120 animation of `frames` frames in a frame with its view, the way the
// application puts them together; a plain widget stands in for the canvas.
struct CFrameFixture {
    explicit CFrameFixture(int frames = 1) {
        m_doc.OnNewDocument();
        for (int i = 1; i < frames; ++i)
            m_doc.AppendFrame();
        m_doc.SetModifiedFlag(false);
        m_pCanvas = new QWidget;
        m_pCanvas->setFocusPolicy(Qt::StrongFocus);
        m_frame.setCentralWidget(m_pCanvas);
        m_frame.SetAppCommandTarget(&m_app);
        m_frame.AttachView(&m_view);
        m_view.OnInitialUpdate();
        m_frame.UpdateCommandUI();
    }

    // Keys need an active window with the focus on the canvas.
    bool Show() {
        m_frame.show();
        m_frame.activateWindow();
        m_pCanvas->setFocus();
        return QTest::qWaitForWindowActive(&m_frame);
    }

    CTavimoroDoc m_doc;
    CMainFrame m_frame;
    CFrameHost m_host{m_frame};
    CTavimoroView m_view{m_doc, m_host};
    CRecordingApp m_app;
    QWidget* m_pCanvas = nullptr;
};

QImage IconImage(const QAction* action) {
    return action->icon().pixmap(16, 15).toImage();
}

// What Help › the guide tells the user, with nothing on the PATH to open the guide with when
// bNoOpener.
QString HelpMessage(CFrameFixture& f, bool bNoOpener) {
    const QByteArray path = qgetenv("PATH");
    if (bNoOpener)
        qputenv("PATH", "/nonexistent");
    QString shown;
    ShellDialogs::SetHooks({[&shown](const QString& text, const QString&, unsigned) {
                                shown = text;
                                return IDOK;
                            },
                            {}});
    f.m_frame.OnCommand(ID_HELP_GUIDE);
    ShellDialogs::SetHooks({});
    qputenv("PATH", path);
    return shown;
}

// A guide of a few bytes at path.
bool WriteGuide(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("<html></html>") > 0;
}

} // namespace

class CMainFrameTest : public QObject {
    Q_OBJECT

private slots:
    void statusPanesAfterStart() {
        CFrameFixture f;
        QCOMPARE(f.m_frame.GetStatusPaneText(0), QString("Ready"));
        QCOMPARE(f.m_frame.GetStatusPaneText(1), QString("Frame dimensions: 160x120"));
        // Times are kept in hundredths of a second and shown in milliseconds.
        QCOMPARE(f.m_frame.GetStatusPaneText(2), QString("Default Frame Time Exposure: 100 ms"));
        QCOMPARE(f.m_frame.GetStatusPaneText(3), QString("Frame Time Exposure: 100 ms"));
        QCOMPARE(f.m_frame.GetStatusPaneText(4), QString("Frame: 1/1"));
        // The view fills the fields at its initial update.
        QCOMPARE(f.m_frame.GetField(IDC_ZOOM)->value(), 2);
        QCOMPARE(f.m_frame.GetField(IDC_PEN_WIDTH)->value(), 1);
        QCOMPARE(f.m_frame.GetField(IDC_ERASER)->value(), 10);
        QCOMPARE(f.m_frame.GetField(IDC_SEGMENT_END)->maximum(), 1);
        // Fields without a label say what they are, the duration in which unit.
        QCOMPARE(f.m_frame.GetField(IDC_PREV_OVERLAYS)->toolTip(),
                 QString("Previous frames shown"));
        QCOMPARE(f.m_frame.GetField(IDC_NEXT_OVERLAYS)->toolTip(), QString("Next frames shown"));
        QVERIFY(f.m_frame.GetField(IDC_DURATION)->toolTip().endsWith("in hundredths of a second"));
    }

    // A narrow window keeps the frame number whole and cuts the less important panes short,
    // with their whole text as tooltip, before any gives way, the rate first, then the
    // default time; whatever is shown stands apart, and a wide window shows every pane.
    void statusPanesGiveWayInNarrowWindows_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("fewestHidden");
        QTest::addColumn<int>("mostHidden");
        QTest::newRow("wide") << 1400 << 0 << 0;
        QTest::newRow("800") << 800 << 0 << 0;
        QTest::newRow("640") << 640 << 0 << 3;
        QTest::newRow("300") << 300 << 4 << 4;
    }
    void statusPanesGiveWayInNarrowWindows() {
        QFETCH(int, width);
        QFETCH(int, fewestHidden);
        QFETCH(int, mostHidden);
        CFrameFixture f;
        QVERIFY(f.Show());
        // Tall enough that the bars keep their rows (one row would ask for more width); the
        // first resize may find them still in one row.
        QTRY_VERIFY((f.m_frame.resize(width, 700), f.m_frame.width() == width));
        QTRY_COMPARE(f.m_frame.statusBar()->width(), width);

        // From the least important pane up.
        const QStringList giveWayOrder{"10 fps", "Default Frame Time Exposure: 100 ms",
                                       "Frame dimensions: 160x120", "Frame Time Exposure: 100 ms",
                                       "Frame: 1/1"};
        QList<QLabel*> shown;
        QStringList hidden;
        const auto sortPanes = [&] {
            shown.clear();
            hidden.clear();
            for (QLabel* pane : f.m_frame.statusBar()->findChildren<QLabel*>())
                pane->isVisible() ? shown.push_back(pane) : hidden.push_back(pane->text());
            return hidden.size() >= fewestHidden && hidden.size() <= mostHidden;
        };
        // The panes follow the bar's resize event, which a loaded machine may deliver late.
        QTRY_VERIFY2(sortPanes(), qPrintable(hidden.join(", ")));
        for (qsizetype i = 0; i < hidden.size(); ++i)
            QVERIFY2(hidden.contains(giveWayOrder[i]), qPrintable(hidden.join(", ")));
        // The frame number stands whole; another pane is whole or cut short (its tooltip
        // has the rest). The layout follows the panes' new widths an event later.
        const auto whole = [](QLabel* pane) {
            return pane->width() >= pane->fontMetrics().horizontalAdvance(pane->text());
        };
        QTRY_VERIFY2(std::all_of(shown.begin(), shown.end(),
                                 [&](QLabel* pane) {
                                     if (pane->text() == "Ready")
                                         return true;
                                     if (pane->text().startsWith("Frame: "))
                                         return whole(pane);
                                     return whole(pane) ||
                                            static_cast<CStatusPane*>(pane)->IsElided();
                                 }),
                     qPrintable(hidden.join(", ")));
        for (QLabel* pane : shown)
            for (QLabel* other : shown)
                QVERIFY(other == pane || !other->geometry().intersects(pane->geometry()));
    }

    void durationFieldStoresTheFrameTime() {
        CFrameFixture f(4);
        f.m_frame.OnCommand(ID_FRAME_NEXT);
        f.m_frame.OnCommand(ID_FRAME_NEXT);
        QCOMPARE(f.m_view.m_nFrame, 2);
        QCOMPARE(f.m_frame.GetStatusPaneText(4), QString("Frame: 3/4"));

        QSpinBox* duration = f.m_frame.GetField(IDC_DURATION);
        duration->selectAll();
        QTest::keyClicks(duration, "25");
        QCOMPARE(f.m_doc.GetFrameTime(2), 25);
        QVERIFY(f.m_doc.IsModified());
        f.m_frame.UpdateCommandUI();
        QCOMPARE(f.m_frame.GetStatusPaneText(3), QString("Frame Time Exposure: 250 ms"));

        // An empty field is no number: the frame keeps its time.
        duration->selectAll();
        QTest::keyClick(duration, Qt::Key_Backspace);
        QCOMPARE(f.m_doc.GetFrameTime(2), 25);

        // Showing the frames again writes their own times back, which changes nothing.
        f.m_doc.SetModifiedFlag(false);
        f.m_frame.OnCommand(ID_FRAME_PREVIOUS);
        QCOMPARE(duration->value(), 0);
        f.m_frame.OnCommand(ID_FRAME_NEXT);
        QCOMPARE(duration->value(), 25);
        QCOMPARE(f.m_doc.GetFrameTime(1), 0);
        QCOMPARE(f.m_doc.GetFrameTime(2), 25);
        QVERIFY(!f.m_doc.IsModified());

        // A file may hold times the field cannot show; viewing such a frame keeps its time.
        f.m_doc.SetFrameTime(3, 40000);
        f.m_doc.SetModifiedFlag(false);
        f.m_frame.OnCommand(ID_FRAME_NEXT);
        QCOMPARE(f.m_doc.GetFrameTime(3), 40000);
        QVERIFY(!f.m_doc.IsModified());
    }

    void fieldsReachTheView() {
        CFrameFixture f;
        f.m_frame.GetField(IDC_PEN_WIDTH)->setValue(7);
        f.m_frame.GetField(IDC_ERASER)->setValue(33);
        f.m_frame.GetField(IDC_ZOOM)->setValue(5);
        QCOMPARE(f.m_view.m_nPenWidth, 7);
        QCOMPARE(f.m_view.m_nEraserSize, 33);
        QCOMPARE(f.m_view.m_nZoom, 5);
        // The view's own zoom changes show in the field.
        f.m_view.OnMouseWheel(120);
        QCOMPARE(f.m_frame.GetField(IDC_ZOOM)->value(), 6);
    }

    void overlayFieldsSetDepthsWithoutModifying_data() {
        QTest::addColumn<int>("field");
        QTest::newRow("previous") << IDC_PREV_OVERLAYS;
        QTest::newRow("next") << IDC_NEXT_OVERLAYS;
    }
    void overlayFieldsSetDepthsWithoutModifying() {
        QFETCH(int, field);
        CFrameFixture f(5);
        QSpinBox* spin = f.m_frame.GetField(field);
        QCOMPARE(spin->value(), 1);
        spin->selectAll();
        QTest::keyClicks(spin, "3");
        const bool bPrev = field == IDC_PREV_OVERLAYS;
        QCOMPARE(f.m_doc.GetPrevOverlays(), bPrev ? 3 : 1);
        QCOMPARE(f.m_doc.GetNextOverlays(), bPrev ? 1 : 3);
        QVERIFY(!f.m_doc.IsModified());
    }

    void segmentFields() {
        CFrameFixture f(3);
        f.m_frame.SetSegmentSpins(2, 3);
        QCOMPARE(f.m_frame.GetSegmentStart(), 2);
        QCOMPARE(f.m_frame.GetSegmentEnd(), 3);
        // Fewer frames: the segment cannot reach past the last one.
        f.m_frame.OnCommand(ID_FRAME_DELETE);
        QCOMPARE(f.m_frame.GetField(IDC_SEGMENT_END)->maximum(), 2);
        QCOMPARE(f.m_frame.GetSegmentEnd(), 2);
    }

    void barTogglesHideAndShowTheirBars_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Toolbar") << ID_VIEW_TOOLBAR << "Toolbar";
        QTest::newRow("Toolbox") << ID_VIEW_TOOLBOX << "Toolbox";
        QTest::newRow("Navigator") << ID_VIEW_NAVIGATOR << "Navigator";
        QTest::newRow("Fill style") << ID_VIEW_FILL_STYLE << "Fill style";
        QTest::newRow("Play options") << ID_VIEW_PLAY_OPTIONS << "Play options";
        QTest::newRow("Select") << ID_VIEW_SELECTION_OPTIONS << "Select";
        QTest::newRow("Status bar") << ID_VIEW_STATUS_BAR << "";
    }
    void barTogglesHideAndShowTheirBars() {
        QFETCH(int, id);
        QFETCH(QString, caption);
        CFrameFixture f;
        QVERIFY(f.Show());
        QWidget* bar = caption.isEmpty() ? static_cast<QWidget*>(f.m_frame.statusBar())
                                         : f.m_frame.GetToolBar(caption);
        QVERIFY(bar);
        QAction* toggle = f.m_frame.GetAction(id);
        QVERIFY(toggle->isChecked());

        toggle->trigger();
        QVERIFY(bar->isHidden());
        QVERIFY(!toggle->isChecked());
        toggle->trigger();
        QVERIFY(bar->isVisible());
        QVERIFY(toggle->isChecked());
    }

    void tonePageKeys() {
        CFrameFixture f;
        QVERIFY(f.Show());
        const int pages = g_tonePattern.GetPageCount();
        const int page = g_tonePattern.GetPage();
        // Tone 4 differs between the first two pages.
        QAction* tone = f.m_frame.GetAction(ID_TONE_FIRST + 4);
        const QImage before = IconImage(tone);

        const auto pageTip = [pages](int shown) {
            return QString("Tone 75%\nPage %1 of %2 (Tab, Shift+Tab)").arg(shown).arg(pages);
        };
        QCOMPARE(tone->toolTip(), pageTip(page + 1));

        QTest::keyClick(f.m_pCanvas, Qt::Key_Tab);
        QCOMPARE(g_tonePattern.GetPage(), (page + 1) % pages);
        QVERIFY(IconImage(tone) != before);
        QCOMPARE(tone->toolTip(), pageTip((page + 1) % pages + 1));
        QCOMPARE(f.m_view.m_nTone, 0);

        // Shift+Tab arrives as Backtab.
        QTest::keyClick(f.m_pCanvas, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(g_tonePattern.GetPage(), page);
        QCOMPARE(IconImage(tone), before);
    }

    void keysReachTheView_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("checked");
        QTest::newRow("F4 line") << int(Qt::Key_F4) << 0 << 32790 << true;
        QTest::newRow("F6 parallel") << int(Qt::Key_F6) << 0 << 32796 << true;
        QTest::newRow("F10 filled ellipse") << int(Qt::Key_F10) << 0 << 32795 << true;
        QTest::newRow("F1 selection") << int(Qt::Key_F1) << 0 << ID_TOOL_SELECTION << true;
        QTest::newRow("O transparency") << int(Qt::Key_O) << 0 << ID_SEL_TRANSPARENT << false;
        QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << ID_PREV_OVERLAY << false;
        QTest::newRow("plus") << int(Qt::Key_Plus) << 0 << ID_NEXT_OVERLAY << false;
        QTest::newRow("shifted plus")
            << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << ID_NEXT_OVERLAY << false;
        QTest::newRow("keypad plus")
            << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << ID_NEXT_OVERLAY << false;
    }
    void keysReachTheView() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, command);
        QFETCH(bool, checked);
        CFrameFixture f;
        QVERIFY(f.Show());
        QCOMPARE(f.m_frame.GetAction(command)->isChecked(), !checked);
        QTest::keyClick(f.m_pCanvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.m_view.IsCommandChecked(command), checked);
        QCOMPARE(f.m_frame.GetAction(command)->isChecked(), checked);
    }

    void framesKeysAndTheirStates() {
        CFrameFixture f(2);
        QVERIFY(f.Show());
        QVERIFY(!f.m_frame.GetAction(ID_EDIT_UNDO)->isEnabled());
        QVERIFY(!f.m_frame.GetAction(ID_EDIT_REDO)->isEnabled());
        QVERIFY(!f.m_frame.GetAction(ID_FRAME_PREVIOUS)->isEnabled());
        QTest::keyClick(f.m_pCanvas, Qt::Key_Right);
        QCOMPARE(f.m_view.m_nFrame, 1);
        QVERIFY(f.m_frame.GetAction(ID_FRAME_PREVIOUS)->isEnabled());
        QTest::keyClick(f.m_pCanvas, Qt::Key_Insert);
        QCOMPARE(f.m_doc.GetFrameCount(), 3);
        QCOMPARE(f.m_frame.GetStatusPaneText(4), QString("Frame: 2/3"));
    }

    void onlyWorkingCommandsAreOffered() {
        CFrameFixture f;
        // No separator at an end or next to another one.
        for (const char* caption :
             {"Toolbar", "Toolbox", "Play options", "Select", "Navigator", "Fill style"}) {
            const QList<QAction*> items = f.m_frame.GetToolBar(caption)->actions();
            QVERIFY(!items.isEmpty());
            QVERIFY2(!items.first()->isSeparator() && !items.last()->isSeparator(),
                     qPrintable(caption));
            for (qsizetype i = 1; i < items.size(); ++i)
                QVERIFY2(!(items[i]->isSeparator() && items[i - 1]->isSeparator()),
                         qPrintable(caption));
        }
    }

    // Each key reaches its command, and the Shift and Ctrl forms of Insert and Delete
    // leave the frame list alone.
    void clipboardTextAndInsertionKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("call");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "SetClipboardDib";
        QTest::newRow("Ctrl+Insert")
            << int(Qt::Key_Insert) << int(Qt::ControlModifier) << "SetClipboardDib";
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << "SetClipboardDib";
        QTest::newRow("Shift+Delete")
            << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "SetClipboardDib";
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << "GetClipboardDib";
        QTest::newRow("Shift+Insert")
            << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "GetClipboardDib";
        QTest::newRow("T") << int(Qt::Key_T) << int(Qt::NoModifier) << "RunFontDlgEt";
        QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier) << "GetOpenFileName";
    }
    void clipboardTextAndInsertionKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, call);
        CFrameFixture f(2);
        QVERIFY(f.Show());
        QTest::keyClick(f.m_pCanvas, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.m_host.m_calls, std::vector<std::string>{call.toStdString()});
        QCOMPARE(f.m_doc.GetFrameCount(), 2);
    }

    void clipboardMenuAndButtons() {
        CFrameFixture f;
        QMenu* edit = f.m_frame.menuBar()->actions().at(1)->menu();
        QStringList entries;
        for (const QAction* action : edit->actions())
            if (!action->isSeparator())
                entries << action->text();
        QCOMPARE(entries,
                 (QStringList{"Undo\tCtrl+Z", "Redo\t Ctrl+Y", "History across frames",
                              "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V",
                              "Insert bitmap (24bit)\tCtrl+I", "Pressure changes the pen width"}));
        const QList<QAction*> bar = f.m_frame.GetToolBar("Toolbar")->actions();
        const qsizetype cut = bar.indexOf(f.m_frame.GetAction(ID_EDIT_CUT));
        QVERIFY(cut > 0);
        QCOMPARE(bar.at(cut + 1), f.m_frame.GetAction(ID_EDIT_COPY));
        QCOMPARE(bar.at(cut + 2), f.m_frame.GetAction(ID_EDIT_PASTE));
        QVERIFY(
            f.m_frame.GetToolBar("Toolbox")->actions().contains(f.m_frame.GetAction(ID_TEXT_TOOL)));
        QCOMPARE(f.m_frame.GetAction(ID_TEXT_TOOL)->toolTip(), QString("Text (T)"));
        QCOMPARE(f.m_frame.GetAction(ID_EDIT_PASTE)->statusTip(),
                 QString("Paste the selection and move it in the clipboard"));
        for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_TEXT_TOOL})
            QVERIFY(!IconImage(f.m_frame.GetAction(id)).isNull());
    }

    // The bar's buttons in order, docked right of the tones; the modes are off while a
    // selection floats and the current one is checked.
    void selectBarFollowsTheSelection() {
        CFrameFixture f;
        QVERIFY(f.Show());
        QToolBar* bar = f.m_frame.GetToolBar("Select");
        QVERIFY(bar);
        const std::vector<int> ids{32826, 32827, 32828, 32829, 0, 61213, 61214, 0, 61215, 32890};
        const QList<QAction*> items = bar->actions();
        QCOMPARE(items.size(), qsizetype(ids.size()));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (ids[i] == 0)
                QVERIFY(items[qsizetype(i)]->isSeparator());
            else
                QCOMPARE(items[qsizetype(i)], f.m_frame.GetAction(ids[i]));
        }
        QCOMPARE(f.m_frame.toolBarArea(bar), Qt::TopToolBarArea);
        const QToolBar* tones = f.m_frame.GetToolBar("Fill style");
        QCOMPARE(bar->geometry().top(), tones->geometry().top());
        QVERIFY(bar->geometry().left() >= tones->geometry().right());
        for (int id : {32826, 32827, 32828, 32829, 61213, 61214, 61215, 32890})
            QVERIFY2(!f.m_frame.GetAction(id)->icon().isNull(), qPrintable(QString::number(id)));
        QCOMPARE(f.m_frame.GetAction(32826)->toolTip(), QString("Select and non uniform scale"));
        QCOMPARE(f.m_frame.GetAction(32826)->statusTip(),
                 QString("Non proportional scale the current selection"));

        f.m_frame.GetAction(32828)->trigger();
        QVERIFY(f.m_frame.GetAction(32828)->isChecked());
        QVERIFY(!f.m_frame.GetAction(32826)->isChecked());
        f.m_frame.OnCommand(ID_TOOL_SELECTION);
        f.m_view.LiftSelection(10, 10, 20, 20);
        f.m_frame.UpdateCommandUI();
        for (int id = 32826; id <= 32829; ++id)
            QVERIFY(!f.m_frame.GetAction(id)->isEnabled());
        QVERIFY(f.m_frame.GetAction(61213)->isEnabled());
        QTest::keyClick(f.m_pCanvas, Qt::Key_F2); // another tool pastes the selection
        QVERIFY(f.m_frame.GetAction(32826)->isEnabled());
        QVERIFY(f.m_frame.GetAction(32828)->isChecked());
    }

    // The effects' keys, each seen by what it does.
    void effectKeysReachTheView() {
        CFrameFixture f(3);
        QVERIFY(f.Show());
        CDC& frame = *f.m_doc.GetFrameDC(0);
        frame.SetPixel(0, 0, CR_BLACK);
        QTest::keyClick(f.m_pCanvas, Qt::Key_F11);
        QCOMPARE(frame.GetPixel(159, 0), CR_BLACK);
        QTest::keyClick(f.m_pCanvas, Qt::Key_F12);
        QCOMPARE(frame.GetPixel(159, 119), CR_BLACK);
        QTest::keyClick(f.m_pCanvas, Qt::Key_N);
        QCOMPARE(frame.GetPixel(159, 119), CR_WHITE);
        QCOMPARE(frame.GetPixel(0, 0), CR_BLACK);
        QTest::keyClick(f.m_pCanvas, Qt::Key_Home);
        QCOMPARE(f.m_view.m_crPrimary, CR_WHITE);
        f.m_doc.GetFrameDC(1)->SetPixel(3, 3, CR_WHITE);
        QTest::keyClick(f.m_pCanvas, Qt::Key_Right);
        QTest::keyClick(f.m_pCanvas, Qt::Key_Down); // frame 0 black, frame 2 white: ink taken
        QCOMPARE(f.m_doc.GetFrameDC(1)->GetPixel(3, 3), CR_BLACK);
    }

    void commandsTheViewDeclinesGoToTheApplication() {
        CFrameFixture f;
        f.m_frame.GetAction(ID_FILE_NEW)->trigger();
        f.m_frame.GetAction(ID_FRAME_CLEAR)->trigger();
        QCOMPARE(f.m_app.m_commands, std::vector<int>{ID_FILE_NEW});

        // The recent files: a disabled placeholder until there are some.
        QMenu* file = f.m_frame.menuBar()->actions().at(0)->menu();
        QVERIFY(file);
        auto findText = [file](const QString& text) -> QAction* {
            for (QAction* action : file->actions())
                if (action->text() == text)
                    return action;
            return nullptr;
        };
        QVERIFY(findText("Recent file") && !findText("Recent file")->isEnabled());
        f.m_frame.SetRecentFiles({"/tmp/a.tvm", "/tmp/b.tvm"});
        QVERIFY(!findText("Recent file"));
        QVERIFY(findText("&2 /tmp/b.tvm"));
        f.m_frame.GetAction(ID_FILE_MRU_FIRST + 1)->trigger();
        QCOMPARE(f.m_app.m_commands.back(), ID_FILE_MRU_FIRST + 1);
    }

    // File, Export: the GIF, then the two picture sequences, the PNG one beside the BMP one.
    void exportMenuOffersThePngSequence() {
        CFrameFixture f;
        QMenu* file = f.m_frame.menuBar()->actions().at(0)->menu();
        QMenu* exportMenu = nullptr;
        for (QAction* action : file->actions())
            if (action->text() == "Export")
                exportMenu = action->menu();
        QVERIFY(exportMenu);
        QStringList texts;
        for (QAction* action : exportMenu->actions())
            texts << action->text();
        // The documented three first, then what was added after them.
        QCOMPARE(texts, (QStringList{"*.gif", "*.bmp", "*.png", "*.gif, optimised",
                                     "MP4 video (*.mp4)...", "WebM video (*.webm)...",
                                     "Animated WebP (*.webp)...", "", "Ink and paper colours..."}));
        QCOMPARE(exportMenu->actions().at(2), f.m_frame.GetAction(ID_FILE_EXPORT_PNG));
        QCOMPARE(f.m_frame.GetAction(ID_FILE_EXPORT_PNG)->statusTip(),
                 QString("Saves the animation as a sequence of PNG files"));
    }

    void closingAsksToSave() {
        CFrameFixture f;
        QVERIFY(f.Show());
        f.m_app.m_bAllowClose = false;
        QVERIFY(!f.m_frame.close());
        QVERIFY(f.m_frame.isVisible());
        f.m_app.m_bAllowClose = true;
        QVERIFY(f.m_frame.close());
        QCOMPARE(f.m_app.m_nSavePrompts, 2);
    }

    void droppedFileGoesToTheApplication() {
        CFrameFixture f;
        QMimeData mime;
        // The second URL names a file whose name is not UTF-8: its bytes arrive as they are.
        mime.setUrls({QUrl("https://example.org/x.tvm"),
                      QUrl::fromEncoded("file:///tmp/a%20%FF.tvm"),
                      QUrl::fromLocalFile("/tmp/c.gif")});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&f.m_frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.m_frame, &drop);
        QCOMPARE(f.m_app.m_dropped, std::vector<QByteArray>{QByteArray("/tmp/a \xff.tvm")});
    }

    void helpWithoutTheGuideSaysSo() {
        CFrameFixture f;
        const QString shown = HelpMessage(f, false);
        QVERIFY2(shown.endsWith("tavimoro.html was not found."), qPrintable(shown));
    }

    // With the guide beside the program but nothing to open it with, the user learns where
    // the file is.
    void helpWithoutAnOpenerNamesTheGuide() {
        CFrameFixture f;
        const QString guide =
            QDir(QCoreApplication::applicationDirPath()).filePath("tavimoro.html");
        QVERIFY(WriteGuide(guide));
        const QString shown = HelpMessage(f, true);
        QFile::remove(guide);
        QVERIFY2(shown.startsWith("No program could open the user guide.") && shown.contains(guide),
                 qPrintable(shown));
    }

    // An installation under another prefix than the build was configured with (README's
    // ~/.local) finds its guide from the program's folder: bin/ beside share/doc/tavimoro/.
    void helpFindsTheGuideOfTheInstallationItRunsFrom() {
        CFrameFixture f;
        QDir programDir(QCoreApplication::applicationDirPath());
        QVERIFY(programDir.mkpath("../share/doc/tavimoro"));
        const QString guide =
            QDir::cleanPath(programDir.filePath("../share/doc/tavimoro/tavimoro.html"));
        QVERIFY(WriteGuide(guide));
        const QString shown = HelpMessage(f, true);
        QFile::remove(guide);
        programDir.rmpath("../share/doc/tavimoro");
        QVERIFY2(shown.contains(guide), qPrintable(shown));
    }

    // The memory panel's buttons and list: store without marking the document changed,
    // stamp a stored frame onto another as an undoable change, delete by the selection rules;
    // the selection survives a refresh and a new document.
    void memoryPanelStoresRestoresAndDeletes() {
        CFrameFixture f(2);
        QVERIFY(f.Show());
        CMemoryViewer* panel = f.m_frame.GetMemoryViewer();
        QListWidget* list = panel->GetList();
        QCOMPARE(panel->windowTitle(), QString("Memory Viewer"));
        QCOMPARE(f.m_frame.dockWidgetArea(panel), Qt::BottomDockWidgetArea);
        QCOMPARE(panel->GetThumbSize(), QSize(120, 90));
        QCOMPARE(list->count(), 0);
        auto button = [&](int id) { return panel->findChild<QToolButton*>(QString::number(id)); };
        auto clickItem = [&](int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
        };

        f.m_doc.GetFrameDC(0)->SetPixel(3, 4, CR_BLACK);
        QTest::mouseClick(button(1038), Qt::LeftButton);
        QTest::mouseClick(button(1038), Qt::LeftButton);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("1"));
        QCOMPARE(list->item(1)->text(), QString("2"));
        QVERIFY(!f.m_doc.IsModified());
        const QImage thumb = list->item(0)->icon().pixmap(120, 90).toImage();
        QCOMPARE(thumb.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(thumb.pixelColor(60, 45), QColor(Qt::white));

        clickItem(1);
        QCOMPARE(panel->GetSelected(), 1);
        f.m_frame.OnCommand(ID_FRAME_NEXT);
        QTest::mouseClick(button(1039), Qt::LeftButton);
        QCOMPARE(f.m_doc.GetFrameDC(1)->GetPixel(3, 4), CR_BLACK);
        QVERIFY(f.m_doc.IsModified());
        f.m_view.OnEditUndo();
        QCOMPARE(f.m_doc.GetFrameDC(1)->GetPixel(3, 4), CR_WHITE);

        // Clicking beside the items selects none: restore then does nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->width() - 5, 5));
        QCOMPARE(panel->GetSelected(), -1);

        clickItem(0);
        f.m_view.OnInitialUpdate(); // a new document keeps the selection
        QCOMPARE(panel->GetSelected(), 0);
        QTest::mouseClick(button(1041), Qt::LeftButton);
        QCOMPARE(list->count(), 1);
        QCOMPARE(panel->GetSelected(), -1);
        QTest::mouseClick(button(1041), Qt::LeftButton);
        QCOMPARE(list->count(), 1);
        QCOMPARE(f.m_doc.GetMemoryList().size(), std::size_t{1});

        // The View toggle hides and shows it.
        f.m_frame.OnCommand(ID_VIEW_MEMORY);
        QVERIFY(!panel->isVisible());
        f.m_frame.OnCommand(ID_VIEW_MEMORY);
        QVERIFY(panel->isVisible());
    }

    // On a dark palette the painted faces are drawn in its light text colour; the onion
    // toggles wear the tints their frames get on the canvas (earlier blue, later red).
    void paintedIconsFollowThePaletteAndTheTints() {
        const QPalette saved = QApplication::palette();
        QPalette dark = saved;
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Window, QColor(40, 40, 40));
        QApplication::setPalette(dark);
        CMainFrame frame;
        const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
        auto hasPixel = [](const QImage& image, auto test) {
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y).alpha() == 255 && test(image.pixelColor(x, y)))
                        return true;
            return false;
        };
        const auto light = [](const QColor& c) { return c.lightness() > 200; };
        const auto dim = [](const QColor& c) { return c.lightness() < 80; };
        const QImage rectangle = frame.GetAction(32792)->icon().pixmap(24, 24).toImage();
        QVERIFY(hasPixel(rectangle, light));
        QVERIFY(!hasPixel(rectangle, dim));
        const auto bluish = [](const QColor& c) { return c.blue() > c.red() + 50; };
        const auto reddish = [](const QColor& c) { return c.red() > c.blue() + 50; };
        const QImage previous = frame.GetAction(ID_PREV_OVERLAY)->icon().pixmap(24, 24).toImage();
        const QImage next = frame.GetAction(ID_NEXT_OVERLAY)->icon().pixmap(24, 24).toImage();
        QVERIFY(hasPixel(previous, bluish) && !hasPixel(previous, reddish));
        QVERIFY(hasPixel(next, reddish) && !hasPixel(next, bluish));
        // Back in the light palette, the same icon is drawn dark.
        QApplication::setPalette(saved);
        const QImage again = frame.GetAction(32792)->icon().pixmap(24, 24).toImage();
        QVERIFY(hasPixel(again, dim));
        QVERIFY(!hasPixel(again, light));
    }

    // A prompt longer than the room left of the panes is cut with an ellipsis in the message
    // pane, every pane stays, and the pane's tooltip gives the whole prompt.
    void longPromptsAreCutWithTheWholeTextInATooltip() {
        CFrameFixture f;
        QVERIFY(f.Show());
        f.m_frame.resize(800, 480);
        QTRY_COMPARE(f.m_frame.statusBar()->width(), 800);
        const QString prompt = PromptStatusTip(FindCommand(ID_FILE_EXPORT_COLOURS)->strPrompt) +
                               " " + PromptStatusTip(FindCommand(ID_FILE_SAVE_AS)->strPrompt);
        QStatusTipEvent hover(prompt);
        QCoreApplication::sendEvent(&f.m_frame, &hover);
        CStatusPane* message = nullptr;
        for (auto* pane : f.m_frame.statusBar()->findChildren<CStatusPane*>())
            if (pane->text() == prompt)
                message = pane;
        QVERIFY(message);
        QTRY_VERIFY(message->IsElided());
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), message->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(message, &help);
        QTRY_COMPARE(QToolTip::text(), prompt);
    }

    // A screen reader finds a name and a description on every toolbar button, field and
    // panel.
    void everyButtonFieldAndPanelHasAnAccessibleNameAndDescription() {
        CFrameFixture f;
        QVERIFY(f.Show());
        QList<QWidget*> widgets;
        for (QToolBar* bar : f.m_frame.findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (QWidget* button = bar->widgetForAction(action);
                    button && !action->isSeparator())
                    widgets << button;
        for (QAbstractSpinBox* field : f.m_frame.findChildren<QAbstractSpinBox*>())
            widgets << field;
        for (QDockWidget* dock : f.m_frame.findChildren<QDockWidget*>())
            widgets << dock->widget();
        QVERIFY(widgets.size() > 40);
        for (QWidget* widget : widgets) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(accessible);
            const QString what = widget->metaObject()->className() + QString(" ") +
                                 widget->objectName() + " " + widget->toolTip();
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(what));
            QVERIFY2(!accessible->text(QAccessible::Description).isEmpty(), qPrintable(what));
        }
        // Buttons say what their prompt says.
        QToolBar* main = f.m_frame.GetToolBar("Toolbar");
        QWidget* save = main->widgetForAction(f.m_frame.GetAction(ID_FILE_SAVE));
        QCOMPARE(QAccessible::queryAccessibleInterface(save)->text(QAccessible::Description),
                 QString("Save the animation"));
    }

    void cursorTextAndHoverPrompts() {
        CFrameFixture f;
        f.m_frame.ShowCursorText("12,34");
        QCOMPARE(f.m_frame.GetStatusPaneText(0), QString("12,34"));
        f.m_frame.GetAction(ID_FILE_SAVE)->showStatusText(&f.m_frame);
        QCOMPARE(f.m_frame.GetStatusPaneText(0), QString("Save the animation"));
        QCOMPARE(f.m_frame.GetAction(ID_FILE_SAVE)->toolTip(), QString("Save"));
        // The pointer leaves the command.
        QStatusTipEvent left{QString()};
        QCoreApplication::sendEvent(&f.m_frame, &left);
        QCOMPARE(f.m_frame.GetStatusPaneText(0), QString("Ready"));
    }

    // The frame-range commands follow the documented Frame menu after a separator, the
    // options sit where a user looks for them, and each says what it does.
    void frameRangeCommandsInTheMenus() {
        CFrameFixture f;
        const auto menuTexts = [&](int index) {
            QStringList texts;
            for (const QAction* action :
                 f.m_frame.menuBar()->actions().at(index)->menu()->actions())
                texts << (action->isSeparator() ? QString("-") : action->text());
            return texts;
        };
        QCOMPARE(menuTexts(2),
                 (QStringList{"Previous Frame \tLeft", "Next Frame\tRight", "Insert frame\tInser",
                              "Delete frame\tDel", "Clear frame\tEnd", "-", "Duplicate\tCtrl+D",
                              "Cut frames\tCtrl+Shift+X", "Copy frames\tCtrl+Shift+C",
                              "Paste frames\tCtrl+Shift+V", "Reverse", "Set time exposure..."}));
        QVERIFY(menuTexts(3).contains("Cells follow time exposure"));

        const struct {
            int nId;
            QKeySequence key;
        } keys[] = {{ID_FRAME_DUPLICATE, QKeySequence("Ctrl+D")},
                    {ID_FRAME_CUT, QKeySequence("Ctrl+Shift+X")},
                    {ID_FRAME_COPY, QKeySequence("Ctrl+Shift+C")},
                    {ID_FRAME_PASTE, QKeySequence("Ctrl+Shift+V")}};
        for (const auto& [id, key] : keys)
            QCOMPARE(f.m_frame.GetAction(id)->shortcut(), key);
        for (int id : {ID_FRAME_DUPLICATE, ID_FRAME_CUT, ID_FRAME_COPY, ID_FRAME_PASTE,
                       ID_FRAME_REVERSE, ID_FRAME_SET_TIME, ID_EDIT_HISTORY_ACROSS_FRAMES,
                       ID_PEN_PRESSURE_WIDTH, ID_VIEW_CELLS_BY_TIME}) {
            const QAction* action = f.m_frame.GetAction(id);
            QVERIFY2(!action->statusTip().isEmpty() && !action->toolTip().isEmpty(),
                     qPrintable(action->text()));
        }
        for (int id : {ID_EDIT_HISTORY_ACROSS_FRAMES, ID_PEN_PRESSURE_WIDTH, ID_VIEW_CELLS_BY_TIME})
            QVERIFY(f.m_frame.GetAction(id)->isCheckable());
        // Off until the user turns them on: the documented behaviour.
        f.m_frame.UpdateCommandUI();
        for (int id : {ID_EDIT_HISTORY_ACROSS_FRAMES, ID_PEN_PRESSURE_WIDTH, ID_VIEW_CELLS_BY_TIME})
            QVERIFY(!f.m_frame.GetAction(id)->isChecked());
    }

    // The frame keys reach the view from the canvas, on the active frame alone when nothing
    // else is selected.
    void frameRangeKeys_data() {
        QTest::addColumn<QList<QKeySequence>>("keys");
        QTest::addColumn<int>("frames");
        QTest::newRow("duplicate") << QList<QKeySequence>{QKeySequence("Ctrl+D")} << 3;
        QTest::newRow("cut") << QList<QKeySequence>{QKeySequence("Ctrl+Shift+X")} << 1;
        QTest::newRow("copy") << QList<QKeySequence>{QKeySequence("Ctrl+Shift+C")} << 2;
        QTest::newRow("copy, paste")
            << QList<QKeySequence>{QKeySequence("Ctrl+Shift+C"), QKeySequence("Ctrl+Shift+V")} << 3;
    }
    void frameRangeKeys() {
        QFETCH(QList<QKeySequence>, keys);
        QFETCH(int, frames);
        CFrameFixture f(2);
        QVERIFY(f.Show());
        for (const QKeySequence& key : keys)
            QTest::keySequence(f.m_pCanvas, key);
        QCOMPARE(f.m_doc.GetFrameCount(), frames);
        QCOMPARE(f.m_doc.IsModified(), frames != 2);
    }

    // The strip's right button offers the frame commands, which act on the frame clicked.
    void theStripsMenuOffersTheFrameCommands() {
        CFrameFixture f(3);
        QVERIFY(f.Show());
        CFrameStripList& strip = *f.m_frame.GetFrameStrip()->GetList();
        strip.Sync();
        QStringList shown;
        QTimer::singleShot(0, &strip, [&shown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* duplicate = nullptr;
            for (QAction* action : menu->actions()) {
                shown << (action->isSeparator() ? QString("-") : action->text());
                if (action->text().startsWith("Duplicate"))
                    duplicate = action;
            }
            menu->close();
            if (duplicate)
                duplicate->trigger();
        });
        const QPoint at = strip.GetCellRect(1).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, strip.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(strip.viewport(), &event);
        QCOMPARE(shown,
                 (QStringList{"Duplicate\tCtrl+D", "Delete frame\tDel", "-",
                              "Cut frames\tCtrl+Shift+X", "Copy frames\tCtrl+Shift+C",
                              "Paste frames\tCtrl+Shift+V", "Reverse", "Set time exposure..."}));
        QCOMPARE(f.m_doc.GetFrameCount(), 4);
        QCOMPARE(f.m_view.m_nFrame, 2);
    }

    // A key bound to two commands would run neither: Qt calls it ambiguous.
    void noKeyIsBoundTwice() {
        CFrameFixture f;
        std::map<QKeySequence, QString> owners;
        for (const QAction* action : f.m_frame.actions())
            for (const QKeySequence& key : action->shortcuts()) {
                const auto [it, bNew] = owners.emplace(key, action->text());
                QVERIFY2(bNew,
                         qPrintable(key.toString() + ": " + it->second + " and " + action->text()));
            }
        QVERIFY(owners.count(QKeySequence("Ctrl+D")));
    }

    // The options report their switch, so that the application can remember it.
    void switchingAnOptionIsReported() {
        CFrameFixture f;
        std::vector<int> switched;
        QObject::connect(&f.m_frame, &CMainFrame::OptionSwitched,
                         [&](int id) { switched.push_back(id); });
        f.m_frame.OnCommand(ID_VIEW_CELLS_BY_TIME);
        QVERIFY(f.m_frame.IsCellsFollowTime());
        QVERIFY(f.m_frame.GetAction(ID_VIEW_CELLS_BY_TIME)->isChecked());
        QVERIFY(f.m_frame.GetFrameStrip()->GetList()->IsCellsFollowTime());
        f.m_frame.OnCommand(ID_VIEW_CELLS_BY_TIME);
        QVERIFY(!f.m_frame.GetFrameStrip()->GetList()->IsCellsFollowTime());
        f.m_frame.OnCommand(ID_EDIT_HISTORY_ACROSS_FRAMES);
        QVERIFY(f.m_view.IsHistoryAcrossFrames());
        f.m_frame.OnCommand(ID_PEN_PRESSURE_WIDTH);
        QVERIFY(f.m_view.m_bPressureWidth);
        f.m_frame.OnCommand(ID_FRAME_NEXT);
        QCOMPARE(switched,
                 (std::vector<int>{ID_VIEW_CELLS_BY_TIME, ID_VIEW_CELLS_BY_TIME,
                                   ID_EDIT_HISTORY_ACROSS_FRAMES, ID_PEN_PRESSURE_WIDTH}));
        f.m_frame.UpdateCommandUI();
        QVERIFY(f.m_frame.GetAction(ID_EDIT_HISTORY_ACROSS_FRAMES)->isChecked());
        QVERIFY(f.m_frame.GetAction(ID_PEN_PRESSURE_WIDTH)->isChecked());
    }

    // Where every frame shows for the same time, its rate beside the frame number; nothing
    // where the times differ.
    void statusBarGivesTheRateOfUniformTimes_data() {
        QTest::addColumn<int>("defaultTime");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QString>("rate");
        QTest::newRow("default") << 10 << QList<int>{0, 0, 0} << "10 fps";
        QTest::newRow("own equal to default") << 10 << QList<int>{10, 0, 10} << "10 fps";
        QTest::newRow("eighths") << 10 << QList<int>{8, 8, 8} << "12.5 fps";
        QTest::newRow("thirds") << 3 << QList<int>{0, 3, 0} << "33.3 fps";
        QTest::newRow("whole second") << 100 << QList<int>{0, 100} << "1 fps";
        QTest::newRow("slow") << 4000 << QList<int>{0, 0} << "0.025 fps";
        QTest::newRow("mixed") << 10 << QList<int>{0, 5, 0} << "";
    }
    void statusBarGivesTheRateOfUniformTimes() {
        QFETCH(int, defaultTime);
        QFETCH(QList<int>, times);
        QFETCH(QString, rate);
        CFrameFixture f(static_cast<int>(times.size()));
        f.m_doc.SetDefaultTime(defaultTime);
        for (int i = 0; i < times.size(); ++i)
            f.m_doc.SetFrameTime(i, times[i]);
        f.m_frame.resize(1400, 600);
        QVERIFY(f.Show());
        f.m_frame.UpdateCommandUI();
        QCOMPARE(f.m_frame.GetStatusPaneText(5), rate);
        const auto rateShown = [&] {
            for (const QLabel* label : f.m_frame.statusBar()->findChildren<QLabel*>())
                if (label->isVisible() && label->text().endsWith("fps"))
                    return true;
            return false;
        };
        QCOMPARE(rateShown(), !rate.isEmpty());
        QLabel* pane = nullptr;
        for (QLabel* label : f.m_frame.statusBar()->findChildren<QLabel*>())
            if (label->text() == rate)
                pane = label;
        if (!rate.isEmpty()) {
            QVERIFY(pane && pane->isVisible());
            // One frame made different: the rate goes, and its pane with it.
            f.m_doc.SetFrameTime(0, defaultTime + 1);
            f.m_frame.UpdateCommandUI();
            QCOMPARE(f.m_frame.GetStatusPaneText(5), QString());
            QVERIFY(!pane->isVisible());
        }
    }
};

QTEST_MAIN(CMainFrameTest)
#include "MainFrameTest.moc"
