// EncodeVideo: paints each frame, converts it to the codec's pictures, encodes pictures and
// sound and muxes them in memory; the finished bytes go through the safe writer.
#include "VideoEncoder.h"

#include "MemoryOutput.h"
#include "SoundDecoder.h"
#include "VideoCodecs.h"
#include "VideoSound.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdint>
#include <map>
#include <new>
#include <vector>

namespace {

// The feed and the sound's time base count samples while picture times are in hundredths, so a pts
// in hundredths times this is the first sample that belongs after it.
constexpr int SAMPLES_PER_HUNDREDTH = CSoundPcm::SAMPLE_RATE / 100;

struct CFormatDeleter {
    void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};
struct CScalerDeleter {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// Adds one only to odd sizes, because the encoder needs even sizes: 75 becomes 76 and 76 stays 76.
// The extra row or column lies outside the painted animation.
int RoundUpEven(int value) {
    return value + (value & 1);
}

// One stream of the file: its encoder and what it has been sent.
struct CStream {
    CodecContextPtr m_pCodec;
    AVStream* m_pStream = nullptr;
};

// Holds all the state of one export. The constructor only works out sizes and where the sound
// falls. Encode opens everything, then runs the pictures and the sound through Send into the
// muxer. GetBytes is meaningful only after Encode has returned true.
class CVideoMuxer {
public:
    CVideoMuxer(const CMonoAnimation& animation, const CVideoOptions& options,
                const CVideoSound& sound);
    // Throws CVideoFailure; false when progress asked to stop.
    bool Encode(const MediaProgress& progress);
    const std::vector<std::uint8_t>& GetBytes() { return m_output.GetBytes(); }

private:
    void Open();
    void EncodePicture(const CMonoFrameRef& frame, std::int64_t pts);
    void EncodeSoundUntil(std::int64_t sample, bool bLast);
    // Sends frame (null: the end) and writes every packet the encoder has ready.
    void Send(CStream& stream, const AVFrame* frame);

