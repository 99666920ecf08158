#include "VideoCodecs.h"

#include "SoundDecoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cerrno>
#include <new>

namespace {

struct CDictionary {
    AVDictionary* m_pDict = nullptr;
    ~CDictionary() { av_dict_free(&m_pDict); }
    void Set(const char* key, const char* value) { av_dict_set(&m_pDict, key, value, 0); }
};

CodecContextPtr AllocateCodec(const char* name, const AVCodec*& codec) {
    codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr)
        throw CVideoFailure{ENOSYS, std::string("the encoder ") + name +
                                        " is not available in this FFmpeg"};
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        throw std::bad_alloc();
    return context;
}

void OpenCodec(AVCodecContext& context, const AVCodec& codec, CDictionary& settings) {
    const int result = avcodec_open2(&context, &codec, &settings.m_pDict);
    if (result < 0)
        CheckAv(result, (std::string("cannot start the encoder ") + codec.name).c_str());
}

} // namespace

void CheckAv(int result, const char* what) {
    if (result >= 0)
        return;
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    // FFmpeg's own errors are tags, not errno values.
    int error = -result;
    if (error <= 0 || error >= 4096)
        error = EIO;
    throw CVideoFailure{error, std::string(what) + " (" + text + ")"};
}

void QuietenLibraries() {
    // The encoders' statistics are not for the user; errors come back as results.
    if (av_log_get_level() > AV_LOG_ERROR)
        av_log_set_level(AV_LOG_ERROR);
}

CodecContextPtr OpenVideoCodec(const CVideoOptions& options, int width, int height,
                               bool bGlobalHeader) {
    const bool bMp4 = options.m_format == EVideoFormat::Mp4;
    const char* name = bMp4 ? (options.m_bLossless ? "libx264rgb" : "libx264") : "libvpx-vp9";
    const AVCodec* codec = nullptr;
    CodecContextPtr context = AllocateCodec(name, codec);
    context->width = width;
    context->height = height;
    // Frames carry their own times: no frame rate, so nothing is dropped or repeated.
    context->time_base = VIDEO_TIME_BASE;
    if (bGlobalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    CDictionary settings;
    if (options.m_bLossless) {
        // Both pictures keep RGB as it is: every painted pixel decodes back exactly.
        context->pix_fmt = bMp4 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_GBRP;
        if (bMp4)
            settings.Set("qp", "0");
        else
            settings.Set("lossless", "1");
    } else {
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->color_range = AVCOL_RANGE_MPEG;
        context->colorspace = AVCOL_SPC_SMPTE170M; // what the RGB conversion uses
        settings.Set("crf", "18");
        if (!bMp4)
            context->bit_rate = 0; // constant quality
    }
    if (bMp4) {
        settings.Set("tune", "animation");
        // Without reordering each picture's decode time is its show time, so every reader
        // takes the stream's length from the frames' times (with B-frames some report the
        // length of the reordering shift instead).
        context->max_b_frames = 0;
    } else {
        settings.Set("deadline", "good");
        settings.Set("cpu-used", "4");
        settings.Set("row-mt", "1");
    }
    OpenCodec(*context, *codec, settings);
    return context;
}

CodecContextPtr OpenAudioCodec(EVideoFormat format, int channels, bool bGlobalHeader) {
    const bool bMp4 = format == EVideoFormat::Mp4;
    const AVCodec* codec = nullptr;
    CodecContextPtr context = AllocateCodec(bMp4 ? "aac" : "libopus", codec);
    context->sample_rate = CSoundPcm::SAMPLE_RATE;
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_fmt =
        codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    context->bit_rate = (bMp4 ? 96000 : 64000) * channels;
    context->time_base = AVRational{1, CSoundPcm::SAMPLE_RATE};
    if (bGlobalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    CDictionary settings;
    OpenCodec(*context, *codec, settings);
    return context;
}

FramePtr AllocateVideoFrame(const AVCodecContext& codec) {
    FramePtr frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    frame->format = codec.pix_fmt;
    frame->width = codec.width;
    frame->height = codec.height;
    CheckAv(av_frame_get_buffer(frame.get(), 0), "cannot make a picture buffer");
    return frame;
}
