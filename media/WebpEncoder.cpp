// Animated WebP through libwebp's animation encoder. Lossless with exact pixels, so every
// frame reads back as painted. The encoder folds a frame equal to the one before into that
// one's duration; such frames are put back afterwards, each as one unchanged pixel, so
// every frame keeps its own place and time as in the GIF. An animation of one frame is a
// still picture (libwebp's muxer makes it one), which viewers show for good.
#include "WebpEncoder.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

CFileResult Failure(const std::filesystem::path& path, int error, const std::string& what) {
    CFileResult result;
    result.m_nError = error;
    result.m_strMessage = "Cannot export the animated WebP " + path.string() + ": " + what + ".";
    return result;
}

struct CEncoderDeleter {
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

// Frees the picture's pixel buffers on every way out of the scope, including after a failed import
// or encode.
struct CPictureGuard {
    WebPPicture m_picture;
    CPictureGuard() { WebPPictureInit(&m_picture); }
    ~CPictureGuard() { WebPPictureFree(&m_picture); }
};

struct CDataGuard {
    WebPData m_data;
    CDataGuard() { WebPDataInit(&m_data); }
    ~CDataGuard() { WebPDataClear(&m_data); }
};

struct CMuxDeleter {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};
using CMuxPtr = std::unique_ptr<WebPMux, CMuxDeleter>;

// Which frames equal the one before.
std::vector<bool> FindRepeatedFrames(const CMonoAnimation& animation) {
    // This derives a row of whole 16-pixel units of two bytes each, so a width of 20 takes 4 bytes
    // a row. Only these bytes are compared.
    const std::size_t bytes = (static_cast<std::size_t>(animation.m_nWidth) + 15) / 16 * 2 *
                              static_cast<std::size_t>(animation.m_nHeight);
    std::vector<bool> repeated(animation.m_frames.size(), false);
    for (std::size_t i = 1; i < animation.m_frames.size(); ++i)
        repeated[i] = std::memcmp(animation.m_frames[i - 1].m_pBits, animation.m_frames[i].m_pBits,
                                  bytes) == 0;
    return repeated;
}

// A still lossless picture of one pixel in the colour of the frame's top left pixel.
bool EncodeOnePixel(const CMonoFrameRef& frame, const CExportColours& colours,
                    const WebPConfig& config, std::vector<std::uint8_t>& out) {
    // The frame equals the one before, so redrawing only its top-left pixel without blending
    // leaves the canvas unchanged.
    const bool white = (frame.m_pBits[0] & 0x80) != 0;
    const std::uint32_t rgb = white ? colours.m_paper : colours.m_ink;
    const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(rgb >> 16),
                                  static_cast<std::uint8_t>(rgb >> 8),
                                  static_cast<std::uint8_t>(rgb), 255};
    CPictureGuard picture;
    picture.m_picture.use_argb = 1;
    picture.m_picture.width = 1;
    picture.m_picture.height = 1;
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    picture.m_picture.writer = WebPMemoryWrite;
    picture.m_picture.custom_ptr = &memory;
    const bool ok = WebPPictureImportRGBA(&picture.m_picture, rgba, 4) &&
                    WebPEncode(&config, &picture.m_picture);
    if (ok)
        out.assign(memory.mem, memory.mem + memory.size);
    WebPMemoryWriterClear(&memory);
    return ok;
}

