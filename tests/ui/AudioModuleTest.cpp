// Qt Multimedia lives in libtavimoro-audio.so: a program of the shell runs without it until the
// first sound is played, and a file that is not the module is refused in words.
#include "AudioOutput.h"
#include "SoundDecoder.h"
#include "SoundPlayer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

namespace {

bool IsMapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class AudioModuleTest : public QObject {
    Q_OBJECT

private slots:
    void theFirstPlayLoadsQtMultimedia() {
        QVERIFY(!IsMapped("libQt6Multimedia"));
        QVERIFY(!IsMapped("libtavimoro-audio"));
        auto pcm = std::make_shared<CSoundPcm>();
        pcm->m_nChannels = 1;
        pcm->m_samples.assign(CSoundPcm::SAMPLE_RATE / 10, 1000);
        CSoundPlayer player;
        // With a device it plays; without one it says so. Either way the module answered.
        const bool bPlaying = player.Play(pcm, 0, 10, 100, false);
        QVERIFY2(bPlaying || player.GetProblem().startsWith("No sound device"),
                 qPrintable(player.GetProblem()));
        QVERIFY2(GetAudioModule().m_pTable, qPrintable(GetAudioModule().m_strError));
        QVERIFY(IsMapped("libtavimoro-audio"));
        QVERIFY(IsMapped("libQt6Multimedia"));
        player.Stop();
        QVERIFY(!player.IsPlaying());
    }

    void whatIsNotTheModuleIsRefusedWithTheReason() {
        const QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::filesystem::path path = QFile::encodeName(folder.path()).toStdString();
        const std::filesystem::path text = path / "libtavimoro-audio.so";
        std::ofstream(text) << "not a library\n";
        struct CCase {
            std::filesystem::path m_path;
            const char* m_szReason; // part of the error
        };
        const CCase cases[] = {
            {path / "missing" / "libtavimoro-audio.so", "No such file"},
            {text, "libtavimoro-audio.so"},
            // A real library without our entry.
            {"libm.so.6", "not the version"},
        };
        for (const CCase& c : cases) {
            const CAudioModuleLoad load = LoadAudioModule(c.m_path);
            QVERIFY(!load.m_pTable);
            QVERIFY2(load.m_strError.contains(c.m_szReason), qPrintable(load.m_strError));
        }
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    AudioModuleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AudioModuleTest.moc"
