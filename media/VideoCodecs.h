// The encoders behind the video export, opened with this program's settings: H.264 (or
// lossless RGB H.264) with AAC for MP4, VP9 with Opus for WebM. Internal to media: the
// FFmpeg types stay in this library.
#pragma once

#include "VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

// A step of the export that failed: errno and what could not be done, for the message.
struct CVideoFailure {
    int m_nError;
    std::string m_strWhat;
};

// Throws CVideoFailure for a negative FFmpeg result, naming the step.
void CheckAv(int result, const char* what);

struct CCodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct CFrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct CPacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CCodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, CFrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, CPacketDeleter>;

// Time bases: pictures in hundredths of a second, sound in samples.
constexpr AVRational VIDEO_TIME_BASE{1, 100};

// Keeps the libraries' progress notes off stderr.
void QuietenLibraries();

// width and height are even. bGlobalHeader when the container keeps the codec's headers.
CodecContextPtr OpenVideoCodec(const CVideoOptions& options, int width, int height,
                               bool bGlobalHeader);
// channels is 1 or 2; the rate is the sound's.
CodecContextPtr OpenAudioCodec(EVideoFormat format, int channels, bool bGlobalHeader);

// A frame of the codec's own size and format with its buffers.
FramePtr AllocateVideoFrame(const AVCodecContext& codec);