// The encoder's file with the folded frames put back after the ones they followed, and
// every frame's own duration.
bool RestoreRepeatedFrames(const CMonoAnimation& animation, const std::vector<bool>& repeated,
                           const CExportColours& colours, const WebPConfig& config, int width,
                           int height, CDataGuard& data) {
    // WebPMuxCreate with copy_data 0 reads data's bytes in place. That is why encoded is reset
    // before data is cleared below.
    CMuxPtr encoded(WebPMuxCreate(&data.m_data, 0));
    CMuxPtr out(WebPMuxNew());
    // Frames that are all the same come out as a still picture.
    WebPMuxAnimParams params{0xFFFFFFFF, 0};
    if (encoded)
        WebPMuxGetAnimationParams(encoded.get(), &params);
    if (!encoded || !out || WebPMuxSetAnimationParams(out.get(), &params) != WEBP_MUX_OK ||
        WebPMuxSetCanvasSize(out.get(), width, height) != WEBP_MUX_OK)
        return false;
    // Counts the encoder's frames used so far. WebPMuxGetFrame numbers them from 1, and only
    // frames that are not repeats consume one.
    std::uint32_t nth = 0;
    std::vector<std::uint8_t> pixel;
    for (std::size_t i = 0; i < animation.m_frames.size(); ++i) {
        const CMonoFrameRef& frame = animation.m_frames[i];
        WebPMuxFrameInfo info;
        std::memset(&info, 0, sizeof info);
        WebPMuxError pushed;
        if (repeated[i]) {
            if (!EncodeOnePixel(frame, colours, config, pixel))
                return false;
            info.bitstream = {pixel.data(), pixel.size()};
            info.id = WEBP_CHUNK_ANMF;
            info.dispose_method = WEBP_MUX_DISPOSE_NONE;
            info.blend_method = WEBP_MUX_NO_BLEND;
            // Durations are in milliseconds, 10 per hundredth.
            info.duration = 10 * frame.m_nTime;
            pushed = WebPMuxPushFrame(out.get(), &info, 1);
        } else {
            if (WebPMuxGetFrame(encoded.get(), ++nth, &info) != WEBP_MUX_OK)
                return false;
            // A still image from the encoder becomes an animation frame so it can stand beside the
            // restored ones.
            if (info.id == WEBP_CHUNK_IMAGE) {
                info.id = WEBP_CHUNK_ANMF;
                info.dispose_method = WEBP_MUX_DISPOSE_NONE;
                info.blend_method = WEBP_MUX_NO_BLEND;
            }
            info.duration = 10 * frame.m_nTime;
            pushed = WebPMuxPushFrame(out.get(), &info, 1);
            // The frame was pushed with copy_data 1, so the bitstream obtained from the encoder's
            // file can be cleared now.
            WebPDataClear(&info.bitstream);
        }
        if (pushed != WEBP_MUX_OK)
            return false;
    }
    // The encoder folded exactly the repeated frames, or this is not its file.
    WebPMuxFrameInfo extra;
    // A frame left over means the encoder did not fold exactly the frames found repeated, and the
    // rebuilt file would be wrong.
    if (WebPMuxGetFrame(encoded.get(), nth + 1, &extra) == WEBP_MUX_OK) {
        WebPDataClear(&extra.bitstream);
        return false;
    }
    encoded.reset();
    WebPDataClear(&data.m_data);
    return WebPMuxAssemble(out.get(), &data.m_data) == WEBP_MUX_OK;
}

} // namespace

