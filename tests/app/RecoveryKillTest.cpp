// The real program, killed: an editor whose document has unsaved changes writes its recovery
// copy within the interval; after kill -9 the next start offers it, and restoring brings the
// work back; discarding removes it. The programs run offscreen, with the prompt answered
// through TAVIMORO_RECOVERY_ANSWER and the interval shortened through
// TAVIMORO_RECOVERY_INTERVAL_MS.
//
// The first program's unsaved changes are themselves a restore: a copy laid down as a
// killed editor leaves it, which the first program takes up as its modified document.
//
// A start with a file that cannot be read keeps the editor and leaves the settings of the
// last run as they were; SIGTERM ends the program in order, as a clean exit.
//
// A process updating its copy tick after tick, in place or written anew when frames move,
// killed at random moments many times: the next start always finds the animation of the last
// tick written or the one after it.
#include "RecoveryStore.h"
#include "RecoveryTracker.h"
#include "TavimoroDoc.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int INTERVAL_MS = 200;
constexpr int PATIENCE_MS = 30000; // a sanitised build starts slowly

// The writer's animation: 64 frames of 512 × 256 at first; tick 0 stamps them all, each tick g
// after it frame 0 and eight others, with g (the first four bytes, then the frame's own serial
// number so that no two frames look alike, the rest g's low byte, the time g % 1000). Some ticks
// change the shape first: a frame inserted or deleted in the middle (so records move and the copy
// is written anew), appended or deleted at the end (in place).
constexpr int KILL_FRAMES = 64;
constexpr int KILL_WIDTH = 512;
constexpr int KILL_HEIGHT = 256;

struct CKillStamp {
    std::uint32_t nTick = 0;
    std::uint32_t nSerial = 0;
};

// Each frame's stamp, as the animation is after tick `tick`.
struct CKillModel {
    std::vector<CKillStamp> m_stamps;

    CKillModel() {
        for (std::uint32_t i = 0; i < KILL_FRAMES; ++i)
            m_stamps.push_back({0, i});
    }
    // The serial number of a frame that tick inserts.
    static std::uint32_t SerialOf(std::uint32_t tick) { return KILL_FRAMES + tick; }

    static bool MovesRecords(std::uint32_t tick) { return tick % 8 == 3 || tick % 8 == 7; }
    // The tick's change of shape on a list of frames: insert or erase at an index.
    template <typename Insert, typename Erase>
    static void ChangeShape(std::uint32_t tick, int count, Insert insert, Erase erase) {
        if (tick == 0)
            return;
        switch (tick % 8) {
        case 1:
            erase(count - 1);
            break;
        case 3:
            insert(count / 2);
            break;
        case 5:
            insert(count);
            break;
        case 7:
            erase(count / 2);
            break;
        default:
            break;
        }
    }
    static std::vector<int> StampedAt(std::uint32_t tick, int count) {
        std::vector<int> frames;
        for (int f = 0; f < count; ++f) {
            bool stamped = f == 0 || tick == 0;
            for (std::uint32_t k = 0; k < 8 && !stamped; ++k)
                stamped =
                    static_cast<int>((tick * 7 + k * 5) % static_cast<std::uint32_t>(count)) == f;
            if (stamped)
                frames.push_back(f);
        }
        return frames;
    }
    void Advance(std::uint32_t tick) {
        ChangeShape(
            tick, static_cast<int>(m_stamps.size()),
            [&](int at) {
                m_stamps.insert(m_stamps.begin() + at, {tick, SerialOf(tick)});
            },
            [&](int at) { m_stamps.erase(m_stamps.begin() + at); });
        for (const int f : StampedAt(tick, static_cast<int>(m_stamps.size())))
            m_stamps[static_cast<std::size_t>(f)].nTick = tick;
    }
};

void Stamp(CBitmap& bitmap, std::uint32_t tick, std::uint32_t serial) {
    std::memset(bitmap.GetBits(), static_cast<int>(tick & 0xFF), bitmap.GetByteSize());
    std::memcpy(bitmap.GetBits(), &tick, sizeof tick);
    std::memcpy(bitmap.GetBits() + sizeof tick, &serial, sizeof serial);
}

std::uint32_t SerialOf(const CBitmap& bitmap) {
    std::uint32_t serial = 0;
    std::memcpy(&serial, bitmap.GetBits() + sizeof serial, sizeof serial);
    return serial;
}

