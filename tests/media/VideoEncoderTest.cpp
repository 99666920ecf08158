// Videos read back with FFmpeg's own demuxers and decoders: every frame's timestamp, the
// frame count, exact pixels of the lossless setting, the sound's length, and no file after
// a stop.
#include "VideoEncoder.h"
#include "MonoPicture.h"
#include "ScratchFolder.h"
#include "SoundDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace {

// What FFmpeg finds in a file.
struct CDecodedVideo {
    // Stay 0 when the file has no picture stream; otherwise they are the picture stream's coded
    // size from its codec parameters, which can be larger than the painted animation.
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::string m_strVideoCodec;
    // One entry per decoded picture, in the order the decoder hands them out, taken from
    // best_effort_timestamp and rescaled from the stream's time base.
    std::vector<std::int64_t> m_pts; // hundredths
    // Each picture converted to packed RGB24 with no row padding, so pixel (x, y) starts at byte
    // (y * width + x) * 3.
    std::vector<std::vector<std::uint8_t>> m_rgb;
    std::int64_t m_nDuration = -1;       // the file's, in hundredths
    // Left at -1 when the picture stream's duration is AV_NOPTS_VALUE.
    std::int64_t m_nStreamDuration = -1; // the picture stream's where the file keeps one
    std::string m_strAudioCodec;
    // Counts nb_samples, that is sample frames per channel, so a stereo and a mono sound of equal
    // length give the same count.
    std::int64_t m_nAudioSamples = 0;   // decoded, at 48000 Hz
    std::int64_t m_nAudioDuration = -1; // the sound stream's, in samples, where kept
};

// av_rescale_q rounds to the nearest step; for example 700 in a 1/1000 time base gives 70
// hundredths.
std::int64_t ToHundredths(std::int64_t value, AVRational base) {
    return av_rescale_q(value, base, AVRational{1, 100});
}

// Sends one packet, or flushes when packet is nullptr, then drains every frame the decoder has
// ready. Sound frames are only counted, while pictures get a timestamp and an RGB copy. A failed
// send ends this call through ASSERT_GE, which returns from this helper and not from the calling
// test.
void Decode(AVCodecContext* codec, AVPacket* packet, AVFrame* frame, const AVStream* stream,
            CDecodedVideo& out) {
    ASSERT_GE(avcodec_send_packet(codec, packet), 0);
    // The loop ends when the decoder asks for more input or reports end of stream; after a
    // flushing send, end of stream ends it.
    while (avcodec_receive_frame(codec, frame) >= 0) {
        if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
            out.m_nAudioSamples += frame->nb_samples;
            continue;
        }
        out.m_pts.push_back(ToHundredths(frame->best_effort_timestamp, stream->time_base));
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame->width) * frame->height * 3);
        // A context is made for each frame because the source format and size are read from that
        // frame. Point sampling at the same size means no filter blends neighbouring pixels, which
        // the exact-pixel checks of the lossless test rely on.
        SwsContext* sws = sws_getContext(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        std::uint8_t* planes[] = {rgb.data()};
        // A stride of exactly width * 3 keeps the rows packed, matching the indexing used in the
        // tests.
        const int strides[] = {frame->width * 3};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
        sws_freeContext(sws);
        out.m_rgb.push_back(std::move(rgb));
    }
}