// The order is: check the input, open the writer, encode every painted frame with its start time,
// close with the end time, assemble, put back folded frames, write and commit. Every failure
// before the write discards the writer.
CFileResult EncodeAnimatedWebp(const std::filesystem::path& path, const CMonoAnimation& animation,
                               const CExportColours& colours, int scale,
                               const MediaProgress& progress) {
    if (animation.m_frames.empty() || animation.m_nWidth <= 0 || animation.m_nHeight <= 0)
        return Failure(path, EINVAL, "the animation has no frames");
    if (scale < 1 || scale > 8)
        return Failure(path, EINVAL, "the scale must be 1 to 8, not " + std::to_string(scale));
    const int width = animation.m_nWidth * scale;
    const int height = animation.m_nHeight * scale;
    // The limit applies to the scaled size, so a 6000-pixel side at scale 3 is refused.
    if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION)
        return Failure(path, EOVERFLOW,
                       "the picture is larger than a WebP can hold (16383 pixels a side)");
    for (const CMonoFrameRef& frame : animation.m_frames)
        if (frame.m_pBits == nullptr || frame.m_nTime <= 0)
            return Failure(path, EINVAL, "a frame has no picture or no time");

    // A target that cannot be written is refused before the encoding starts.
    CSafeFileWriter writer(path);
    if (!writer.GetResult().IsOk())
        return writer.GetResult();

    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) {
        writer.Discard();
        return Failure(path, ENOSYS, "libwebp does not match the version it was built with");
    }
    options.anim_params.loop_count = 0; // for ever, like the GIF
    options.minimize_size = 0;
    options.allow_mixed = 0;
    // exact keeps the colour of fully transparent pixels. With lossless, every frame decodes to
    // the painted pixels.
    config.lossless = 1;
    config.exact = 1;
    config.quality = 75;
    config.method = 4;

    std::unique_ptr<WebPAnimEncoder, CEncoderDeleter> encoder(
        WebPAnimEncoderNew(width, height, &options));
    if (!encoder) {
        writer.Discard();
        return Failure(path, ENOMEM, "there is not enough memory");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> rgba;
    // Timestamps are the frames' start times in milliseconds: times of 10 and 5 put them at 0 and
    // 100.
    long long timestamp = 0; // milliseconds
    const int total = static_cast<int>(animation.m_frames.size());
    try {
        rgba.resize(rowBytes * static_cast<std::size_t>(height));
        for (int i = 0; i < total; ++i) {
            const CMonoFrameRef& frame = animation.m_frames[static_cast<std::size_t>(i)];
            // WebPAnimEncoderAdd takes an int, so the start time is checked before each frame is
            // added.
            if (timestamp > std::numeric_limits<int>::max()) {
                writer.Discard();
                return Failure(path, EOVERFLOW, "the animation is too long for a WebP");
            }
            PaintScaledFrame(frame.m_pBits, animation.m_nWidth, animation.m_nHeight, scale, colours,
                             width, height, rgba.data(), rowBytes);
            CPictureGuard picture;
            picture.m_picture.use_argb = 1;
            picture.m_picture.width = width;
            picture.m_picture.height = height;
            if (!WebPPictureImportRGBA(&picture.m_picture, rgba.data(),
                                       static_cast<int>(rowBytes)) ||
                !WebPAnimEncoderAdd(encoder.get(), &picture.m_picture, static_cast<int>(timestamp),
                                    &config)) {
                writer.Discard();
                return Failure(path, ENOMEM,
                               std::string("the frame could not be encoded (") +
                                   WebPAnimEncoderGetError(encoder.get()) + ")");
            }
            timestamp += 10LL * frame.m_nTime;
            if (progress && !progress(i + 1, total)) {
                writer.Discard();
                return Failure(path, ECANCELED, "the export was stopped");
            }
        }
    } catch (const std::bad_alloc&) {
        writer.Discard();
        return Failure(path, ENOMEM, "there is not enough memory");
    }
    CDataGuard data;
    // The closing null frame at the end time gives the last frame its duration.
    if (timestamp > std::numeric_limits<int>::max() ||
        !WebPAnimEncoderAdd(encoder.get(), nullptr, static_cast<int>(timestamp), nullptr) ||
        !WebPAnimEncoderAssemble(encoder.get(), &data.m_data)) {
        writer.Discard();
        return Failure(path, ENOMEM,
                       std::string("the file could not be assembled (") +
                           WebPAnimEncoderGetError(encoder.get()) + ")");
    }
    const std::vector<bool> repeated = FindRepeatedFrames(animation);
    // Rebuilding is needed only when some frame was folded. A single frame is also passed through
    // the mux, which turns the encoder's still image into an animation frame.
    if ((repeated.size() == 1 ||
         std::find(repeated.begin(), repeated.end(), true) != repeated.end()) &&
        !RestoreRepeatedFrames(animation, repeated, colours, config, width, height, data)) {
        writer.Discard();
        return Failure(path, ENOMEM, "the repeated frames could not be kept apart");
    }
    if (!writer.Write(data.m_data.bytes, data.m_data.size))
        return writer.GetResult();
    return writer.Commit();
}
