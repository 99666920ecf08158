// DecodeSound: the file's bytes demuxed and decoded with libavformat and libavcodec from
// memory, and resampled with libswresample to 48000 Hz signed 16-bit interleaved.
#include "SoundDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

// What an animation keeps: half an hour, far beyond any scene, and about 350 MB of stereo.
constexpr std::size_t MAX_SOUND_FRAMES = std::size_t{30} * 60 * CSoundPcm::SAMPLE_RATE;
// Only the containers and codecs of the formats we offer are probed and decoded, so hostile
// bytes meet a handful of well-worn parsers rather than all of FFmpeg's.
constexpr const char* FORMAT_WHITELIST = "wav,flac,ogg,mp3";
constexpr int AVIO_BUFFER_SIZE = 64 * 1024;

CFileResult Failure(int error, const std::string& text) {
    CFileResult result;
    result.m_nError = error;
    result.m_strMessage = text;
    return result;
}

CFileResult NotASound(const std::string& name) {
    return Failure(EINVAL, name + " is not a sound file that can be read (WAV, FLAC, Ogg Vorbis, "
                                  "Opus or MP3).");
}

CFileResult TooLong(const std::string& name) {
    return Failure(EFBIG, name + " is longer than 30 minutes, the longest sound an animation "
                                 "keeps.");
}

void QuietFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The bytes in memory as FFmpeg's input.
struct CMemoryInput {
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
};

int ReadMemory(void* opaque, std::uint8_t* buffer, int size) {
    auto& in = *static_cast<CMemoryInput*>(opaque);
    const std::size_t left = in.m_nSize - in.m_nPos;
    if (left == 0)
        return AVERROR_EOF;
    const std::size_t n = std::min(left, static_cast<std::size_t>(std::max(size, 0)));
    std::memcpy(buffer, in.m_pData + in.m_nPos, n);
    in.m_nPos += n;
    return static_cast<int>(n);
}

std::int64_t SeekMemory(void* opaque, std::int64_t offset, int whence) {
    auto& in = *static_cast<CMemoryInput*>(opaque);
    const auto size = static_cast<std::int64_t>(in.m_nSize);
    if (whence & AVSEEK_SIZE)
        return size;
    std::int64_t to;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        to = offset;
        break;
    case SEEK_CUR:
        to = static_cast<std::int64_t>(in.m_nPos) + offset;
        break;
    case SEEK_END:
        to = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (to < 0 || to > size)
        return AVERROR(EINVAL);
    in.m_nPos = static_cast<std::size_t>(to);
    return to;
}