// Opens the file, probes it, opens one decoder per stream and records sizes, codec names and
// durations. It then feeds every packet to its own stream's decoder and finally flushes each
// decoder. If the open fails, the failure is recorded and the defaults come back.
CDecodedVideo ReadVideo(const std::filesystem::path& path) {
    CDecodedVideo out;
    AVFormatContext* format = nullptr;
    EXPECT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0) << path;
    if (format == nullptr)
        return out;
    // Probing fills in the codec parameters and durations that the container header alone may not
    // give.
    avformat_find_stream_info(format, nullptr);
    // Indexed by stream index so that each packet's stream_index picks its decoder.
    std::vector<AVCodecContext*> codecs(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        codecs[i] = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codecs[i], parameters);
        EXPECT_EQ(avcodec_open2(codecs[i], decoder, nullptr), 0);
        // Every stream that is not video is recorded as the sound stream; if there were several,
        // the last one would win.
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            out.m_nWidth = parameters->width;
            out.m_nHeight = parameters->height;
            out.m_strVideoCodec = avcodec_get_name(parameters->codec_id);
            const AVStream* stream = format->streams[i];
            if (stream->duration != AV_NOPTS_VALUE)
                out.m_nStreamDuration = ToHundredths(stream->duration, stream->time_base);
        } else {
            out.m_strAudioCodec = avcodec_get_name(parameters->codec_id);
            const AVStream* stream = format->streams[i];
            if (stream->duration != AV_NOPTS_VALUE)
                out.m_nAudioDuration =
                    av_rescale_q(stream->duration, stream->time_base, {1, 48000});
        }
    }
    // AV_TIME_BASE_Q is microseconds, so 1000000 becomes 100 hundredths.
    out.m_nDuration = ToHundredths(format->duration, AV_TIME_BASE_Q);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // av_read_frame returns a negative value at end of file or on error. Each packet is decoded
    // before it is unreferenced so that the same packet can be reused.
    while (av_read_frame(format, packet) >= 0) {
        const int index = packet->stream_index;
        Decode(codecs[index], packet, frame, format->streams[index], out);
        av_packet_unref(packet);
    }
    // Flushing after all packets drains the frames the decoders still hold back. A context is
    // freed only after its flush.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        Decode(codecs[i], nullptr, frame, format->streams[i], out);
        avcodec_free_context(&codecs[i]);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return out;
}

// Frames of width × height, frame i with a black pixel at (i mod width, i mod height) and a
// black bottom row, so each differs from its neighbours.
class CTestAnimation {
public:
    // Builds one bitmap per entry in times, starting all white (0xFF) and clearing bits for black.
    // For example, frame 13 of a 16 × 12 animation gets its dot at (13, 1).
    CTestAnimation(int width, int height, const std::vector<int>& times) {
        m_animation.m_nWidth = width;
        m_animation.m_nHeight = height;
        const std::size_t stride = GetMonoStride(width);
        for (std::size_t i = 0; i < times.size(); ++i) {
            std::vector<std::uint8_t> bits(stride * static_cast<std::size_t>(height), 0xFF);
            SetBlack(bits, width, static_cast<int>(i) % width, static_cast<int>(i) % height);
            for (int x = 0; x < width; ++x)
                SetBlack(bits, width, x, height - 1);
            m_bits.push_back(std::move(bits));
        }
        // The frames point into m_bits, so the animation from Get is only usable while this object
        // lives.
        for (std::size_t i = 0; i < times.size(); ++i)
            m_animation.m_frames.push_back({m_bits[i].data(), times[i]});
    }
    const CMonoAnimation& Get() const { return m_animation; }
    // Bits run from the most significant bit and 0 means black; for x = 10, the code reads byte 1
    // and shifts right by 5.
    bool IsBlack(std::size_t frame, int x, int y) const {
        const std::size_t stride = GetMonoStride(m_animation.m_nWidth);
        return !((m_bits[frame][static_cast<std::size_t>(y) * stride + (x >> 3)] >> (7 - (x & 7))) &
                 1);
    }

private:
    // Clears the bit for x; for x = 3 the mask is ~0x10.
    static void SetBlack(std::vector<std::uint8_t>& bits, int width, int x, int y) {
        bits[static_cast<std::size_t>(y) * GetMonoStride(width) + (x >> 3)] &=
            static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
    }
    std::vector<std::vector<std::uint8_t>> m_bits;
    CMonoAnimation m_animation;
};

// A 440 Hz tone at 48000 Hz with peak 12000, with the same value on every channel. frames counts
// sample frames per channel, so 24000 is half a second.
CSoundPcm MakeSine(int channels, int frames) {
    CSoundPcm pcm;
    pcm.m_nChannels = channels;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm.m_samples.push_back(
                static_cast<std::int16_t>(12000 * std::sin(2 * 3.14159265 * 440 * i / 48000.0)));
    return pcm;
}

const char* Extension(EVideoFormat format) {
    return format == EVideoFormat::Mp4 ? "mp4" : "webm";
}

// Start of each frame as a running sum; {1, 7, 100, 3} gives {0, 1, 8, 108}, the presentation
// times the decoder should report in hundredths.
std::vector<std::int64_t> StartTimes(const std::vector<int>& times) {
    std::vector<std::int64_t> starts;
    std::int64_t total = 0;
    for (const int time : times) {
        starts.push_back(total);
        total += time;
    }
    return starts;
}

