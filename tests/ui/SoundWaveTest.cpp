// The sound's waveform under the frame strip: the stretch under each frame follows the frames'
// time exposures, squeezed into cells of one width or at the width of cells that follow time;
// no band without a sound; one summary per sound.
#include "ShellFixture.h"
#include "SoundDecoder.h"
#include "SoundTrack.h"

#include <QTest>

#include <vector>

namespace {

constexpr int HUNDREDTH = CSoundPcm::SAMPLE_RATE / 100;

// seconds of silence with a full-scale burst over the hundredths from..to.
std::shared_ptr<CSoundPcm> Burst(int hundredths, int from, int to) {
    auto pcm = std::make_shared<CSoundPcm>();
    pcm->m_nChannels = 1;
    pcm->m_samples.assign(static_cast<std::size_t>(hundredths) * HUNDREDTH, 0);
    for (int i = from * HUNDREDTH; i < to * HUNDREDTH; ++i)
        pcm->m_samples[static_cast<std::size_t>(i)] = i % 2 ? 32767 : -32768;
    return pcm;
}

void AttachSound(CTavimoroDoc& doc, std::shared_ptr<const CSoundPcm> pcm, int startFrame) {
    auto track = std::make_unique<CSoundTrack>();
    track->m_nStartFrame = startFrame;
    track->m_pPcm = std::move(pcm);
    doc.SetSound(std::move(track));
}

} // namespace

class SoundWaveTest : public QObject {
    Q_OBJECT

private slots:
    void eachFrameShowsTheStretchUnderIt() {
        CShellFixture f(4);
        const std::vector<int> times = {10, 20, 5, 15};
        for (int i = 0; i < 4; ++i)
            f.m_doc.SetFrameTime(i, times[std::size_t(i)]);
        QVERIFY(f.Show());
        CFrameStripList& strip = f.Strip();
        strip.Sync();
        QVERIFY(strip.GetWaveRect(0).isEmpty());
        const int heightWithout = strip.sizeHint().height();

        // From frame 2, a burst at the sound's hundredths 25..28: the first three
        // hundredths of frame 4's fifteen.
        AttachSound(f.m_doc, Burst(60, 25, 28), 2);
        f.m_pCanvas->SoundChanged();
        QCOMPARE(strip.sizeHint().height(), heightWithout + 32);
        const std::pair<int, int> stretches[] = {{-10, 10}, {0, 20}, {20, 5}, {25, 15}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(strip.GetSoundStretch(i), stretches[i]);

        const QColor ink = strip.palette().text().color();
        for (const bool bFollow : {false, true}) {
            strip.SetCellsFollowTime(bFollow);
            QTRY_VERIFY(strip.GetWaveRect(3).bottom() < strip.viewport()->height());
            for (int i = 0; i < 4; ++i) {
                const QRect cell = strip.GetCellRect(i), band = strip.GetWaveRect(i);
                QCOMPARE(band.left(), cell.left());
                QCOMPARE(band.width(), cell.width());
                QCOMPARE(band.top(), cell.bottom() + 1);
            }
            if (bFollow)
                QCOMPARE(strip.GetCellRect(3).width(), strip.GetCellRect(0).width() * 3 / 2);
            else
                QCOMPARE(strip.GetCellRect(3).width(), strip.GetCellRect(0).width());

            // Columns inked near the band's top: the burst's, and nothing else.
            const QImage shown = strip.viewport()->grab().toImage();
            const auto loud = [&](int i) {
                const QRect band = strip.GetWaveRect(i);
                int columns = 0;
                for (int x = band.left() + 1; x <= band.right(); ++x)
                    columns += QColor(shown.pixel(x, band.top() + 2)) == ink;
                return columns;
            };
            const int waveWidth = strip.GetWaveRect(3).width() - 1;
            QVERIFY2(std::abs(loud(3) - 3 * waveWidth / 15) <= 1,
                     qPrintable(QString("%1 loud columns of %2").arg(loud(3)).arg(waveWidth)));
            for (int i : {0, 1, 2})
                QCOMPARE(loud(i), 0);
            // Silence is a line through the middle where there is sound, nothing before it.
            const auto middleInk = [&](int i) {
                const QRect band = strip.GetWaveRect(i);
                int columns = 0;
                for (int x = band.left() + 1; x <= band.right(); ++x)
                    columns += QColor(shown.pixel(x, band.top() + 16)) == ink;
                return columns;
            };
            QCOMPARE(middleInk(0), 0);
            QCOMPARE(middleInk(1), strip.GetWaveRect(1).width() - 1);
        }

        // Times and modes changed, one summary; another sound, another.
        QCOMPARE(strip.GetSoundWave().GetSummariesMade(), 1);
        AttachSound(f.m_doc, Burst(10, 0, 1), 1);
        f.m_pCanvas->SoundChanged();
        QCOMPARE(strip.GetSoundWave().GetSummariesMade(), 2);
        QCOMPARE(strip.GetSoundStretch(1), std::make_pair(10, 20));
        f.m_doc.RemoveSound();
        f.m_pCanvas->SoundChanged();
        QVERIFY(strip.GetWaveRect(0).isEmpty());
        QCOMPARE(strip.sizeHint().height(), heightWithout);
    }
};

QTEST_MAIN(SoundWaveTest)
#include "SoundWaveTest.moc"
