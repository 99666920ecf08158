/*
 * Turns the animation's PCM into frames for the audio encoder on the video's sample clock. The
 * constructor places the sound at its start and cuts it at the earlier of its own end and the
 * pictures' end. GetNextFrame then hands out consecutive frames from m_nPosition, which starts at
 * zero, so there is silence before the start. It reads each sample through GetSample, which
 * applies the volume and returns zero outside the placed range. The returned frame is a single
 * reused AVFrame, so it must be sent before the next call.
 */
#include "VideoSound.h"

#include "SoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int SAMPLES_PER_HUNDREDTH = CSoundPcm::SAMPLE_RATE / 100;
// For encoders that take any size.
constexpr int DEFAULT_FRAME_SIZE = 1024;

} // namespace

// A negative start is treated as zero. A sound that would begin at or after the pictures' end gets
// start and end zero, so HasSound is false.
CVideoSoundFeed::CVideoSoundFeed(const CVideoSound& sound, int totalHundredths) : m_sound(sound) {
    if (sound.m_pPcm == nullptr || sound.m_pPcm->GetFrameCount() == 0)
        return;
    const std::int64_t videoEnd = std::int64_t{totalHundredths} * SAMPLES_PER_HUNDREDTH;
    m_nStart = std::int64_t{std::max(sound.m_nStartHundredths, 0)} * SAMPLES_PER_HUNDREDTH;
    m_nEnd =
        std::min(videoEnd, m_nStart + static_cast<std::int64_t>(sound.m_pPcm->GetFrameCount()));
    if (m_nEnd <= m_nStart)
        m_nStart = m_nEnd = 0;
}

int CVideoSoundFeed::GetChannels() const {
    return m_sound.m_pPcm != nullptr ? m_sound.m_pPcm->m_nChannels : 0;
}

// Samples are interleaved by channel. At volume 100, 16384 gives 0.5. Above 100 a value can exceed
// ±1, and only the S16 branch clamps it.
float CVideoSoundFeed::GetSample(std::int64_t position, int channel) const {
    if (position < m_nStart || position >= m_nEnd)
        return 0.0f;
    const CSoundPcm& pcm = *m_sound.m_pPcm;
    const std::size_t index =
        static_cast<std::size_t>(position - m_nStart) * static_cast<std::size_t>(pcm.m_nChannels) +
        static_cast<std::size_t>(channel);
    return static_cast<float>(pcm.m_samples[index]) * static_cast<float>(m_sound.m_nVolume) /
           (100.0f * 32768.0f);
}

AVFrame* CVideoSoundFeed::GetNextFrame(const AVCodecContext& codec, std::int64_t until,
                                       bool bLast) {
    // A frame_size of zero means the encoder takes frames of any size.
    const int frameSize = codec.frame_size > 0 ? codec.frame_size : DEFAULT_FRAME_SIZE;
    const std::int64_t available = std::min(until, m_nEnd) - m_nPosition;
    // With frameSize 1024 and 700 samples available, this waits for more unless bLast, in which
    // case a 700-sample frame follows.
    if (available <= 0 || (available < frameSize && !bLast))
        return nullptr;
    int count = static_cast<int>(std::min<std::int64_t>(available, frameSize));
    // Encoders that accept neither a short last frame nor variable sizes get a full frame padded
    // with silence. m_nPosition still advances only by count.
    const bool bPadded = count < frameSize &&
                         !(codec.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) &&
                         !(codec.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);

    if (!m_pFrame) {
        m_pFrame.reset(av_frame_alloc());
        if (!m_pFrame)
            throw std::bad_alloc();
    }
    AVFrame& frame = *m_pFrame;
    // The previous buffers may still be held by the encoder, so each frame gets fresh ones.
    av_frame_unref(&frame);
    frame.format = codec.sample_fmt;
    frame.sample_rate = codec.sample_rate;
    frame.nb_samples = bPadded ? frameSize : count;
    CheckAv(av_channel_layout_copy(&frame.ch_layout, &codec.ch_layout), "cannot set the channels");
    CheckAv(av_frame_get_buffer(&frame, 0), "cannot make a sound buffer");

    const int channels = codec.ch_layout.nb_channels;
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            const float value = i < count ? GetSample(m_nPosition + i, c) : 0.0f;
            switch (codec.sample_fmt) {
            case AV_SAMPLE_FMT_FLTP:
                reinterpret_cast<float*>(frame.data[c])[i] = value;
                break;
            case AV_SAMPLE_FMT_FLT:
                reinterpret_cast<float*>(frame.data[0])[i * channels + c] = value;
                break;
            // 0.5 becomes 16384, and the clamp keeps +1.0 at 32767.
            case AV_SAMPLE_FMT_S16:
                reinterpret_cast<std::int16_t*>(frame.data[0])[i * channels + c] =
                    static_cast<std::int16_t>(
                        std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
                break;
            default:
                throw CVideoFailure{ENOSYS, "the sound encoder wants a sample format this "
                                            "program does not write"};
            }
        }
    }
    frame.pts = m_nPosition;
    m_nPosition += count;
    return &frame;
}