class VideoEncoderTest : public ::testing::TestWithParam<EVideoFormat> {};

} // namespace

// Covers both lossless settings with mixed long and one-hundredth frames. It checks that each
// picture starts at the sum of the earlier time exposures and that the file lasts their total.
TEST_P(VideoEncoderTest, EachFrameShowsForItsTimeExposure) {
    CScratchFolder folder("video");
    // Totals are 111, 10 and 267 hundredths.
    const std::vector<std::vector<int>> timings = {{1, 7, 100, 3}, {10}, {3, 3, 250, 1, 1, 9}};
    for (const bool lossless : {false, true}) {
        for (const auto& times : timings) {
            const CTestAnimation animation(16, 12, times);
            CVideoOptions options;
            options.m_format = GetParam();
            options.m_bLossless = lossless;
            // The same path is written again on every pass.
            const auto path = folder.GetPath() / (std::string("t.") + Extension(GetParam()));
            const CFileResult result = EncodeVideo(path, animation.Get(), options, {}, {});
            ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
            const CDecodedVideo video = ReadVideo(path);
            EXPECT_EQ(video.m_strVideoCodec, GetParam() == EVideoFormat::Mp4 ? "h264" : "vp9");
            EXPECT_EQ(video.m_pts, StartTimes(times)) << "lossless " << lossless;
            const int total = std::accumulate(times.begin(), times.end(), 0);
            EXPECT_EQ(video.m_nDuration, total);
            // WebM keeps no length of its own for a stream.
            if (GetParam() == EVideoFormat::Mp4) {
                EXPECT_EQ(video.m_nStreamDuration, total);
            }
            // No sound was given, so no sound stream is expected.
            EXPECT_TRUE(video.m_strAudioCodec.empty());
        }
    }
}

// Odd sides are padded up to even, after scaling: 9 × 7 becomes 10 × 8, and at scale 3, 27 × 21
// becomes 28 × 22. Padding must show paper and every other pixel the ink or paper of its source
// pixel.
TEST_P(VideoEncoderTest, LosslessFramesAreThePaintedPixelsPaddedToEvenSides) {
    CScratchFolder folder("video");
    const CExportColours colours{0x123456, 0xFEDCBA};
    struct Case {
        int width, height, scale, outWidth, outHeight;
    };
    for (const Case c : {Case{9, 7, 1, 10, 8}, Case{9, 7, 3, 28, 22}, Case{16, 12, 1, 16, 12}}) {
        const CTestAnimation animation(c.width, c.height, {4, 5, 6});
        // Aggregate order: format, scale, colours, lossless.
        CVideoOptions options{GetParam(), c.scale, colours, true};
        const auto path = folder.GetPath() / (std::string("l.") + Extension(GetParam()));
        ASSERT_TRUE(EncodeVideo(path, animation.Get(), options, {}, {}).IsOk());
        const CDecodedVideo video = ReadVideo(path);
        ASSERT_EQ(video.m_nWidth, c.outWidth);
        ASSERT_EQ(video.m_nHeight, c.outHeight);
        ASSERT_EQ(video.m_rgb.size(), 3u);
        for (std::size_t f = 0; f < 3; ++f) {
            int wrong = 0;
            for (int y = 0; y < c.outHeight; ++y)
                for (int x = 0; x < c.outWidth; ++x) {
                    const std::uint8_t* p =
                        &video.m_rgb[f][(static_cast<std::size_t>(y) * c.outWidth + x) * 3];
                    // Packs the pixel as 0xRRGGBB, the same layout as the export colours.
                    const std::uint32_t rgb = std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2];
                    // Integer division maps an output pixel back to its source pixel; at scale 3,
                    // output x 26 reads source x 8.
                    const int sx = x / c.scale, sy = y / c.scale;
                    // Source coordinates past the animation's sides are padding and expect paper.
                    const bool ink = sx < c.width && sy < c.height && animation.IsBlack(f, sx, sy);
                    wrong += rgb != (ink ? colours.m_ink : colours.m_paper);
                }
            EXPECT_EQ(wrong, 0) << "frame " << f << " at scale " << c.scale;
        }
    }
}

