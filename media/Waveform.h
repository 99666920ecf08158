// A sound summarised for drawing it under the frames: one peak per hundredth of a second,
// the unit of the frames' time exposures.
#pragma once

#include "SoundDecoder.h"

#include <cstdint>
#include <vector>

struct CWaveform {
    // The largest absolute sample of each hundredth over both channels, 0..255.
    std::vector<std::uint8_t> m_peaks;
};

CWaveform SummariseSound(const CSoundPcm& pcm);