// The child: a whole copy, then ticks as fast as it can, each tick's number sent down the
// pipe once its write is done. Never returns.
[[noreturn]] void WriteTicksUntilKilled(const fs::path& folder, int report) {
    CRecoveryStore store(folder);
    if (!store.Open())
        ::_exit(2);
    CTavimoroDoc doc;
    doc.SetAnimSize(KILL_WIDTH, KILL_HEIGHT);
    for (int i = 0; i < KILL_FRAMES; ++i) {
        doc.AppendFrame();
        Stamp(*doc.GetFrameBitmap(i), 0, static_cast<std::uint32_t>(i));
    }
    doc.SetModifiedFlag();
    CRecoveryTracker tracker;
    std::unique_ptr<CRecoveryUpdate> update;
    // A slow disk: the records take a while to go in, so kills land among them.
    SetRecordWrittenHook([] { ::usleep(500); });
    for (std::uint32_t tick = 0;; ++tick) {
        CKillModel::ChangeShape(
            tick, doc.GetFrameCount(),
            [&](int at) {
                doc.InsertFrame(at);
                Stamp(*doc.GetFrameBitmap(at), tick, CKillModel::SerialOf(tick));
                doc.SetFrameTime(at, static_cast<int>(tick % 1000));
            },
            [&](int at) { doc.DeleteFrame(at); });
        for (const int f : CKillModel::StampedAt(tick, doc.GetFrameCount())) {
            CBitmap& bitmap = *doc.GetFrameBitmap(f);
            Stamp(bitmap, tick, SerialOf(bitmap));
            doc.SetFrameTime(f, static_cast<int>(tick % 1000));
        }
        const ERecoveryWrite need = tracker.Compare(doc, update);
        CFileResult result;
        if (need == ERecoveryWrite::Whole) {
            tracker.CommitWhole();
            result = store.WriteCopy(*doc.CopyContents());
        } else if (need != ERecoveryWrite::None) {
            result = store.WriteUpdate(*update);
        }
        if (need != (tick == 0                        ? ERecoveryWrite::Whole
                     : CKillModel::MovesRecords(tick) ? ERecoveryWrite::Rebuilt
                                                      : ERecoveryWrite::InPlace))
            ::_exit(4);
        if (!result.IsOk() || ::write(report, &tick, sizeof tick) != sizeof tick)
            ::_exit(3);
    }
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

class CRecoveryKillTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    fs::path StateFolder() const {
        return fs::path(m_home.path().toStdString()) / "state" / "tavimoro";
    }
    // The ids of the copies in the folder.
    std::set<std::string> ListCopies() const {
        std::set<std::string> ids;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(StateFolder(), error))
            if (entry.path().extension() == ".tvm")
                ids.insert(entry.path().stem().string());
        return ids;
    }
    std::unique_ptr<QProcess> StartEditor(const char* answer, const QStringList& arguments = {}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", m_home.path());
        env.insert("XDG_STATE_HOME", m_home.path() + "/state");
        env.insert("TAVIMORO_RECOVERY_INTERVAL_MS", QString::number(INTERVAL_MS));
        env.insert("TAVIMORO_RECOVERY_ANSWER", answer);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(TAVIMORO_PATH, arguments);
        if (!process->waitForStarted())
            qFatal("the editor did not start");
        return process;
    }
    // Waits until the copies in the folder are exactly those the check accepts.
    template <typename Check>
    bool WaitFor(Check check) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < PATIENCE_MS) {
            if (check(ListCopies()))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    static void KillHard(QProcess& process) {
        process.kill(); // SIGKILL: nothing of the program runs after it
        process.waitForFinished();
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }
    // Whether an editor has come through start-up to the recovery copies, which take a lock.
    bool WaitForLock() const {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < PATIENCE_MS) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(StateFolder(), error))
                if (entry.path().extension() == ".lock")
                    return true;
            QTest::qWait(50);
        }
        return false;
    }
    static bool EndBySignal(QProcess& process) {
        process.terminate(); // SIGTERM
        return process.waitForFinished(PATIENCE_MS) &&
               process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    static QByteArray ReadBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void WriteBytes(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    static void ExpectTheWork(const fs::path& copy) {
        CTavimoroDoc doc;
        const CFileResult result = doc.OnOpenDocument(copy.string());
        QVERIFY2(result.IsOk(), result.m_strMessage.c_str());
        QCOMPARE(doc.GetFrameCount(), 3);
        QCOMPARE(doc.GetAnimSize(), (CSize{64, 48}));
        QCOMPARE(doc.GetFrameTime(2), 30);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(doc.GetFrameDC(i)->GetPixel(10 + i, 20), i == 2 ? CR_BLACK : CR_WHITE);
    }

    // A copy as a killed editor leaves it: the work, and a lock nobody holds. Its id.
    std::string LeaveWork() const {
        CRecoveryStore store(StateFolder());
        if (!store.Open())
            qFatal("no state folder");
        CTavimoroDoc doc;
        doc.SetAnimSize(64, 48);
        for (int i = 0; i < 3; ++i)
            doc.AppendFrame();
        doc.GetFrameDC(2)->SetPixel(12, 20, CR_BLACK);
        doc.SetFrameTime(2, 30);
        doc.SetPathName("/nowhere/run.tvm");
        if (!store.WriteCopy(*doc.CopyContents()).IsOk())
            qFatal("no copy");
        return store.GetCopyPath().stem().string();
    }

private slots:
    void AKillInTheMiddleOfWritesLeavesTheLastTickOrTheNext() {
        fs::remove_all(StateFolder());
        std::mt19937 random(20261216);
        int midWrite = 0, beforeRebuilt = 0;
        for (int round = 0; round < 30; ++round) {
            int pipe[2];
            QCOMPARE(::pipe(pipe), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(pipe[0]);
                WriteTicksUntilKilled(StateFolder(), pipe[1]);
            }
            QVERIFY(child > 0);
            ::close(pipe[1]);
            std::uint32_t tick = 0, last = 0;
            QCOMPARE(::read(pipe[0], &tick, sizeof tick), static_cast<ssize_t>(sizeof tick));
            QTest::qSleep(static_cast<int>(random() % 150));
            ::kill(child, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY2(WIFSIGNALED(status),
                     qPrintable(QString("the writer ended before the kill (exit %1)")
                                    .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1)));
            while (::read(pipe[0], &tick, sizeof tick) == sizeof tick)
                last = tick;
            ::close(pipe[0]);
            beforeRebuilt += CKillModel::MovesRecords(last + 1);

            const std::set<std::string> ids = ListCopies();
            QCOMPARE(ids.size(), std::size_t{1});
            const fs::path copy = StateFolder() / (*ids.begin() + ".tvm");
            const std::string left = ReadText(copy);
            CRecoveryStore next(StateFolder());
            QVERIFY(next.Open());
            const std::vector<CRecoveryCopy> offered = next.ClaimOrphans();
            QCOMPARE(offered.size(), std::size_t{1});
            // The kill came after the journal, with the copy not yet all written.
            midWrite += ReadText(copy) != left;
            CTavimoroDoc back;
            const CFileResult result = back.OnOpenDocument(offered[0].m_copyPath.string());
            QVERIFY2(result.IsOk(), result.m_strMessage.c_str());
            std::uint32_t restored = 0;
            std::memcpy(&restored, back.GetFrameBitmap(0)->GetBits(), sizeof restored);
            QVERIFY2(
                restored == last || restored == last + 1,
                qPrintable(
                    QString("tick %1 restored after tick %2 was written").arg(restored).arg(last)));
            // Every frame as that tick left it.
            CKillModel model;
            for (std::uint32_t t = 0; t <= restored; ++t)
                model.Advance(t);
            QCOMPARE(back.GetFrameCount(), static_cast<int>(model.m_stamps.size()));
            CBitmap expected;
            expected.CreateBitmap(KILL_WIDTH, KILL_HEIGHT, 1, 1, nullptr);
            for (int f = 0; f < back.GetFrameCount(); ++f) {
                const CKillStamp stamp = model.m_stamps[static_cast<std::size_t>(f)];
                Stamp(expected, stamp.nTick, stamp.nSerial);
                const CBitmap& got = *back.GetFrameBitmap(f);
                QVERIFY2(std::memcmp(got.GetBits(), expected.GetBits(), got.GetByteSize()) == 0,
                         qPrintable(QString("frame %1 of tick %2").arg(f).arg(restored)));
                QCOMPARE(back.GetFrameTime(f), static_cast<int>(stamp.nTick % 1000));
            }
            next.Discard(offered[0]);
        }
        QVERIFY2(midWrite > 0, "no kill landed in the middle of an update");
        QVERIFY2(beforeRebuilt > 0, "no kill landed before or in a copy written anew");
        qInfo("%d of 30 kills left a copy that its journal finished, %d came before or in a copy "
              "written anew",
              midWrite, beforeRebuilt);
    }

    void AKilledEditorsWorkComesBackAtTheNextStart() {
        const std::string seed = LeaveWork();

        // The first editor restores it: its document has unsaved changes, so it writes its
        // own copy, and only then lets the seed go.
        auto first = StartEditor("restore");
        std::string firstId;
        QVERIFY(WaitFor([&](const std::set<std::string>& ids) {
            if (ids.size() != 1 || ids.count(seed))
                return false;
            firstId = *ids.begin();
            return true;
        }));
        ExpectTheWork(StateFolder() / (firstId + ".tvm"));
        KillHard(*first);
        QCOMPARE(ListCopies(), std::set<std::string>{firstId});

        // The next start offers it and restores it.
        auto second = StartEditor("restore");
        std::string secondId;
        QVERIFY(WaitFor([&](const std::set<std::string>& ids) {
            if (ids.size() != 1 || ids.count(firstId))
                return false;
            secondId = *ids.begin();
            return true;
        }));
        ExpectTheWork(StateFolder() / (secondId + ".tvm"));
        QCOMPARE(ReadText(StateFolder() / (secondId + ".path")), std::string("/nowhere/run.tvm"));
        KillHard(*second);

        // Discarded, it is gone, and the new untouched animation needs no copy.
        auto third = StartEditor("discard");
        QVERIFY(WaitFor([](const std::set<std::string>& ids) { return ids.empty(); }));
        QTest::qWait(5 * INTERVAL_MS);
        QVERIFY(ListCopies().empty());
        KillHard(*third);
    }

    // SIGTERM ends an editor with unsaved work in order: the work stays as its copy, which
    // the next start is offered.
    void ASignalKeepsUnsavedWorkForTheNextStart() {
        fs::remove_all(StateFolder());
        const std::string seed = LeaveWork();
        auto editor = StartEditor("restore");
        std::string id;
        QVERIFY(WaitFor([&](const std::set<std::string>& ids) {
            if (ids.size() != 1 || ids.count(seed))
                return false;
            id = *ids.begin();
            return true;
        }));
        QVERIFY(EndBySignal(*editor));
        QCOMPARE(ListCopies(), std::set<std::string>{id});
        ExpectTheWork(StateFolder() / (id + ".tvm"));
        CRecoveryStore next(StateFolder());
        QVERIFY(next.Open());
        const std::vector<CRecoveryCopy> offered = next.ClaimOrphans();
        QCOMPARE(offered.size(), std::size_t{1});
        QCOMPARE(offered[0].m_strId, id);
        QCOMPARE(offered[0].m_strDocumentPath, std::string("/nowhere/run.tvm"));
    }

    // The window of the last run comes back through a start whose file cannot be read, and
    // goes back into the settings exactly as after a start that went well. (This platform
    // moves a restored window by its frame's margin, so the two runs, not the file before
    // them, are compared byte for byte.)
    void AFailedStartKeepsTheEditorAndTheSettings() {
        fs::remove_all(StateFolder());
        const QString conf = m_home.path() + "/tavimoro/Tavimoro.conf";
        QFile::remove(conf);
        // The settings of a last run, with a window size and onion counts that are not the
        // defaults.
        auto first = StartEditor("discard");
        QVERIFY(WaitForLock());
        QVERIFY(EndBySignal(*first));
        {
            QSettings settings(conf, QSettings::IniFormat);
            QWidget window;
            window.resize(600, 400);
            settings.setValue("Window/Geometry", window.saveGeometry());
            settings.setValue("Window/PreviousOverlays", 3);
        }
        const QByteArray lastRun = ReadBytes(conf);
        const QString bad = m_home.path() + "/bad.tvm";
        {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an animation");
        }

        QByteArray afterGoodStart;
        for (const QStringList& arguments : {QStringList{}, QStringList{bad}}) {
            WriteBytes(conf, lastRun);
            auto editor = StartEditor("discard", arguments);
            QVERIFY2(WaitForLock(), "the editor did not come through start-up");
            QTest::qWait(5 * INTERVAL_MS);
            QCOMPARE(editor->state(), QProcess::Running);
            QVERIFY(EndBySignal(*editor));
            QVERIFY(ListCopies().empty());
            if (arguments.isEmpty())
                afterGoodStart = ReadBytes(conf);
        }
        QCOMPARE(ReadBytes(conf), afterGoodStart);
        QSettings settings(conf, QSettings::IniFormat);
        QWidget window;
        QVERIFY(window.restoreGeometry(settings.value("Window/Geometry").toByteArray()));
        QCOMPARE(window.width(), 600);
        QCOMPARE(settings.value("Window/PreviousOverlays").toInt(), 3);
    }
};

QTEST_MAIN(CRecoveryKillTest)
#include "RecoveryKillTest.moc"