// Two sounds on a one-second video: a stereo half second starting at 0, and a mono half second
// starting at 70, whose expected length is the whole 48000 samples.
TEST_P(VideoEncoderTest, SoundIsMuxedFromItsStartAndCutAtTheEnd) {
    CScratchFolder folder("video");
    // 20 + 30 + 50 = 100 hundredths.
    const CTestAnimation animation(16, 12, {20, 30, 50}); // one second
    struct Case {
        int channels, frames, start, expectedSamples;
    };
    // A sound shorter than the video; one starting later and cut at the end.
    for (const Case c : {Case{2, 24000, 0, 24000}, Case{1, 24000, 70, 48000}}) {
        const CSoundPcm pcm = MakeSine(c.channels, c.frames);
        CVideoOptions options;
        options.m_format = GetParam();
        const auto path = folder.GetPath() / (std::string("s.") + Extension(GetParam()));
        const CFileResult result =
            EncodeVideo(path, animation.Get(), options, CVideoSound{&pcm, c.start, 80}, {});
        ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
        const CDecodedVideo video = ReadVideo(path);
        EXPECT_EQ(video.m_strAudioCodec, GetParam() == EVideoFormat::Mp4 ? "aac" : "opus");
        // The sound encoder's priming must not shift the pictures.
        EXPECT_EQ(video.m_pts, (std::vector<std::int64_t>{0, 20, 50}));
        // MP4 states the length; the decoder gives whole AAC frames. Opus trims its own.
        const std::int64_t length =
            video.m_nAudioDuration >= 0 ? video.m_nAudioDuration : video.m_nAudioSamples;
        EXPECT_EQ(length, c.expectedSamples) << "start " << c.start;
        // Allows 1024 samples, the length of one AAC frame.
        EXPECT_NEAR(static_cast<double>(video.m_nAudioSamples), c.expectedSamples, 1024);
    }
}

// A file named like the output already exists. The progress callback stops the encode at the
// second frame, and afterwards the old bytes must remain and the folder must hold exactly one
// entry.
TEST_P(VideoEncoderTest, StopLeavesTheOldFileAndOnlyIt) {
    CScratchFolder folder("video");
    const CTestAnimation animation(16, 12, {5, 5, 5, 5});
    const auto path = folder.GetPath() / (std::string("old.") + Extension(GetParam()));
    std::ofstream(path) << "old";
    CVideoOptions options;
    options.m_format = GetParam();
    int calls = 0;
    const CFileResult result =
        EncodeVideo(path, animation.Get(), options, {}, [&calls](int done, int total) {
            EXPECT_EQ(total, 4);
            EXPECT_EQ(done, ++calls);
            // Returns true for done 1 and false for done 2, so exactly two calls are expected.
            return done < 2;
        });
    EXPECT_EQ(result.m_nError, ECANCELED);
    EXPECT_EQ(calls, 2);
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    // A count of 1 means nothing was left beside the old file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.GetPath()), {}), 1);
}

// Scales 0 and 9 and an animation with no frames each give EINVAL, and the scale errors name the
// path. No file may appear.
TEST_P(VideoEncoderTest, RefusesWhatItCannotEncode) {
    CScratchFolder folder("video");
    const auto path = folder.GetPath() / (std::string("r.") + Extension(GetParam()));
    const CTestAnimation animation(16, 12, {5});
    for (const int scale : {0, 9}) {
        const CFileResult result =
            EncodeVideo(path, animation.Get(), CVideoOptions{GetParam(), scale, {}, false}, {}, {});
        EXPECT_EQ(result.m_nError, EINVAL);
        EXPECT_NE(result.m_strMessage.find(path.string()), std::string::npos);
    }
    // An empty times list gives an animation with zero frames.
    EXPECT_EQ(EncodeVideo(path, CTestAnimation(16, 12, {}).Get(), {}, {}, {}).m_nError, EINVAL);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The third argument names each instance by its file extension, giving mp4 and webm.
INSTANTIATE_TEST_SUITE_P(Formats, VideoEncoderTest,
                         ::testing::Values(EVideoFormat::Mp4, EVideoFormat::Webm),
                         [](const auto& info) { return std::string(Extension(info.param)); });
