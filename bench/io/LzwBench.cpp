// LZW encode and decode of whole animations of line-art frames, in megapixels per second,
// beside giflib doing the same frames and memcpy of the same frame bytes.
#include "LzwCodec.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Frames are 1-bit and use the same padded rows as the GIF benchmark. m_nFrameBytes is stride ×
// height.
struct CAnimation {
    int m_nWidth;
    int m_nHeight;
    std::size_t m_nFrameBytes;
    std::vector<Bytes> m_frames;

    // This is the pixel count over all frames; for 160 × 120 × 500 it is 9.6 million.
    std::size_t GetPixels() const {
        return static_cast<std::size_t>(m_nWidth) * m_nHeight * m_frames.size();
    }
};

// Pen strokes on white that move a little from frame to frame: a ball, a horizon and a few
// hatching lines, with a thicker outline.
CAnimation MakeLineArt(int width, int height, int frames) {
    // Rows are padded to whole 16-bit words. 160 pixels give 20 bytes, and 1024 pixels give 128.
    const std::size_t stride = (static_cast<std::size_t>(width) + 15) / 16 * 2;
    CAnimation anim{width, height, stride * height, {}};
    for (int f = 0; f < frames; ++f) {
        Bytes bits(anim.m_nFrameBytes, 0xFF);
        // The ring has radius height / 5 and moves 3 px a frame within the middle half of the
        // width. For 160 × 120 the centre runs from x = 40 to x = 119 with r = 24.
        const int cx = width / 4 + (f * 3) % (width / 2), cy = height / 2, r = height / 5;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                const bool ink = std::abs(d2 - r * r) < 3 * r ||
                                 y == height * 3 / 4 + (x / 7 + f) % 2 ||
                                 (y > height * 3 / 4 && (x + y + f) % 23 == 0);
                if (ink)
                    bits[y * stride + x / 8] &= static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
            }
        anim.m_frames.push_back(std::move(bits));
    }
    return anim;
}

// Noise, the worst case: short strings and a table that fills and clears again and again.
CAnimation MakeNoise(int width, int height, int frames) {
    const std::size_t stride = (static_cast<std::size_t>(width) + 15) / 16 * 2;
    CAnimation anim{width, height, stride * height, {}};
    // The fixed seed gives the same noise on every run. Only the top byte is kept, because the low
    // bits of a power-of-two linear congruential generator repeat with short periods.
    std::uint32_t state = 12345;
    for (int f = 0; f < frames; ++f) {
        Bytes bits(anim.m_nFrameBytes);
        for (std::uint8_t& byte : bits) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<std::uint8_t>(state >> 24);
        }
        anim.m_frames.push_back(std::move(bits));
    }
    return anim;
}

// All three animations are built on the first call. Arg 1 is 1024 × 1024 × 20 ≈ 21 Mpx, and any
// arg above 1 selects the noise.
const CAnimation& GetAnimation(int which) {
    static const CAnimation small = MakeLineArt(160, 120, 500);
    static const CAnimation large = MakeLineArt(1024, 1024, 20);
    static const CAnimation noise = MakeNoise(320, 240, 100);
    return which == 0 ? small : which == 1 ? large : noise;
}

// kIsRate makes this pixels per second of run time. The label reads like "500 frames of 160x120".
void Report(benchmark::State& state, const CAnimation& anim) {
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(anim.GetPixels()) *
                                                     static_cast<double>(state.iterations()) / 1e6,
                                                 benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(anim.m_frames.size()) + " frames of " +
                   std::to_string(anim.m_nWidth) + "x" + std::to_string(anim.m_nHeight));
}

std::vector<Bytes> EncodeAll(const CAnimation& anim) {
    CLzwEncoder encoder;
    std::vector<Bytes> streams;
    for (const Bytes& frame : anim.m_frames) {
        // The output gets four times the frame size in room and is then trimmed to the length the
        // encoder reports.
        Bytes stream(4 * frame.size());
        const CLzwResult result = encoder.Encode(
            frame.data(), frame.size(), static_cast<std::size_t>(anim.m_nWidth) * anim.m_nHeight,
            anim.m_nWidth, 1, stream.data(), stream.size());
        stream.resize(result.m_nLength);
        streams.push_back(std::move(stream));
    }
    return streams;
}

