/*
 * Reduces a sound to one byte per hundredth of a second: the largest absolute sample over all
 * channels of each block, scaled so full scale reads 255.
 */
#include "Waveform.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::size_t FRAMES_PER_HUNDREDTH = CSoundPcm::SAMPLE_RATE / 100;

// Full scale either way is 255; rounded to the nearest step so a half-scale click reads 128.
std::uint8_t ScalePeak(int peak) {
    // A peak of 16384 gives (4177920 + 16383) / 32767 = 128, and a peak of 32768 gives 255.
    return static_cast<std::uint8_t>(std::min(255, (peak * 255 + 16383) / 32767));
}

} // namespace

CWaveform SummariseSound(const CSoundPcm& pcm) {
    CWaveform wave;
    if (pcm.m_nChannels <= 0)
        return wave;
    const auto channels = static_cast<std::size_t>(pcm.m_nChannels);
    const std::size_t frames = pcm.GetFrameCount();
    wave.m_peaks.reserve(static_cast<std::size_t>(pcm.GetHundredths()));
    for (std::size_t first = 0; first < frames; first += FRAMES_PER_HUNDREDTH) {
        // The last block may be shorter than a hundredth and still gets its own peak.
        const std::size_t end = std::min(frames, first + FRAMES_PER_HUNDREDTH) * channels;
        int peak = 0;
        for (std::size_t i = first * channels; i < end; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(pcm.m_samples[i])));
        wave.m_peaks.push_back(ScalePeak(peak));
    }
    return wave;
}
