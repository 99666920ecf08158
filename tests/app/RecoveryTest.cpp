// Recovery copies in the running editor, offscreen: drawing with real mouse events leads to
// a copy within the interval, written off the interface thread, read back as the drawing; a
// save and a clean exit remove it; a copy left by a gone instance is offered in the real
// "Restore" / "Discard" box at start and restored as the work was, or discarded.
#include "CanvasWidget.h"
#include "RecoveryKeeper.h"
#include "RecoveryStore.h"
#include "ShellDialogs.h"
#include "TavimoroApp.h"
#include "ViewHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The recovery interval, passed to every editor through TAVIMORO_RECOVERY_INTERVAL_MS in
// initTestCase. Waits that expect nothing to happen span several ticks of it; for example, 3 × 150
// gives 450 ms.
constexpr int INTERVAL_MS = 150;

// Delivers a mouse event synchronously with sendEvent, so the view has handled it before this
// returns. `button` is the one that changes, and `buttons` are the ones held after the event.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Maps the one-pixel image rectangle at (x, y) to client coordinates and takes its centre, so a
// zoomed pixel is hit in its middle. For example, a client span of 20..24 gives 22.
QPoint ClientOf(CTavimoroView& view, int x, int y) {
    const CRect r = view.ImageToClient({x, y, x + 1, y + 1});
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A pen stroke along row y from x1 to x2, as the user draws it.
void DrawStroke(CTavimoroApp& app, int x1, int x2, int y) {
    CTavimoroView& view = app.GetView();
    QWidget* viewport = app.GetCanvas().viewport();
    // The stroke is a press at x1, one move per image pixel up to x2, then a release at x2. The
    // moves report NoButton but LeftButton held, as a drag does. A move for every pixel keeps the
    // stroke continuous whatever the zoom.
    SendMouse(viewport, QEvent::MouseButtonPress, ClientOf(view, x1, y), Qt::LeftButton,
              Qt::LeftButton);
    for (int x = x1 + 1; x <= x2; ++x)
        SendMouse(viewport, QEvent::MouseMove, ClientOf(view, x, y), Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, ClientOf(view, x2, y), Qt::LeftButton,
              Qt::NoButton);
}

// Works on the live document and on documents read back from a copy alike.
bool IsBlack(CTavimoroDoc& doc, int frame, int x, int y) {
    return doc.GetFrameDC(frame)->GetPixel(x, y) == CR_BLACK;
}

} // namespace

// Each slot starts its own editor in the shared temporary home. cleanup() runs after every slot,
// so each test begins with no app, no lock and no copies.
class CRecoveryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Saved files live here, apart from the state folder, so cleanup's remove_all never touches
    // them.
    QTemporaryDir m_files;
    std::unique_ptr<CTavimoroApp> m_pApp;
    // Texts of the message boxes captured by the hook in initTestCase, which answers IDNO to each.
    std::vector<QString> m_messages;
    std::vector<QString> m_proposedNames; // of the Save As dialogs

    // The XDG_STATE_HOME set in initTestCase plus the program's folder. The recovery store keeps
    // its lock, copy and path files here.
    fs::path StateFolder() const {
        return fs::path(m_home.path().toStdString()) / "state" / "tavimoro";
    }
    // Lists every name in the folder, not only copies, so lock and path files count too. A missing
    // folder yields an empty set through the error_code overload instead of an exception.
    std::set<std::string> ListState() const {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(StateFolder(), error))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The prompt must be installed before InitInstance because the offer of left copies happens
    // during start-up. An empty function leaves the real box in use. Showing the frame lets tests
    // wait for exposure and send it mouse events.
    CTavimoroApp& Start(std::function<ERecoveryAnswer(const CRecoveryCopy&)> prompt = {}) {
        m_pApp = std::make_unique<CTavimoroApp>();
        m_pApp->m_fnRecoveryPrompt = std::move(prompt);
        if (!m_pApp->InitInstance({}))
            qFatal("start-up failed");
        m_pApp->GetMainFrame().show();
        return *m_pApp;
    }
    // What a killed editor leaves: a copy of a two-frame animation with a mark at
    // (mark, 2), once called path, and a lock nobody holds.
    CRecoveryCopy LeaveCopy(int mark, const std::string& path) {
        CRecoveryStore store(StateFolder());
        if (!store.Open())
            qFatal("no state folder");
        CTavimoroDoc doc;
        doc.SetAnimSize(40, 30);
        doc.AppendFrame();
        doc.AppendFrame();
        doc.GetFrameDC(1)->SetPixel(mark, 2, CR_BLACK);
        doc.SetFrameTime(1, 25);
        doc.SetPathName(path);
        if (!store.WriteCopy(*doc.CopyContents()).IsOk())
            qFatal("no copy");
        // The copy described as the editor would be offered it: its id is the copy file's stem,
        // and the document path is the one given.
        return {store.GetCopyPath().stem().string(), store.GetCopyPath(), path, 0};
    }
    // Callers need a keeper to exist; it is null when the state folder is refused, as in
    // AFolderOpenToOthersIsRefusedAndTheEditorWorksOn.
    CRecoveryKeeper& Keeper() { return *m_pApp->GetRecoveryKeeper(); }