void BM_LzwEncode(benchmark::State& state) {
    const CAnimation& anim = GetAnimation(static_cast<int>(state.range(0)));
    // One encoder and one output buffer are reused for every frame and iteration, so each encode
    // overwrites the previous stream.
    CLzwEncoder encoder;
    Bytes stream(4 * anim.m_nFrameBytes);
    const std::size_t pixels = static_cast<std::size_t>(anim.m_nWidth) * anim.m_nHeight;
    std::size_t total = 0;
    for (auto _ : state) {
        for (const Bytes& frame : anim.m_frames) {
            const CLzwResult result = encoder.Encode(
                frame.data(), frame.size(), pixels, anim.m_nWidth, 1, stream.data(), stream.size());
            if (!result.IsOk())
                state.SkipWithError(GetLzwStatusText(result.m_nStatus));
            // total adds up the compressed bytes over all iterations.
            total += result.m_nLength;
        }
        benchmark::DoNotOptimize(stream.data());
    }
    Report(state, anim);
    // The numerator and denominator span the same iterations, so the ratio is raw frame bytes per
    // compressed byte. A 9,600-byte frame that compresses to 1,200 bytes gives 8.
    state.counters["ratio"] =
        static_cast<double>(anim.m_nFrameBytes * anim.m_frames.size() * state.iterations()) /
        static_cast<double>(total);
}
BENCHMARK(BM_LzwEncode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_LzwDecode(benchmark::State& state) {
    const CAnimation& anim = GetAnimation(static_cast<int>(state.range(0)));
    // The streams are encoded once, outside timing, and each iteration decodes all of them into
    // the same frame buffer.
    const std::vector<Bytes> streams = EncodeAll(anim);
    CLzwDecoder decoder;
    Bytes frame(anim.m_nFrameBytes);
    const std::size_t pixels = static_cast<std::size_t>(anim.m_nWidth) * anim.m_nHeight;
    for (auto _ : state) {
        for (const Bytes& stream : streams) {
            const CLzwResult result = decoder.Decode(stream.data(), stream.size(), pixels,
                                                     anim.m_nWidth, 1, frame.data(), frame.size());
            if (!result.IsOk())
                state.SkipWithError(GetLzwStatusText(result.m_nStatus));
        }
        benchmark::DoNotOptimize(frame.data());
    }
    Report(state, anim);
}
BENCHMARK(BM_LzwDecode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor: copying the same frame bytes once.
void BM_MemcpyPeer(benchmark::State& state) {
    const CAnimation& anim = GetAnimation(static_cast<int>(state.range(0)));
    Bytes frame(anim.m_nFrameBytes);
    for (auto _ : state) {
        for (const Bytes& source : anim.m_frames) {
            std::memcpy(frame.data(), source.data(), source.size());
            benchmark::DoNotOptimize(frame.data());
            // ClobberMemory makes each copy count as observed, so copies of successive frames are
            // not dropped or merged.
            benchmark::ClobberMemory();
        }
    }
    Report(state, anim);
}
// The noise animation is left out of this benchmark.
BENCHMARK(BM_MemcpyPeer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- giflib on the same frames, one colour index per pixel as it takes them ----

std::vector<Bytes> ToIndices(const CAnimation& anim) {
    // The stride is recovered from the frame size, which gives the same padded value used to draw
    // the frames.
    const std::size_t stride = anim.m_nFrameBytes / anim.m_nHeight;
    std::vector<Bytes> out;
    for (const Bytes& bits : anim.m_frames) {
        Bytes indices(static_cast<std::size_t>(anim.m_nWidth) * anim.m_nHeight);
        for (int y = 0; y < anim.m_nHeight; ++y)
            for (int x = 0; x < anim.m_nWidth; ++x)
                indices[y * anim.m_nWidth + x] = (bits[y * stride + x / 8] >> (7 - x % 8)) & 1;
        out.push_back(std::move(indices));
    }
    return out;
}

// giflib calls this with the Bytes handed to EGifOpen as UserData and counts every byte as
// written.
int WriteToMemory(GifFileType* gif, const GifByteType* data, int size) {
    auto* bytes = static_cast<Bytes*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + size);
    return size;
}

struct CMemoryReader {
    const Bytes* m_pBytes;
    std::size_t m_nPos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int size) {
    auto* reader = static_cast<CMemoryReader*>(gif->UserData);
    // Near the end of the buffer this returns fewer bytes than asked, and at the end it returns 0.
    const std::size_t n =
        std::min(static_cast<std::size_t>(size), reader->m_pBytes->size() - reader->m_nPos);
    std::memcpy(out, reader->m_pBytes->data() + reader->m_nPos, n);
    reader->m_nPos += n;
    return static_cast<int>(n);
}

// One single-image GIF per frame; the framing is a few dozen bytes beside the image data.
bool EncodeWithGiflib(const Bytes& indices, int width, int height, Bytes& file) {
    // The output is cleared so that each frame's GIF replaces the previous one in the same
    // storage.
    file.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(&file, WriteToMemory, &error);
    if (!gif)
        return false;
    static const GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    // The steps are the screen (colour resolution 1, background 0), one full-size non-interlaced
    // image with no local map, and every pixel in a single EGifPutLine call. Each step runs only
    // if the one before succeeded.
    bool ok = EGifPutScreenDesc(gif, width, height, 1, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK &&
              EGifPutLine(gif, const_cast<GifPixelType*>(indices.data()), width * height) == GIF_OK;
    // The file is closed even when a step failed, and a failed close also fails the result.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok;
}

void BM_GiflibEncodePeer(benchmark::State& state) {
    const CAnimation& anim = GetAnimation(static_cast<int>(state.range(0)));
    const std::vector<Bytes> frames = ToIndices(anim);
    Bytes file;
    // Reserving once means that later frames' files reuse the capacity instead of reallocating
    // during timing.
    file.reserve(4 * anim.m_nFrameBytes);
    for (auto _ : state) {
        // Each frame becomes a complete single-image GIF, so the per-file framing is timed along
        // with the image data.
        for (const Bytes& indices : frames)
            if (!EncodeWithGiflib(indices, anim.m_nWidth, anim.m_nHeight, file))
                state.SkipWithError("giflib could not encode");
        benchmark::DoNotOptimize(file.data());
    }
    Report(state, anim);
}
BENCHMARK(BM_GiflibEncodePeer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_GiflibDecodePeer(benchmark::State& state) {
    const CAnimation& anim = GetAnimation(static_cast<int>(state.range(0)));
    std::vector<Bytes> files;
    for (const Bytes& indices : ToIndices(anim)) {
        files.emplace_back();
        EncodeWithGiflib(indices, anim.m_nWidth, anim.m_nHeight, files.back());
    }
    // One frame of indices is reused as the target for every decode.
    Bytes pixels(static_cast<std::size_t>(anim.m_nWidth) * anim.m_nHeight);
    for (auto _ : state) {
        for (const Bytes& file : files) {
            CMemoryReader reader{&file, 0};
            int error = 0;
            GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
            GifRecordType record;
            // These files carry no extensions, so the first record must be the image descriptor.
            // The whole image is then read in one DGifGetLine call.
            bool ok = gif && DGifGetRecordType(gif, &record) == GIF_OK &&
                      record == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif) == GIF_OK &&
                      DGifGetLine(gif, pixels.data(), static_cast<int>(pixels.size())) == GIF_OK;
            // The handle is closed whether decoding succeeded or not.
            if (gif)
                DGifCloseFile(gif, &error);
            if (!ok)
                state.SkipWithError("giflib could not decode");
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    Report(state, anim);
}
// The noise animation is left out of this benchmark.
BENCHMARK(BM_GiflibDecodePeer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