    // The animation and the options are kept by reference, so both must outlive the muxer.
    // EncodeVideo's locals do.
    const CMonoAnimation& m_animation;
    const CVideoOptions& m_options;
    // This is declared before m_sound on purpose, because m_sound's initialiser reads it and
    // members are initialised in declaration order.
    int m_nTotalHundredths = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // This is declared before m_pFormat, so it is destroyed after the format context that writes
    // through its I/O context.
    CMemoryOutput m_output;
    std::unique_ptr<AVFormatContext, CFormatDeleter> m_pFormat;
    CStream m_video;
    CStream m_audio;
    CVideoSoundFeed m_sound;
    std::unique_ptr<SwsContext, CScalerDeleter> m_pScaler;
    FramePtr m_pPicture;
    // One packet is reused for every packet received from either encoder.
    // av_interleaved_write_frame takes its data and leaves it blank for the next receive.
    PacketPtr m_pPacket;
    std::vector<std::uint8_t> m_rgba;
    // Each picture's time by its pts, for its packet: the last one's duration ends the file.
    std::map<std::int64_t, int> m_times;
};

// The sum is taken in 64 bits and must stay small enough that total times SAMPLES_PER_HUNDREDTH
// fits in an int for the sample clock. A longer animation throws here, inside the constructor, and
// EncodeVideo turns that into an EOVERFLOW result.
int SumTimes(const CMonoAnimation& animation) {
    std::int64_t total = 0;
    for (const CMonoFrameRef& frame : animation.m_frames)
        total += frame.m_nTime;
    if (total > INT32_MAX / SAMPLES_PER_HUNDREDTH)
        throw CVideoFailure{EOVERFLOW, "the animation is too long for a video"};
    return static_cast<int>(total);
}

// With a width of 25 and a scale of 3, the width is 75 rounded up to 76.
CVideoMuxer::CVideoMuxer(const CMonoAnimation& animation, const CVideoOptions& options,
                         const CVideoSound& sound)
    : m_animation(animation), m_options(options), m_nTotalHundredths(SumTimes(animation)),
      m_nWidth(RoundUpEven(animation.m_nWidth * options.m_nScale)),
      m_nHeight(RoundUpEven(animation.m_nHeight * options.m_nScale)),
      m_sound(sound, m_nTotalHundredths) {}

// The order matters. Each codec is opened before its parameters are copied to its stream, and
// every stream exists before avformat_write_header, which may change the streams' time bases. The
// scaler, the frame and the packet depend on the opened video codec.
void CVideoMuxer::Open() {
    const bool bMp4 = m_options.m_format == EVideoFormat::Mp4;
    AVFormatContext* format = nullptr;
    CheckAv(avformat_alloc_output_context2(&format, nullptr, bMp4 ? "mp4" : "webm", nullptr),
            "cannot start the file's muxer");
    // The context is owned at once, so a throw from any later step still frees it.
    m_pFormat.reset(format);
    // With AVFMT_FLAG_CUSTOM_IO the muxer writes into the memory output and opens no file of its
    // own.
    format->pb = m_output.GetContext();
    // The same animation gives the same bytes: no random segment id, no library version.
    format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    // The sound encoders start before zero by their priming; shifting everything to hide
    // that would move the pictures off their times.
    format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    const bool bGlobalHeader = format->oformat->flags & AVFMT_GLOBALHEADER;

    m_video.m_pCodec = OpenVideoCodec(m_options, m_nWidth, m_nHeight, bGlobalHeader);
    m_video.m_pStream = avformat_new_stream(format, nullptr);
    if (m_video.m_pStream == nullptr)
        throw std::bad_alloc();
    // This only asks for hundredths. Send rescales every packet to whatever time base the header
    // left on the stream.
    m_video.m_pStream->time_base = VIDEO_TIME_BASE;
    CheckAv(avcodec_parameters_from_context(m_video.m_pStream->codecpar, m_video.m_pCodec.get()),
            "cannot describe the picture stream");

    if (m_sound.HasSound()) {
        m_audio.m_pCodec = OpenAudioCodec(m_options.m_format, m_sound.GetChannels(), bGlobalHeader);
        m_audio.m_pStream = avformat_new_stream(format, nullptr);
        if (m_audio.m_pStream == nullptr)
            throw std::bad_alloc();
        m_audio.m_pStream->time_base = m_audio.m_pCodec->time_base;
        CheckAv(
            avcodec_parameters_from_context(m_audio.m_pStream->codecpar, m_audio.m_pCodec.get()),
            "cannot describe the sound stream");
    }
    CheckAv(avformat_write_header(format, nullptr), "cannot write the file's header");

    // Source and target have the same size, so the scaler only converts RGBA to the codec's pixel
    // format.
    m_pScaler.reset(sws_getContext(m_nWidth, m_nHeight, AV_PIX_FMT_RGBA, m_nWidth, m_nHeight,
                                   m_video.m_pCodec->pix_fmt, SWS_BICUBIC, nullptr, nullptr,
                                   nullptr));
    if (!m_pScaler)
        throw CVideoFailure{ENOSYS, "cannot convert the pictures for the encoder"};
    m_pPicture = AllocateVideoFrame(*m_video.m_pCodec);
    m_pPacket.reset(av_packet_alloc());
    if (!m_pPacket)
        throw std::bad_alloc();
    // The product is formed in size_t so that a large width times height does not overflow an int.
    m_rgba.resize(static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight) * 4);
}

// Each frame is followed by draining the encoder. EAGAIN means it needs more input, and EOF comes
// only after the null flush frame. An encoder can hold pictures back and emit them late, so each
// video packet finds its duration by its pts in m_times and removes that entry.
void CVideoMuxer::Send(CStream& stream, const AVFrame* frame) {
    AVCodecContext& codec = *stream.m_pCodec;
    CheckAv(avcodec_send_frame(&codec, frame), "cannot encode the video");
    AVPacket& packet = *m_pPacket;
    for (;;) {
        const int result = avcodec_receive_packet(&codec, &packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return;
        CheckAv(result, "cannot encode the video");
        if (&stream == &m_video) {
            const auto time = m_times.find(packet.pts);
            if (time != m_times.end()) {
                packet.duration = time->second;
                m_times.erase(time);
            }
        }
        // Packets come out in the codec's time base, which is hundredths or samples, and the
        // stream may differ after the header.
        av_packet_rescale_ts(&packet, codec.time_base, stream.m_pStream->time_base);
        packet.stream_index = stream.m_pStream->index;
        CheckAv(av_interleaved_write_frame(m_pFormat.get(), &packet), "cannot write the video");
    }
}

// Each picture is painted at the scale into m_rgba, converted into the codec's frame, stamped and
// sent.
void CVideoMuxer::EncodePicture(const CMonoFrameRef& frame, std::int64_t pts) {
    PaintScaledFrame(frame.m_pBits, m_animation.m_nWidth, m_animation.m_nHeight, m_options.m_nScale,
                     m_options.m_colours, m_nWidth, m_nHeight, m_rgba.data(),
                     static_cast<std::size_t>(m_nWidth) * 4);
    AVFrame& picture = *m_pPicture;
    // The encoder may still hold the last picture's buffers.
    CheckAv(av_frame_make_writable(&picture), "cannot make a picture buffer");
    const std::uint8_t* source[] = {m_rgba.data()};
    const int sourceStride[] = {m_nWidth * 4};
    sws_scale(m_pScaler.get(), source, sourceStride, 0, m_nHeight, picture.data, picture.linesize);
    picture.pts = pts;
    picture.pkt_duration = frame.m_nTime;
    // A frame at pts 40 shown for 15 hundredths stores 15 under 40, and the packet with pts 40
    // later gets duration 15.
    m_times[pts] = frame.m_nTime;
    Send(m_video, &picture);
}

// This does nothing when there is no audio stream. Otherwise it sends every whole frame up to
// sample. With bLast it also sends the remainder and then the flush frame.
void CVideoMuxer::EncodeSoundUntil(std::int64_t sample, bool bLast) {
    if (!m_audio.m_pCodec)
        return;
    while (const AVFrame* frame = m_sound.GetNextFrame(*m_audio.m_pCodec, sample, bLast))
        Send(m_audio, frame);
    if (bLast)
        Send(m_audio, nullptr);
}

// The pts advances by each frame's time, so times of 10 and 5 put the pictures at 0 and 10. After
// the second picture the sound is fed up to sample 15 × SAMPLES_PER_HUNDREDTH.
bool CVideoMuxer::Encode(const MediaProgress& progress) {
    Open();
    const int total = static_cast<int>(m_animation.m_frames.size());
    std::int64_t pts = 0;
    for (int i = 0; i < total; ++i) {
        const CMonoFrameRef& frame = m_animation.m_frames[static_cast<std::size_t>(i)];
        EncodePicture(frame, pts);
        pts += frame.m_nTime;
        // The sound keeps pace with the pictures so the muxer interleaves them closely.
        EncodeSoundUntil(pts * SAMPLES_PER_HUNDREDTH, false);
        // Stopping leaves the file without its trailer, and EncodeVideo discards it.
        if (progress && !progress(i + 1, total))
            return false;
    }
    // The video is flushed before the sound's last frames so the muxer gets both streams' ends
    // before the trailer.
    Send(m_video, nullptr);
    EncodeSoundUntil(m_sound.GetEnd(), true);
    CheckAv(av_write_trailer(m_pFormat.get()), "cannot finish the video");
    return true;
}

CFileResult Failure(const std::filesystem::path& path, int error, const std::string& what) {
    CFileResult result;
    result.m_nError = error;
    result.m_strMessage = "Cannot export the video " + path.string() + ": " + what + ".";
    return result;
}

} // namespace

// The order is: check the input, open the writer, encode the whole file in memory, write it, and
// commit. Every failure after the writer is open discards it except a failed Write, which returns
// the writer's own result.
CFileResult EncodeVideo(const std::filesystem::path& path, const CMonoAnimation& animation,
                        const CVideoOptions& options, const CVideoSound& sound,
                        const MediaProgress& progress) {
    if (animation.m_frames.empty() || animation.m_nWidth <= 0 || animation.m_nHeight <= 0)
        return Failure(path, EINVAL, "the animation has no frames");
    if (options.m_nScale < 1 || options.m_nScale > 8)
        return Failure(path, EINVAL,
                       "the scale must be 1 to 8, not " + std::to_string(options.m_nScale));
    for (const CMonoFrameRef& frame : animation.m_frames)
        if (frame.m_pBits == nullptr || frame.m_nTime <= 0)
            return Failure(path, EINVAL, "a frame has no picture or no time");

    QuietenLibraries();
    // A target that cannot be written is refused before the encoding starts.
    CSafeFileWriter writer(path);
    if (!writer.GetResult().IsOk())
        return writer.GetResult();
    // The muxer lives inside the try, so its FFmpeg state is freed on every way out, before the
    // writer is committed or discarded.
    try {
        CVideoMuxer muxer(animation, options, sound);
        if (!muxer.Encode(progress)) {
            writer.Discard();
            return Failure(path, ECANCELED, "the export was stopped");
        }
        const std::vector<std::uint8_t>& bytes = muxer.GetBytes();
        if (!writer.Write(bytes.data(), bytes.size()))
            return writer.GetResult();
    } catch (const CVideoFailure& failure) {
        writer.Discard();
        return Failure(path, failure.m_nError, failure.m_strWhat);
    } catch (const std::bad_alloc&) {
        writer.Discard();
        return Failure(path, ENOMEM, "there is not enough memory");
    }
    return writer.Commit();
}