private slots:
    // Set once before any editor starts, so every instance in the run reads the same config and
    // state folders and the short interval.
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        qputenv("XDG_STATE_HOME", (m_home.path() + "/state").toUtf8());
        qputenv("TAVIMORO_RECOVERY_INTERVAL_MS", QByteArray::number(INTERVAL_MS));
        // The message hook records each text and answers IDNO. The save hook records the proposed
        // name and always answers saved.tvm in m_files, so any Save As ends there.
        ShellDialogs::SetHooks({[this](const QString& text, const QString&, unsigned) {
                                    m_messages.push_back(text);
                                    return IDNO;
                                },
                                [this](bool, const QString&, const QString&,
                                       const QString& name) -> std::optional<QString> {
                                    m_proposedNames.push_back(name);
                                    return m_files.filePath("saved.tvm");
                                }});
    }
    // Runs after each slot. The app is reset first so its clean exit removes its own files;
    // remove_all then clears what is left, such as copies from LeaveCopy.
    void cleanup() {
        m_pApp.reset();
        m_messages.clear();
        m_proposedNames.clear();
        fs::remove_all(StateFolder());
    }

    void DrawingIsCopiedOffTheInterfaceThreadAndASaveRemovesTheCopy() {
        CTavimoroApp& app = Start();
        // The viewport must be exposed before mouse events map to image pixels.
        QVERIFY(QTest::qWaitForWindowExposed(&app.GetMainFrame()));
        QVERIFY(app.GetRecoveryKeeper());
        const fs::path copy = Keeper().GetStore().GetCopyPath();
        // An untouched document gives no copy even after three ticks.
        QTest::qWait(3 * INTERVAL_MS);
        QVERIFY2(!fs::exists(copy), "nothing unsaved, nothing copied");

        DrawStroke(app, 10, 20, 5);
        QVERIFY(app.GetDocument().IsModified());
        // QTRY keeps the event loop running, so the timer fires and the background write
        // completes. Exactly one write results from one stroke.
        QTRY_VERIFY_WITH_TIMEOUT(Keeper().GetWrittenCount() == 1, 5000);
        CTavimoroDoc back;
        QVERIFY(back.OnOpenDocument(copy.string()).IsOk());
        // The stroke covered x 10..20; the row is black along it, and row 8 next to it stays
        // white.
        for (int x = 10; x < 20; ++x)
            QVERIFY2(IsBlack(back, 0, x, 5), qPrintable(QString::number(x)));
        QVERIFY(!IsBlack(back, 0, 10, 8));
        qInfo("recovery copy of 160 x 120 x 1: %.3f ms copying on the interface thread, %.3f ms "
              "writing on the background thread",
              Keeper().GetLastCopyMs(), Keeper().GetLastWriteMs());

        // Unchanged since: no more writes.
        QTest::qWait(4 * INTERVAL_MS);
        // Four more ticks with no change still leave one write: a copy is written only after a
        // change since the last one.
        QCOMPARE(Keeper().GetWrittenCount(), 1);
        DrawStroke(app, 10, 20, 9);
        QTRY_VERIFY_WITH_TIMEOUT(Keeper().GetWrittenCount() == 2, 5000);
        QVERIFY(back.OnOpenDocument(copy.string()).IsOk());
        QVERIFY(IsBlack(back, 0, 15, 9));

        // Saving clears the modified flag and the copy goes. Three further ticks show no new copy
        // is made for a saved document.
        QVERIFY(app.OnFileSave());
        QVERIFY(!app.GetDocument().IsModified());
        QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(copy), 5000);
        QTest::qWait(3 * INTERVAL_MS);
        QVERIFY(!fs::exists(copy));
    }

    // After the first, whole copy, a drawing is copied as its frame alone and written into the
    // copy in place; so is a new frame, whose blank picture the copy already holds.
    void ALaterCopyTakesOnlyTheChangedFrame() {
        CTavimoroApp& app = Start();
        QVERIFY(QTest::qWaitForWindowExposed(&app.GetMainFrame()));
        CTavimoroDoc& doc = app.GetDocument();
        for (int i = 0; i < 3; ++i)
            doc.AppendFrame();
        // The three appended frames make the first copy, and it is whole.
        QTRY_VERIFY_WITH_TIMEOUT(Keeper().GetWrittenCount() == 1, 5000);
        QVERIFY(Keeper().WasLastCopyWhole());
        const fs::path copy = Keeper().GetStore().GetCopyPath();
        // The inode of the whole copy is kept. A later update into the same file keeps it, while a
        // file written anew and renamed into place would not.
        struct stat whole {};
        QCOMPARE(::stat(copy.c_str(), &whole), 0);

        DrawStroke(app, 10, 20, 5);
        QTRY_VERIFY_WITH_TIMEOUT(Keeper().GetWrittenCount() == 2, 5000);
        QVERIFY(!Keeper().WasLastCopyWhole());
        QCOMPARE(Keeper().GetLastCopiedFrames(), 1);
        // One frame's bytes. An update under that plus 100 carries the changed frame and little
        // else.
        const std::size_t frame = doc.GetFrameBitmap(0)->GetByteSize();
        QVERIFY2(Keeper().GetLastCopiedBytes() < frame + 100,
                 qPrintable(QString::number(Keeper().GetLastCopiedBytes())));
        struct stat updated {};
        QCOMPARE(::stat(copy.c_str(), &updated), 0);
        QCOMPARE(updated.st_ino, whole.st_ino);
        CTavimoroDoc back;
        QVERIFY(back.OnOpenDocument(copy.string()).IsOk());
        QCOMPARE(back.GetFrameCount(), 4);
        for (int x = 10; x < 20; ++x)
            QVERIFY2(IsBlack(back, 0, x, 5), qPrintable(QString::number(x)));
        // The journal is gone once the in-place update has finished.
        QVERIFY(!fs::exists(Keeper().GetStore().GetJournalPath()));

        doc.AppendFrame();
        QTRY_VERIFY_WITH_TIMEOUT(Keeper().GetWrittenCount() == 3, 5000);
        QVERIFY(!Keeper().WasLastCopyWhole());
        // No pixel bytes are copied for a blank frame, yet the copy read back holds five frames.
        QCOMPARE(Keeper().GetLastCopiedBytes(), std::size_t{0});
        QVERIFY(back.OnOpenDocument(copy.string()).IsOk());
        QCOMPARE(back.GetFrameCount(), 5);
        QVERIFY(IsBlack(back, 0, 15, 5));
    }

    // A signal's end takes the same tick at once: a drawing and a new frame after the last copy
    // go into it in place, and the copy stays for the next start.
    void ASignalsEndUpdatesTheCopyInPlace() {
        CTavimoroApp& app = Start();
        QVERIFY(QTest::qWaitForWindowExposed(&app.GetMainFrame()));
        CTavimoroDoc& doc = app.GetDocument();
        doc.AppendFrame();
        QTRY_VERIFY_WITH_TIMEOUT(Keeper().GetWrittenCount() == 1, 5000);
        const fs::path copy = Keeper().GetStore().GetCopyPath();
        struct stat whole {};
        QCOMPARE(::stat(copy.c_str(), &whole), 0);

        DrawStroke(app, 10, 20, 5);
        doc.AppendFrame();
        // Writes at once, with no wait: the stat and the read right after already see the stroke
        // and the third frame, and the inode is unchanged.
        Keeper().KeepForNextStart();
        struct stat kept {};
        QCOMPARE(::stat(copy.c_str(), &kept), 0);
        QCOMPARE(kept.st_ino, whole.st_ino);
        CTavimoroDoc back;
        QVERIFY(back.OnOpenDocument(copy.string()).IsOk());
        QCOMPARE(back.GetFrameCount(), 3);
        QVERIFY(IsBlack(back, 0, 15, 5));
        // Destroying the app after KeepForNextStart leaves the copy, unlike the clean exit in
        // ACleanExitLeavesNothingBehind.
        m_pApp.reset();
        QVERIFY(fs::exists(copy));
    }

    void ACleanExitLeavesNothingBehind() {
        CTavimoroApp& app = Start();
        app.GetDocument().AppendFrame();
        QTRY_VERIFY_WITH_TIMEOUT(Keeper().GetWrittenCount() == 1, 5000);
        QCOMPARE(ListState().size(), 3u); // lock, copy, path
        // The clean exit removes all three.
        m_pApp.reset();
        QVERIFY(ListState().empty());
    }

    // The real box: its texts and two buttons, answered by a click on "Restore".
    void ALeftCopyIsOfferedAndRestoredAsTheWorkWas() {
        const CRecoveryCopy left = LeaveCopy(7, "/nowhere/walk.tvm");
        QString text;
        QStringList buttons;
        // Start blocks while the box is open, so this timer fires inside the box's own event loop.
        // It stops at the first box found, so only one click is made.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            text = box->text() + "\n" + box->informativeText();
            // The texts are collected before the click, which closes the box.
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == "Restore")
                    button->click();
        });
        poll.start(20);
        CTavimoroApp& app = Start(); // the real box
        QVERIFY2(text.contains("walk.tvm"), qPrintable(text));
        QVERIFY2(text.contains("Restore unsaved work?"), qPrintable(text));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Discard", "Restore"}));

        CTavimoroDoc& doc = app.GetDocument();
        QCOMPARE(doc.GetFrameCount(), 2);
        QCOMPARE(doc.GetAnimSize(), (CSize{40, 30}));
        QVERIFY(IsBlack(doc, 1, 7, 2));
        QCOMPARE(doc.GetFrameTime(1), 25);
        // The restored work is unsaved, so it counts as modified and keeps its old path. The
        // recent files must not point into the state folder.
        QVERIFY(doc.IsModified());
        QCOMPARE(doc.GetPathName(), std::string("/nowhere/walk.tvm"));
        QCOMPARE(app.GetMainFrame().windowTitle(), QString("walk.tvm[*] - Tavimoro 1.9.9 EN"));
        for (const QString& recent : app.GetRecentFiles())
            QVERIFY2(!recent.contains(QString::fromStdString(StateFolder().string())),
                     qPrintable(recent));

        // The left copy goes only once this instance's own copy holds the work.
        QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(left.m_copyPath), 5000);
        // The left copy went only after this editor wrote its own copy, and that copy holds the
        // mark.
        QVERIFY(Keeper().GetWrittenCount() >= 1);
        CTavimoroDoc back;
        QVERIFY(back.OnOpenDocument(Keeper().GetStore().GetCopyPath().string()).IsOk());
        QVERIFY(IsBlack(back, 1, 7, 2));
        // No file with the left copy's id remains: not the copy, its path file or its lock.
        for (const std::string& name : ListState())
            QVERIFY2(name.find(left.m_strId) == std::string::npos, name.c_str());
    }

    void DiscardedCopiesGoAndTheNextOneIsOffered() {
        const CRecoveryCopy older = LeaveCopy(3, "");
        // Dated an hour back, the older copy is offered after the newer one. Hence the order of
        // paths below: "/nowhere/b.tvm", then "".
        fs::last_write_time(older.m_copyPath,
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        const CRecoveryCopy newer = LeaveCopy(4, "/nowhere/b.tvm");
        std::vector<std::string> offered;
        CTavimoroApp& app = Start([&](const CRecoveryCopy& copy) {
            offered.push_back(copy.m_strDocumentPath);
            // The first offer (newer) is discarded and the second (older) restored.
            return offered.size() == 1 ? ERecoveryAnswer::Discard : ERecoveryAnswer::Restore;
        });
        QCOMPARE(offered, (std::vector<std::string>{"/nowhere/b.tvm", ""}));
        QVERIFY(!fs::exists(newer.m_copyPath));
        QVERIFY(IsBlack(app.GetDocument(), 1, 3, 2));
        // The restored copy had an empty path, so the title falls back to Untitled.
        QCOMPARE(app.GetMainFrame().windowTitle(), QString("Untitled[*] - Tavimoro 1.9.9 EN"));
        QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(older.m_copyPath), 5000);

        // Discarding everything leaves the new, untouched animation and no copy.
        m_pApp.reset();
        // This copy is discarded. The result is the fresh one-frame unmodified document, and after
        // three ticks only this editor's lock remains.
        LeaveCopy(5, "");
        CTavimoroApp& second = Start([](const CRecoveryCopy&) { return ERecoveryAnswer::Discard; });
        QCOMPARE(second.GetDocument().GetFrameCount(), 1);
        QVERIFY(!second.GetDocument().IsModified());
        QTest::qWait(3 * INTERVAL_MS);
        QCOMPARE(ListState(), (std::set<std::string>{
                                  Keeper().GetStore().GetCopyPath().stem().string() + ".lock"}));
    }

    // A restored copy's path is saved to in place only when it is the user's own file in a
    // folder of the user's own; any other is proposed by Save As and left alone.
    void ARestoredPathIsOnlyASuggestion() {
        const QString own = m_files.filePath("own.tvm");
        const QString link = m_files.filePath("link.tvm");
        const QString foreign = m_files.filePath("foreign.tvm");
        for (const QString& path : {own, foreign}) {
            CTavimoroDoc doc;
            doc.OnNewDocument();
            QVERIFY(doc.OnSaveDocument(path.toStdString()).IsOk());
        }
        QFile::remove(link);
        // A symbolic link to the user's own file, which still counts as a path not saved in place.
        QVERIFY(QFile::link(own, link));
        // The chown succeeds only with enough privilege. When it fails, the file stays the user's
        // own, and its case expects a save in place.
        const bool bForeign = ::chown(foreign.toLocal8Bit().constData(), 4242, 4242) == 0;
        const QByteArray foreignBytes = [&] {
            QFile file(foreign);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        const struct {
            QString m_path;
            bool m_bInPlace;
        } cases[] = {
            {own, true},
            {"/nowhere/walk.tvm", false},
            {link, false},
            {foreign, !bForeign},
        };
        // Cases in place: the user's own file. Via Save As with the old path proposed: a path in a
        // missing folder, the link, and a file owned by another user.
        for (const auto& c : cases) {
            LeaveCopy(6, c.m_path.toStdString());
            CTavimoroApp& app =
                Start([](const CRecoveryCopy&) { return ERecoveryAnswer::Restore; });
            QCOMPARE(app.GetDocument().GetPathName(), c.m_path.toStdString());
            m_proposedNames.clear();
            QVERIFY(app.OnFileSave());
            if (c.m_bInPlace) {
                QCOMPARE(m_proposedNames, std::vector<QString>{});
            } else {
                QCOMPARE(m_proposedNames, std::vector<QString>{c.m_path});
                QCOMPARE(app.GetDocument().GetPathName(),
                         m_files.filePath("saved.tvm").toStdString());
            }
            // Called inside the loop because the slot's own cleanup runs only after the whole
            // slot. It drops the app and the state between cases.
            cleanup();
        }
        // The other user's file is byte for byte as before: nothing was written through it.
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), foreignBytes);
    }

    // A state folder open to others is not used: said once, and the editor works on without
    // copies.
    void AFolderOpenToOthersIsRefusedAndTheEditorWorksOn() {
        fs::create_directories(StateFolder());
        // 0755 gives group and others read access. The editor says so once and runs with no
        // keeper.
        fs::permissions(StateFolder(), fs::perms(0755));
        CTavimoroApp& app = Start();
        QCOMPARE(m_messages.size(), std::size_t{1});
        QVERIFY2(m_messages[0].contains("is open to other users (0755)"),
                 qPrintable(m_messages[0]));
        QVERIFY(!app.GetRecoveryKeeper());
        DrawStroke(app, 10, 20, 5);
        QVERIFY(app.GetDocument().IsModified());
        QTest::qWait(4 * INTERVAL_MS);
        QCOMPARE(m_messages.size(), std::size_t{1});
        QVERIFY(ListState().empty());
        // The editor leaves the folder's permissions as it found them.
        QCOMPARE(fs::status(StateFolder()).permissions(), fs::perms(0755));
    }

    void AnUnreadableCopyIsReportedAndKept() {
        const CRecoveryCopy left = LeaveCopy(3, "");
        // Overwritten with text, the copy no longer reads as an animation. Restoring it yields one
        // message and the fresh one-frame document.
        std::ofstream(left.m_copyPath, std::ios::trunc) << "not an animation";
        CTavimoroApp& app = Start([](const CRecoveryCopy&) { return ERecoveryAnswer::Restore; });
        QCOMPARE(m_messages.size(), std::size_t(1));
        QVERIFY2(m_messages[0].startsWith("The recovery copy could not be read."),
                 qPrintable(m_messages[0]));
        QCOMPARE(app.GetDocument().GetFrameCount(), 1);
        m_pApp.reset();
        // The unreadable copy survives the exit.
        QVERIFY(fs::exists(left.m_copyPath));

        // Offered again at the next start, and nothing else changed.
        int offers = 0;
        Start([&](const CRecoveryCopy&) {
            ++offers;
            return ERecoveryAnswer::Discard;
        });
        // The next start offers it exactly once, and Discard removes it.
        QCOMPARE(offers, 1);
        QVERIFY(!fs::exists(left.m_copyPath));
    }
};

QTEST_MAIN(CRecoveryTest)
#include "RecoveryTest.moc"