struct CAvioFree {
    void operator()(AVIOContext* p) const {
        av_freep(&p->buffer);
        avio_context_free(&p);
    }
};
struct CFormatClose {
    void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CCodecFree {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct CSwrFree {
    void operator()(SwrContext* p) const { swr_free(&p); }
};
struct CPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct CFrameFree {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};

bool IsPcm(AVCodecID id) {
    return id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// The extension that names the container and codec, or empty for a pair we do not offer;
// with bContainerOnly, whether the container is one of ours at all.
std::string ExtensionOf(const char* format, AVCodecID codec, bool bContainerOnly = false) {
    const std::string name = format ? format : "";
    if (bContainerOnly)
        return name == "wav" || name == "flac" || name == "mp3" || name == "ogg" ? name : "";
    if (name == "wav" && IsPcm(codec))
        return "wav";
    if (name == "flac" && codec == AV_CODEC_ID_FLAC)
        return "flac";
    if (name == "mp3" && codec == AV_CODEC_ID_MP3)
        return "mp3";
    if (name == "ogg" && codec == AV_CODEC_ID_OPUS)
        return "opus";
    if (name == "ogg" && (codec == AV_CODEC_ID_VORBIS || codec == AV_CODEC_ID_FLAC))
        return "ogg";
    return {};
}

// The decoded frames resampled and appended to the pcm; the resampler follows the frames'
// own rate, layout and sample format, which a chained Ogg file may change on the way.
class CResampleSink {
public:
    explicit CResampleSink(CSoundPcm& pcm) : m_pcm(pcm) {}
    ~CResampleSink() { av_channel_layout_uninit(&m_inLayout); }
    CResampleSink(const CResampleSink&) = delete;
    CResampleSink& operator=(const CResampleSink&) = delete;

    // False when the frame cannot be taken: a layout no resampler takes, or too long.
    bool Take(const AVFrame* frame) {
        if (!Prepare(frame))
            return false;
        return Convert(frame->extended_data, frame->nb_samples);
    }
    bool Drain() { return !m_pSwr || Convert(nullptr, 0); }
    bool IsTooLong() const { return m_bTooLong; }

private:
    bool Prepare(const AVFrame* frame) {
        if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0)
            return false;
        if (m_pSwr && frame->sample_rate == m_nRate && frame->format == m_nFormat &&
            av_channel_layout_compare(&frame->ch_layout, &m_inLayout) == 0)
            return true;
        if (m_pSwr && !Drain())
            return false;
        av_channel_layout_uninit(&m_inLayout);
        // Channels without named places get the usual ones, so a matrix down to stereo exists.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&m_inLayout, frame->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&m_inLayout, &frame->ch_layout) < 0)
            return false;
        const int channels = m_inLayout.nb_channels == 1 ? 1 : 2;
        if (m_pcm.m_nChannels != 0 && m_pcm.m_nChannels != channels)
            return false; // a stream that turns from mono to stereo is not one sound
        m_pcm.m_nChannels = channels;
        AVChannelLayout out{};
        av_channel_layout_default(&out, channels);
        SwrContext* swr = nullptr;
        const int made = swr_alloc_set_opts2(
            &swr, &out, AV_SAMPLE_FMT_S16, CSoundPcm::SAMPLE_RATE, &m_inLayout,
            static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&out);
        m_pSwr.reset(swr);
        if (made < 0 || swr_init(m_pSwr.get()) < 0) {
            m_pSwr.reset();
            return false;
        }
        m_nRate = frame->sample_rate;
        m_nFormat = frame->format;
        return true;
    }

    bool Convert(const std::uint8_t* const* in, int count) {
        const int room = swr_get_out_samples(m_pSwr.get(), count);
        if (room < 0)
            return false;
        // Measured before allocating: a tiny rate can make a few bytes into hours.
        const std::size_t have = m_pcm.GetFrameCount();
        if (have + static_cast<std::size_t>(room) > MAX_SOUND_FRAMES + CSoundPcm::SAMPLE_RATE) {
            m_bTooLong = true;
            return false;
        }
        const auto channels = static_cast<std::size_t>(m_pcm.m_nChannels);
        m_pcm.m_samples.resize((have + static_cast<std::size_t>(room)) * channels);
        auto* out = reinterpret_cast<std::uint8_t*>(m_pcm.m_samples.data() + have * channels);
        const int made =
            swr_convert(m_pSwr.get(), &out, room, const_cast<const std::uint8_t**>(in), count);
        m_pcm.m_samples.resize((have + static_cast<std::size_t>(std::max(made, 0))) * channels);
        if (made < 0)
            return false;
        if (m_pcm.GetFrameCount() > MAX_SOUND_FRAMES) {
            m_bTooLong = true;
            return false;
        }
        return true;
    }

    CSoundPcm& m_pcm;
    std::unique_ptr<SwrContext, CSwrFree> m_pSwr;
    AVChannelLayout m_inLayout{};
    int m_nRate = 0;
    bool m_bTooLong = false;
    int m_nFormat = -1;
};

enum class EDecode { Ok, NotSound, TooLong };

// Everything read from the packets through the decoder into the sink. Single damaged
// packets are skipped, as players do; what decodes is kept.
EDecode DecodeStream(AVFormatContext& format, int stream, AVCodecContext& codec,
                     CResampleSink& sink) {
    const std::unique_ptr<AVPacket, CPacketFree> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, CFrameFree> frame(av_frame_alloc());
    if (!packet || !frame)
        throw std::bad_alloc();
    auto receive = [&]() -> bool {
        for (;;) {
            const int got = avcodec_receive_frame(&codec, frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return true; // a damaged frame; the next packet goes on
            const bool bTaken = sink.Take(frame.get());
            av_frame_unref(frame.get());
            if (!bTaken)
                return false;
        }
    };
    for (;;) {
        const int read = av_read_frame(&format, packet.get());
        if (read < 0)
            break; // the end, or bytes that end mid-packet: what came before is the sound
        if (packet->stream_index == stream && avcodec_send_packet(&codec, packet.get()) >= 0 &&
            !receive()) {
            av_packet_unref(packet.get());
            return sink.IsTooLong() ? EDecode::TooLong : EDecode::NotSound;
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(&codec, nullptr);
    if (!receive() || !sink.Drain())
        return sink.IsTooLong() ? EDecode::TooLong : EDecode::NotSound;
    return EDecode::Ok;
}

} // namespace

CFileResult DecodeSound(const std::vector<std::uint8_t>& bytes, const std::string& name,
                        CSoundPcm& pcm, std::string* extension) {
    QuietFfmpegLog();
    pcm = CSoundPcm();
    if (bytes.empty())
        return NotASound(name);
    CMemoryInput input{bytes.data(), bytes.size()};
    auto* buffer = static_cast<unsigned char*>(av_malloc(AVIO_BUFFER_SIZE));
    if (!buffer)
        throw std::bad_alloc();
    std::unique_ptr<AVIOContext, CAvioFree> avio(
        avio_alloc_context(buffer, AVIO_BUFFER_SIZE, 0, &input, ReadMemory, nullptr, SeekMemory));
    if (!avio) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    // Probed first: a format the bytes only faintly resemble (a few stray MP3 sync words in a
    // picture) is not taken for a sound.
    const AVInputFormat* probed = nullptr;
    const int score = av_probe_input_buffer2(avio.get(), &probed, name.c_str(), nullptr, 0, 0);
    if (score < AVPROBE_SCORE_RETRY || probed == nullptr ||
        ExtensionOf(probed->name, AV_CODEC_ID_NONE, true).empty())
        return NotASound(name);
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        throw std::bad_alloc();
    opened->pb = avio.get();
    opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", FORMAT_WHITELIST, 0);
    const int openResult = avformat_open_input(&opened, nullptr, probed, &options);
    av_dict_free(&options);
    if (openResult < 0) // frees the context itself
        return NotASound(name);
    const std::unique_ptr<AVFormatContext, CFormatClose> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return NotASound(name);
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr)
        return NotASound(name);
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const std::string found = ExtensionOf(format->iformat->name, parameters->codec_id);
    if (found.empty())
        return NotASound(name);

    const std::unique_ptr<AVCodecContext, CCodecFree> codec(avcodec_alloc_context3(decoder));
    if (!codec)
        throw std::bad_alloc();
    codec->thread_count = 1;
    if (avcodec_parameters_to_context(codec.get(), parameters) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return NotASound(name);

    EDecode decoded;
    {
        CResampleSink sink(pcm);
        decoded = DecodeStream(*format, stream, *codec, sink);
    }
    if (decoded == EDecode::Ok && pcm.GetFrameCount() == 0)
        decoded = EDecode::NotSound;
    if (decoded != EDecode::Ok) {
        pcm = CSoundPcm();
        return decoded == EDecode::TooLong ? TooLong(name) : NotASound(name);
    }
    pcm.m_samples.shrink_to_fit();
    if (extension)
        *extension = found;
    return {};
}
