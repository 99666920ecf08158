// Sound files of each offered format, encoded here with FFmpeg's own encoders from a known
// tone, come back at 48000 Hz with the tone in them; what is not a sound is refused by name.
#include "SoundDecoder.h"

#include "ScratchFolder.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979;

struct CTone {
    int rate;
    int channels;
    double seconds;
    double frequency;
};

// The tone's sample, channel c at half the amplitude of channel c - 1.
double ToneAt(const CTone& tone, long i, int c) {
    // Channel 0 has amplitude 0.5 and channel 1 has 0.25, which is why the stereo RMS ratio is
    // expected to be 2.
    return 0.5 / (1 << c) * std::sin(2 * PI * tone.frequency * static_cast<double>(i) / tone.rate);
}

// For planar formats each channel has its own plane indexed by i; packed formats interleave at i ×
// channels + c. Mapping to the packed format lets one switch serve both layouts.
void PutSample(AVFrame& frame, int i, int c, int channels, double v) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool bPlanar = av_sample_fmt_is_planar(format) != 0;
    const int at = bPlanar ? i : i * channels + c;
    std::uint8_t* plane = frame.extended_data[bPlanar ? c : 0];
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_S16:
        reinterpret_cast<std::int16_t*>(plane)[at] = static_cast<std::int16_t>(v * 32767);
        break;
    case AV_SAMPLE_FMT_S32:
        reinterpret_cast<std::int32_t*>(plane)[at] = static_cast<std::int32_t>(v * 2147483647.0);
        break;
    case AV_SAMPLE_FMT_FLT:
        reinterpret_cast<float*>(plane)[at] = static_cast<float>(v);
        break;
    default:
        // Formats the switch does not know fail the test and return without writing the sample.
        FAIL() << "sample format " << av_get_sample_fmt_name(format);
    }
}

