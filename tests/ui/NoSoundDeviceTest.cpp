// No sound device (the sound server out of reach): the preview plays its pictures on their own
// time and the main window's status bar says why there is no sound; a scrub says it once.
#include "MainFrame.h"
#include "PlayDlg.h"
#include "ShellFixture.h"
#include "SoundDecoder.h"
#include "SoundTrack.h"
#include "TavimoroDoc.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>

namespace {

const QString NO_DEVICE = QStringLiteral("No sound device: playing the pictures without sound");

// Builds a one-second mono tone from CSoundPcm::SAMPLE_RATE samples: a square wave that holds
// +8000 for 48 samples, then -8000 for 48, so its period is 96 samples. It then attaches the tone
// to the document as its sound and clears the modified flag.
void AttachTone(CTavimoroDoc& doc) {
    auto pcm = std::make_shared<CSoundPcm>();
    pcm->m_nChannels = 1;
    for (int i = 0; i < CSoundPcm::SAMPLE_RATE; ++i)
        pcm->m_samples.push_back(static_cast<std::int16_t>(i % 96 < 48 ? 8000 : -8000));
    auto track = std::make_unique<CSoundTrack>();
    track->m_pPcm = std::move(pcm);
    doc.SetSound(std::move(track));
    doc.SetModifiedFlag(false);
}

// Sends the event straight to the target, so it is handled before this returns. A move event
// carries NoButton as its own button, while the buttons argument says what is held during the
// drag.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class NoSoundDeviceTest : public QObject {
    Q_OBJECT

private slots:
    // All three pictures get time 4. The loop shows that each one stays up for exactly 40 ticks of
    // the fake clock: at +40 the previous picture is still on show, and at +41 the next one is.
    // The sequence 1, 2, 0, 1 shows the preview wrapping from the last picture back to the first.
    void thePreviewPlaysThePicturesAndSaysWhy() {
        CShellFixture f(3);
        for (int i = 0; i < 3; ++i)
            f.m_doc.SetFrameTime(i, 4);
        AttachTone(f.m_doc);
        std::uint32_t now = 1000;
        CPlayDlg dlg(&f.m_frame, f.m_doc, 1, 0, 2);
        dlg.SetTickSource([&now] { return now; });
        dlg.show();
        QCOMPARE(dlg.GetSoundProblem(), NO_DEVICE);
        QCOMPARE(f.m_frame.statusBar()->currentMessage(), NO_DEVICE);
        // A clock of -1 means no sound is driving the pictures.
        QCOMPARE(dlg.GetSoundClockUSecs(), qint64{-1});
        // The pictures keep their own time, as without a sound.
        QList<int> shown;
        for (int i = 0; i < 4; ++i) {
            now += 40;
            dlg.OnTimer();
            QCOMPARE(dlg.GetFrameOnShow(), shown.isEmpty() ? 0 : shown.last());
            now += 1;
            dlg.OnTimer();
            shown << dlg.GetFrameOnShow();
        }
        QCOMPARE(shown, (QList<int>{1, 2, 0, 1}));
        dlg.done(0);
    }

    // A press on the ruler over cell 2 starts a scrub and puts the message in pane 0. Once the
    // message is cleared, a drag to cell 1 moves the view to frame 1 and leaves the status bar
    // empty. That is why the message appears once per scrub and not once per move.
    void aScrubSaysItOnce() {
        CShellFixture f(4);
        AttachTone(f.m_doc);
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        const int y = strip.GetRulerRect().center().y();
        QWidget* port = strip.viewport();
        SendMouse(port, QEvent::MouseButtonPress, {strip.GetCellRect(2).center().x(), y},
                  Qt::LeftButton);
        QCOMPARE(f.m_frame.GetStatusPaneText(0), NO_DEVICE);
        f.m_frame.statusBar()->clearMessage();
        SendMouse(port, QEvent::MouseMove, {strip.GetCellRect(1).center().x(), y}, Qt::LeftButton);
        QCOMPARE(f.View().m_nFrame, 1);
        QVERIFY(f.m_frame.statusBar()->currentMessage().isEmpty());
        SendMouse(port, QEvent::MouseButtonRelease, {strip.GetCellRect(1).center().x(), y},
                  Qt::NoButton);
    }
};

// This main replaces QTEST_MAIN so the variable is set before QApplication exists and before
// anything can reach a sound server.
int main(int argc, char** argv) {
    // A sound server that is not there, whatever this machine has.
    qputenv("PULSE_SERVER", "unix:/nonexistent/tavimoro-no-sound-server");
    QApplication app(argc, argv);
    NoSoundDeviceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NoSoundDeviceTest.moc"
