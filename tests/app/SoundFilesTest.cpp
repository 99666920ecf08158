// The sound beside an animation in the running editor, offscreen: one that cannot be read is
// a warning and the animation opens; a restored recovery copy reads its sound again from
// where it was, and comes back without it when it is gone.
#include "../support/WavBytes.h"
#include "RecoveryStore.h"
#include "ShellDialogs.h"
#include "SoundSidecar.h"
#include "TavimoroApp.h"
#include "ViewHost.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Opens a temporary stream in binary mode so the bytes land unchanged; the file closes at the end
// of the statement.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace

class CSoundFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    // Made anew by Start and dropped in cleanup, so every test runs against a fresh editor.
    std::unique_ptr<CTavimoroApp> m_pApp;
    // Text of each message box shown, gathered by the hook set in initTestCase.
    std::vector<QString> m_messages;

    fs::path FileOf(const char* name) const {
        return fs::path(m_files.path().toStdString()) / name;
    }
    // Matches the XDG_STATE_HOME set in initTestCase plus the program's folder, so the store here
    // and the one the editor opens at start-up are the same.
    fs::path StateFolder() const {
        return fs::path(m_home.path().toStdString()) / "state" / "tavimoro";
    }
    // The prompt is set before InitInstance because a recovery copy is offered during start-up;
    // the empty default is used when no copy is expected.
    CTavimoroApp& Start(std::function<ERecoveryAnswer(const CRecoveryCopy&)> prompt = {}) {
        m_pApp = std::make_unique<CTavimoroApp>();
        m_pApp->m_fnRecoveryPrompt = std::move(prompt);
        if (!m_pApp->InitInstance({}))
            qFatal("start-up failed");
        return *m_pApp;
    }
    // What a killed editor leaves: a copy of an animation with the tone from tone.wav.
    void LeaveCopyWithSound() {
        CRecoveryStore store(StateFolder());
        if (!store.Open())
            qFatal("no state folder");
        CTavimoroDoc doc;
        doc.AppendFrame();
        doc.AppendFrame();
        auto sound = std::make_unique<CSoundTrack>();
        if (!ReadSoundFile(FileOf("tone.wav").string(), *sound).IsOk())
            qFatal("no sound");
        // Start frame 2 and volume 30 are chosen so the restore test can tell they came from the
        // copy.
        sound->m_nStartFrame = 2;
        sound->m_nVolume = 30;
        doc.SetSound(std::move(sound));
        if (!store.WriteCopy(*doc.CopyContents()).IsOk())
            qFatal("no copy");
    }

private slots:
    // The environment is set before any editor is made so settings and recovery copies stay inside
    // m_home; the message hook answers IDOK to everything and records the text.
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        qputenv("XDG_STATE_HOME", (m_home.path() + "/state").toUtf8());
        ShellDialogs::SetHooks({[this](const QString& text, const QString&, unsigned) {
                                    m_messages.push_back(text);
                                    return IDOK;
                                },
                                {}});
        // tone.wav is written once and shared by the tests that leave a copy.
        WriteBytes(FileOf("tone.wav"), MakeWavBytes(1, 8000, 800));
    }
    void cleanup() {
        m_pApp.reset();
        m_messages.clear();
        // Removing the state folder keeps a copy left by one test from being offered in the next.
        fs::remove_all(StateFolder());
    }

    void AnUnreadableSoundIsAWarningAndTheAnimationOpens() {
        CTavimoroDoc doc;
        doc.AppendFrame();
        doc.AppendFrame();
        QVERIFY(doc.OnSaveDocument(FileOf("walk.tvm").string()).IsOk());
        // walk.wav sits beside walk.tvm under the same stem, yet its 500 bytes are no sound; the
        // expected message shows the editor looks for it there.
        WriteBytes(FileOf("walk.wav"), std::vector<std::uint8_t>(500, 0x41));

        CTavimoroApp& app = Start();
        QVERIFY(app.OpenDocumentFile(QString::fromStdString(FileOf("walk.tvm").string())));
        QCOMPARE(app.GetDocument().GetFrameCount(), 2);
        QCOMPARE(app.GetDocument().GetPathName(), FileOf("walk.tvm").string());
        QVERIFY(app.GetDocument().GetSound() == nullptr);
        QCOMPARE(m_messages.size(), std::size_t{1});
        QVERIFY2(m_messages[0].contains(QString::fromStdString(FileOf("walk.wav").string()) +
                                        " is not a sound file"),
                 qPrintable(m_messages[0]));
        // Removed so no later open finds this unreadable sound.
        fs::remove(FileOf("walk.wav"));
    }

    void ARestoredCopyReadsItsSoundAgainFromWhereItWas() {
        LeaveCopyWithSound();
        CTavimoroApp& app = Start([](const CRecoveryCopy&) { return ERecoveryAnswer::Restore; });
        const CSoundTrack* sound = app.GetDocument().GetSound();
        QVERIFY(sound != nullptr);
        QCOMPARE(sound->m_strSourcePath, FileOf("tone.wav").string());
        QCOMPARE(sound->m_nStartFrame, 2);
        QCOMPARE(sound->m_nVolume, 30);
        QCOMPARE(app.GetDocument().GetFrameCount(), 2);
    }

    void ARestoredCopyWhoseSoundIsGoneComesBackWithoutIt() {
        LeaveCopyWithSound();
        // Moved before start-up so the path kept in the copy is gone at restore, then moved back
        // so later tests still find tone.wav.
        fs::rename(FileOf("tone.wav"), FileOf("moved.wav"));
        CTavimoroApp& app = Start([](const CRecoveryCopy&) { return ERecoveryAnswer::Restore; });
        fs::rename(FileOf("moved.wav"), FileOf("tone.wav"));
        QCOMPARE(app.GetDocument().GetFrameCount(), 2);
        QVERIFY(app.GetDocument().GetSound() == nullptr);
        // Coming back without its sound leaves the animation marked changed.
        QVERIFY(app.GetDocument().IsModified());
    }
};

QTEST_MAIN(CSoundFilesTest)
#include "SoundFilesTest.moc"
