// The animation's sound as an audio encoder takes it: silence before its start, its volume
// applied, cut where the pictures end, in frames of the encoder's size and sample format.
// Internal to media.
#pragma once

#include "VideoCodecs.h"

#include <cstdint>

class CVideoSoundFeed {
public:
    CVideoSoundFeed(const CVideoSound& sound, int totalHundredths);

    // False when no sample of the sound falls inside the video.
    bool HasSound() const { return m_nEnd > m_nStart; }
    int GetChannels() const;
    // Where the audio stream ends, in samples.
    std::int64_t GetEnd() const { return m_nEnd; }

    // The next frame for codec holding samples before until (clamped to the end): only a
    // whole frame unless bLast, when the rest comes as a shorter (or padded) last frame.
    // Null when there is none.
    AVFrame* GetNextFrame(const AVCodecContext& codec, std::int64_t until, bool bLast);

private:
    float GetSample(std::int64_t position, int channel) const;

    const CVideoSound& m_sound;
    std::int64_t m_nStart = 0; // the sound's first sample, in samples of the video
    std::int64_t m_nEnd = 0;
    std::int64_t m_nPosition = 0;
    FramePtr m_pFrame;
};
