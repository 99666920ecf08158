// Hearing the sound: the samples the player hands the device, the preview's pictures
// following the sound device's clock (measured against a real sink: the test command starts
// a PulseAudio null sink and sets TAVIMORO_AUDIO_SINK), and a scrub's stretch under each frame.
#include "PlayDlg.h"
#include "ShellFixture.h"
#include "SoundDecoder.h"
#include "SoundPlayer.h"
#include "SoundTrack.h"
#include "TavimoroDoc.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

namespace {

constexpr int HUNDREDTH = CSoundPcm::SAMPLE_RATE / 100;

// frames sample frames; sample frame i holds i + 1 on the left and -(i + 1) on the right.
std::shared_ptr<CSoundPcm> Ramp(int channels, int frames) {
    auto pcm = std::make_shared<CSoundPcm>();
    pcm->m_nChannels = channels;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm->m_samples.push_back(static_cast<std::int16_t>(c == 0 ? i + 1 : -(i + 1)));
    return pcm;
}

// Everything the device hands out, read in uneven pieces, at most limit bytes.
std::vector<std::int16_t> ReadAll(QIODevice& device, qint64 limit) {
    QByteArray bytes;
    while (!device.atEnd() && bytes.size() < limit) {
        const QByteArray piece = device.read(std::min<qint64>(1002, limit - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

void AttachSound(CTavimoroDoc& doc, std::shared_ptr<const CSoundPcm> pcm, int startFrame,
                 int volume = 100) {
    auto track = std::make_unique<CSoundTrack>();
    track->m_strExtension = "wav";
    track->m_nStartFrame = startFrame;
    track->m_nVolume = volume;
    track->m_pPcm = std::move(pcm);
    doc.SetSound(std::move(track));
}

bool SinkPromised() {
    return std::getenv("TAVIMORO_AUDIO_SINK") != nullptr;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class SoundPlaybackTest : public QObject {
    Q_OBJECT

private slots:
    void theDeviceHandsOutTheStretchAtTheVolume() {
        struct Case {
            const char* name;
            int channels;
            std::int64_t first, length;
            int volume;
            bool bLoop;
            qint64 limit; // bytes read
        };
        // The sound is two hundredths long.
        const Case cases[] = {
            {"silence before, the sound, silence after", 1, -HUNDREDTH, 4 * HUNDREDTH, 100, false,
             1 << 20},
            {"half volume, stereo, from inside", 2, 100, HUNDREDTH, 50, false, 1 << 20},
            {"a loop starts over", 1, 10, 50, 100, true, 2 * 170},
        };
        const auto pcm = Ramp(2, 2 * HUNDREDTH);
        for (const Case& c : cases) {
            const auto sound = c.channels == 2 ? pcm : Ramp(1, 2 * HUNDREDTH);
            CPcmStretchDevice device(sound, c.first, c.length, c.volume, c.bLoop);
            QVERIFY(device.open(QIODevice::ReadOnly));
            const std::vector<std::int16_t> samples = ReadAll(device, c.limit);
            const std::int64_t frames = c.bLoop ? c.limit / 2 : c.length;
            QCOMPARE(static_cast<std::int64_t>(samples.size()), frames * c.channels);
            for (std::int64_t i = 0; i < frames; ++i) {
                const std::int64_t source = c.first + i % c.length;
                const bool bSound = source >= 0 && source < 2 * HUNDREDTH;
                for (int ch = 0; ch < c.channels; ++ch) {
                    const int expected =
                        bSound ? (ch == 0 ? 1 : -1) * int(source + 1) * c.volume / 100 : 0;
                    if (samples[static_cast<std::size_t>(i * c.channels + ch)] != expected)
                        QFAIL(qPrintable(
                            QString("%1: sample frame %2 channel %3").arg(c.name).arg(i).arg(ch)));
                }
            }
            QCOMPARE(device.atEnd(), !c.bLoop);
        }
    }

    // The picture shown is the one whose time span holds the sink's clock, looped with the
    // sound, never more than a hundredth away.
    void thePreviewFollowsTheSinksClock() {
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            if (SinkPromised())
                QFAIL("TAVIMORO_AUDIO_SINK is set but no audio output is reachable");
            QSKIP("No audio output: the test command starts a null sink for this test");
        }
        CTavimoroDoc doc;
        doc.SetAnimSize(16, 8);
        const std::vector<int> times = {7, 13, 5, 20, 9, 11, 6, 15, 8, 10, 12, 4};
        for (int time : times)
            doc.SetFrameTime(doc.AppendFrame(), time);
        AttachSound(doc, Ramp(2, 4 * CSoundPcm::SAMPLE_RATE), 3);
        // Frames 2..11 (1-based): the loop holds 99 hundredths and begins 7 hundredths
        // before the sound.
        CPlayDlg dlg(nullptr, doc, 1, 1, 10);
        dlg.show();
        auto* player = dlg.findChild<CSoundPlayer*>();
        QVERIFY(player && player->IsPlaying());
        QVERIFY2(dlg.GetSoundProblem().isEmpty(), qPrintable(dlg.GetSoundProblem()));
        const std::vector<int> segment(times.begin() + 1, times.begin() + 11);
        const int loop = std::accumulate(segment.begin(), segment.end(), 0);
        QCOMPARE(player->GetStretch(), std::make_pair(7 - (7 + 13), loop));
        std::vector<int> spanStart{0};
        for (int time : segment)
            spanStart.push_back(spanStart.back() + time);

        // How far, in microseconds, the clock's course from before to after stays from every
        // repetition of the frame's time span.
        const auto driftFrom = [&](int frame, qint64 before, qint64 after) {
            const qint64 loopUs = qint64{loop} * 10000;
            const qint64 from = qint64{spanStart[std::size_t(frame - 1)]} * 10000;
            const qint64 to = qint64{spanStart[std::size_t(frame)]} * 10000;
            qint64 best = std::numeric_limits<qint64>::max();
            for (qint64 k = before / loopUs - 1; k <= after / loopUs + 1; ++k) {
                const qint64 a = k * loopUs + from, b = k * loopUs + to;
                best = std::min(best, after < a ? a - after : before >= b ? before - b + 1 : 0);
            }
            return best;
        };

        // The device's clock at moments of wall time, and the frames in the order they came up.
        QElapsedTimer wall;
        std::vector<std::pair<qint64, qint64>> course;
        qint64 worst = 0;
        std::vector<std::pair<qint64, int>> seen; // wall time, frame
        wall.start();
        while (wall.elapsed() < 4000) {
            const qint64 before = dlg.GetSoundClockUSecs();
            QTest::qWait(2);
            const int frame = dlg.GetFrameOnShow();
            const qint64 after = dlg.GetSoundClockUSecs();
            QVERIFY(frame >= 1 && frame <= 10);
            worst = std::max(worst, driftFrom(frame, before, after));
            course.emplace_back(wall.nsecsElapsed() / 1000, after);
            if (seen.empty() || seen.back().second != frame)
                seen.emplace_back(course.back().first, frame);
        }
        // A sink may hold a new stream back a while before it plays it steadily: the pace
        // is taken over the last two seconds.
        const auto mid = std::find_if(course.begin(), course.end(), [&](const auto& point) {
            return point.first >= course.back().first - 2000000;
        });
        const qint64 clockRun = course.back().second - mid->second;
        const qint64 wallRun = course.back().first - mid->first;
        qInfo("%zu samples, the picture at most %lld us from the clock; the clock ran %lld us "
              "in the last %lld us of wall time, %lld us in all",
              course.size(), worst, clockRun, wallRun, course.back().second);
        QVERIFY2(worst <= 10000, "the picture strayed more than a hundredth from the clock");
        // The sink really played, at its real-time pace when fed (a busy machine may starve
        // it, which stops its clock), more than once round the loop.
        QVERIFY(clockRun > wallRun / 2 && clockRun < wallRun + wallRun / 20);
        QVERIFY(course.back().second > loop * 10000);
        // Once the clock is steady, the frames come up in order round the loop: one after
        // the other, or one skipped where the clock's estimate of the device's delay jumps.
        const auto steady = std::find_if(seen.begin(), seen.end(), [&](const auto& change) {
            return change.first >= mid->first;
        });
        QVERIFY(seen.end() - steady > 10);
        for (auto it = steady + 1; it != seen.end(); ++it) {
            const int step = (it->second - it[-1].second + 10) % 10;
            QVERIFY2(step == 1 || step == 2,
                     qPrintable(QString("frame %1 after %2").arg(it->second).arg(it[-1].second)));
        }

        dlg.done(0);
        QVERIFY(!player->IsPlaying());
        QCOMPARE(dlg.GetSoundClockUSecs(), qint64{-1});
    }

    // Each frame a scrub passes plays the stretch of sound under it, counted from the sound's
    // own start.
    void aScrubPlaysTheStretchUnderEachFrame() {
        CShellFixture f(6);
        const std::vector<int> times = {5, 0, 12, 7, 3, 9}; // the second takes the default 10
        for (int i = 0; i < 6; ++i)
            f.m_doc.SetFrameTime(i, times[std::size_t(i)]);
        AttachSound(f.m_doc, Ramp(1, CSoundPcm::SAMPLE_RATE), 2, 80);
        f.m_doc.SetModifiedFlag(false);
        f.m_pCanvas->SoundChanged();
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        const int y = strip.GetRulerRect().center().y();
        const auto over = [&](int i) { return QPoint(strip.GetCellRect(i).center().x(), y); };
        QWidget* port = strip.viewport();
        const auto stretch = [&] {
            auto* player = f.m_pCanvas->findChild<CSoundPlayer*>();
            return player ? player->GetStretch() : std::make_pair(-1, -1);
        };
        SendMouse(port, QEvent::MouseButtonPress, over(3), Qt::LeftButton);
        QCOMPARE(stretch(), std::make_pair(5 + 10 + 12 - 5, 7));
        SendMouse(port, QEvent::MouseMove, over(0), Qt::LeftButton);
        QCOMPARE(stretch(), std::make_pair(-5, 5));
        SendMouse(port, QEvent::MouseMove, over(5), Qt::LeftButton);
        QCOMPARE(stretch(), std::make_pair(5 + 10 + 12 + 7 + 3 - 5, 9));
        if (!QMediaDevices::defaultAudioOutput().isNull()) {
            auto* player = f.m_pCanvas->findChild<CSoundPlayer*>();
            QVERIFY(player->IsPlaying());
            // A stretch played out lets the device go.
            QTRY_VERIFY_WITH_TIMEOUT(!player->IsPlaying(), 4000);
        }
        SendMouse(port, QEvent::MouseButtonRelease, over(5), Qt::NoButton);
        QVERIFY(!f.m_doc.IsModified());
    }
};

QTEST_MAIN(SoundPlaybackTest)
#include "SoundPlaybackTest.moc"
