#include "Waveform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int HUNDREDTH = CSoundPcm::SAMPLE_RATE / 100;

// frames sample frames of silence on channels channels.
CSoundPcm Silence(int channels, int frames) {
    CSoundPcm pcm;
    pcm.m_nChannels = channels;
    pcm.m_samples.assign(static_cast<std::size_t>(channels) * frames, 0);
    return pcm;
}

void Put(CSoundPcm& pcm, int frame, int channel, std::int16_t value) {
    pcm.m_samples[static_cast<std::size_t>(frame) * pcm.m_nChannels + channel] = value;
}

} // namespace

TEST(WaveformTest, OnePeakPerHundredthOverBothChannels) {
    struct Case {
        const char* name;
        CSoundPcm pcm;
        std::vector<std::uint8_t> peaks;
    };
    std::vector<Case> cases;
    cases.push_back({"silence", Silence(2, 3 * HUNDREDTH), {0, 0, 0}});

    // One sample at half scale in the third hundredth, at its last sample frame.
    CSoundPcm click = Silence(1, 5 * HUNDREDTH);
    Put(click, 3 * HUNDREDTH - 1, 0, -16384);
    cases.push_back({"mono click", click, {0, 0, 128, 0, 0}});

    // On the right channel only, at the first sample frame of the second hundredth.
    CSoundPcm right = Silence(2, 3 * HUNDREDTH);
    Put(right, HUNDREDTH, 1, 8192);
    cases.push_back({"stereo click on the right", right, {0, 64, 0}});

    // A square wave at full scale both ways: -32768 and 32767 both read as the top.
    CSoundPcm square = Silence(2, 2 * HUNDREDTH);
    for (int i = 0; i < 2 * HUNDREDTH; ++i)
        for (int c = 0; c < 2; ++c)
            Put(square, i, c, (i / 24) % 2 ? std::int16_t{32767} : std::int16_t{-32768});
    cases.push_back({"full-scale square", square, {255, 255}});

    // A last hundredth cut short still has its peak.
    CSoundPcm partial = Silence(1, 2 * HUNDREDTH + 7);
    Put(partial, 2 * HUNDREDTH + 6, 0, 32767);
    cases.push_back({"last partial hundredth", partial, {0, 0, 255}});

    cases.push_back({"nothing", CSoundPcm{}, {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CWaveform wave = SummariseSound(c.pcm);
        EXPECT_EQ(wave.m_peaks, c.peaks);
        EXPECT_EQ(static_cast<int>(wave.m_peaks.size()), c.pcm.GetHundredths());
    }
}