// The tone encoded by the named encoder into the named container, as the file's bytes.
std::vector<std::uint8_t> EncodeTone(const char* encoderName, const char* formatName,
                                     const CTone& tone, const std::filesystem::path& path) {
    AVFormatContext* out = nullptr;
    EXPECT_GE(avformat_alloc_output_context2(&out, nullptr, formatName, path.c_str()), 0);
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    EXPECT_NE(encoder, nullptr) << encoderName;
    if (!out || !encoder)
        return {};
    AVStream* stream = avformat_new_stream(out, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    // The encoder's first listed sample format is used; PutSample must know it, or the test fails.
    codec->sample_fmt = encoder->sample_fmts[0];
    codec->sample_rate = tone.rate;
    av_channel_layout_default(&codec->ch_layout, tone.channels);
    codec->bit_rate = 128000;
    codec->time_base = {1, tone.rate};
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    EXPECT_GE(avcodec_open2(codec, encoder, nullptr), 0) << encoderName;
    avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    EXPECT_GE(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    EXPECT_GE(avformat_write_header(out, nullptr), 0);

    AVPacket* packet = av_packet_alloc();
    // Takes every packet the encoder has ready, converting timestamps from the codec's 1/rate time
    // base to the stream's, which the muxer may have changed when the header was written.
    auto drain = [&] {
        while (avcodec_receive_packet(codec, packet) >= 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(out, packet);
        }
    };
    // For example 0.5 s at 44100 Hz gives 22050 samples.
    const long total = std::lround(tone.seconds * tone.rate);
    // Encoders with a fixed frame size get frames of that size; a frame_size of 0 means any size
    // is accepted, and 1024 is used.
    const int chunk = codec->frame_size > 0 ? codec->frame_size : 1024;
    AVFrame* frame = av_frame_alloc();
    for (long done = 0; done < total; done += chunk) {
        frame->nb_samples = static_cast<int>(std::min<long>(chunk, total - done));
        // An encoder that needs full frames gets a padded last frame. With a frame size of 1152
        // and 22050 samples, 19 frames take 21888, and the last 162 samples are padded to 1152.
        if (codec->frame_size > 0 && !(encoder->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) &&
            frame->nb_samples < chunk && !(encoder->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
            frame->nb_samples = chunk; // padded with silence below
        frame->format = codec->sample_fmt;
        frame->sample_rate = tone.rate;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        // Called after format, count and layout are set, because it sizes the buffer from them;
        // av_frame_unref below frees it, so each round allocates afresh.
        EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
        for (int i = 0; i < frame->nb_samples; ++i)
            for (int c = 0; c < tone.channels; ++c)
                PutSample(*frame, i, c, tone.channels,
                          done + i < total ? ToneAt(tone, done + i, c) : 0.0);
        // pts counts samples, matching the 1/rate time base.
        frame->pts = done;
        EXPECT_GE(avcodec_send_frame(codec, frame), 0);
        drain();
        av_frame_unref(frame);
    }
    // A null frame tells the encoder to flush; the last drain collects its remaining packets
    // before the trailer is written.
    avcodec_send_frame(codec, nullptr);
    drain();
    av_write_trailer(out);
    avio_closep(&out->pb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_free_context(out);

    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Zero crossings per second of channel c in the middle half, halved: the tone's frequency.
double MeasuredFrequency(const CSoundPcm& pcm, int c) {
    const std::size_t frames = pcm.GetFrameCount();
    const auto n = static_cast<std::size_t>(pcm.m_nChannels);
    int crossings = 0;
    for (std::size_t i = frames / 4 + 1; i < frames * 3 / 4; ++i)
        crossings += (pcm.m_samples[(i - 1) * n + c] < 0) != (pcm.m_samples[i * n + c] < 0);
    return crossings / 2.0 / (static_cast<double>(frames / 2) / CSoundPcm::SAMPLE_RATE);
}

double Rms(const CSoundPcm& pcm, int c) {
    const std::size_t frames = pcm.GetFrameCount();
    const auto n = static_cast<std::size_t>(pcm.m_nChannels);
    double sum = 0;
    for (std::size_t i = frames / 4; i < frames * 3 / 4; ++i)
        sum += std::pow(pcm.m_samples[i * n + c], 2);
    // Divides by the middle half's frame count; the expected 0.5 × 32767 / √2 ≈ 11585 for a
    // full-scale tone shows the samples are in 16-bit range.
    return std::sqrt(sum / static_cast<double>(frames / 2));
}

} // namespace

TEST(SoundDecoderTest, DecodesEachFormatTo48kHzWithTheToneInIt) {
    struct Case {
        const char* extension;
        const char* encoder;
        const char* container;
        CTone tone;
        int expectedChannels;
    };
    // The rates of 44100, 22050, 32000 and 48000 Hz all have to come out at 48000 Hz.
    const Case cases[] = {
        {"wav", "pcm_s16le", "wav", {44100, 2, 0.5, 440}, 2},
        {"flac", "flac", "flac", {22050, 1, 0.5, 300}, 1},
        {"ogg", "libvorbis", "ogg", {44100, 2, 0.5, 440}, 2},
        {"opus", "libopus", "ogg", {48000, 2, 0.5, 440}, 2},
        {"mp3", "libmp3lame", "mp3", {44100, 1, 0.5, 500}, 1},
        // Surround comes down to stereo.
        {"wav", "pcm_s16le", "wav", {32000, 6, 0.5, 440}, 2},
    };
    CScratchFolder scratch("tvm-sound-");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + " " + std::to_string(c.tone.channels));
        const auto bytes =
            EncodeTone(c.encoder, c.container, c.tone, scratch.GetPath() / "tone.bin");
        ASSERT_FALSE(bytes.empty());
        CSoundPcm pcm;
        std::string extension;
        const CFileResult result = DecodeSound(bytes, "tone", pcm, &extension);
        ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(pcm.m_nChannels, c.expectedChannels);
        // Within the encoders' padding and the resampler's edges: 25 ms.
        EXPECT_NEAR(static_cast<double>(pcm.GetFrameCount()),
                    c.tone.seconds * CSoundPcm::SAMPLE_RATE, 1200.0);
        EXPECT_NEAR(MeasuredFrequency(pcm, 0), c.tone.frequency, c.tone.frequency * 0.03);
        if (c.tone.channels <= 2) {
            EXPECT_NEAR(Rms(pcm, 0), 0.5 * 32767 / std::sqrt(2.0), 1500.0);
        } else {
            // Six channels are mixed to two, so channel 0 is only required to carry the tone.
            EXPECT_GT(Rms(pcm, 0), 2000.0); // the mix is quieter, never silent
        }
        if (c.tone.channels == 2) {
            // Channel 1 was encoded at half channel 0's amplitude, so the ratio must be about 2.
            EXPECT_NEAR(Rms(pcm, 0) / Rms(pcm, 1), 2.0, 0.15);
        }
    }
}

TEST(SoundDecoderTest, RefusesWhatIsNotASoundByName) {
    // Pseudo-random bytes from a fixed seed, so every run feeds the same garbage.
    std::vector<std::uint8_t> garbage(8000);
    std::uint32_t seed = 12345;
    for (auto& b : garbage) {
        seed = seed * 1103515245 + 12345;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    const std::vector<std::uint8_t> wav = MakeWavBytes(1, 8000, 800);
    // A PNG signature and header chunk: a real file, but a picture.
    const std::vector<std::uint8_t> png = {
        0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I',  'H',  'D',  'R', 0,
        0,    0,   1,   0,   0,    0,    1,    8,    2, 0, 0, 0,  0x90, 0x77, 0x53, 0xDE};
    // The same PCM as a WAV with its header cut short, and an Ogg page cut off.
    const std::vector<std::uint8_t> cut(wav.begin(), wav.begin() + 30);
    const std::vector<std::uint8_t> oggOnly = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0};
    const struct {
        const char* label;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{"empty", {}},
                 {"garbage", garbage},
                 {"picture", png},
                 {"cut short", cut},
                 {"bare ogg page", oggOnly}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CSoundPcm pcm;
        // The message must quote the full name as given, here a path.
        const CFileResult result = DecodeSound(c.bytes, "/home/a/clip.wav", pcm);
        EXPECT_EQ(result.m_nError, EINVAL);
        EXPECT_NE(result.m_strMessage.find("/home/a/clip.wav is not a sound file"),
                  std::string::npos)
            << result.m_strMessage;
        EXPECT_EQ(pcm.GetFrameCount(), 0u);
    }
}

TEST(SoundDecoderTest, RefusesASmallFileThatWouldExpandBeyondHalfAnHour) {
    // 2000 samples at 1 Hz are 33 minutes: refused before the hours are allocated.
    const std::vector<std::uint8_t> wav = MakeWavBytes(1, 1, 2000);
    CSoundPcm pcm;
    const CFileResult result = DecodeSound(wav, "slow.wav", pcm);
    // Refused with EFBIG, and no samples are kept.
    EXPECT_EQ(result.m_nError, EFBIG);
    EXPECT_NE(result.m_strMessage.find("slow.wav is longer than 30 minutes"), std::string::npos)
        << result.m_strMessage;
    EXPECT_EQ(pcm.GetFrameCount(), 0u);
}
