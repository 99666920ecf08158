// Sound files decoded for the editor with FFmpeg's libraries: WAV, FLAC, Ogg/Vorbis, Opus and
// MP3, read from the file's bytes in memory (the animation keeps those bytes to save them
// beside itself), resampled to one rate so playback, the waveform and exports share it.
#pragma once

#include "SafeFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CSoundPcm {
    static constexpr int SAMPLE_RATE = 48000;
    int m_nChannels = 0;                 // 1 or 2
    std::vector<std::int16_t> m_samples; // interleaved, m_nChannels a sample frame

    std::size_t GetFrameCount() const {
        return m_nChannels > 0 ? m_samples.size() / static_cast<std::size_t>(m_nChannels) : 0;
    }
    // The length in hundredths of a second, rounded up.
    int GetHundredths() const {
        return static_cast<int>((GetFrameCount() * 100 + SAMPLE_RATE - 1) / SAMPLE_RATE);
    }
};

// The whole file's bytes decoded to SAMPLE_RATE, mono kept mono and anything with more
// channels mixed down to stereo. `name` names the file in messages only. A file that is not a
// sound the libraries can decode, or one too long to hold, is refused with the reason and
// leaves pcm empty. extension, when given, receives the extension that names the format
// found: "wav", "flac", "ogg" (Vorbis), "opus" or "mp3".
CFileResult DecodeSound(const std::vector<std::uint8_t>& bytes, const std::string& name,
                        CSoundPcm& pcm, std::string* extension = nullptr);
