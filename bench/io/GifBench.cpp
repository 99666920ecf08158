// GIF export and import of whole animations, 500 frames of 320 × 240, in megapixels per
// second, beside giflib (EGifSpew and DGifSlurp on memory buffers) on the same frames in the
// same run. Arg 0 is drawing-like content (a few pen strokes that move), arg 1 random ink;
// our export and import take a second arg, the threads that code frames (1: one frame at a
// time; 0: every core, as the document does), and are timed by the clock on the wall.
#include "GifReader.h"
#include "GifWriter.h"
#include "ParallelFrames.h"
#include "ParallelGif.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr int FRAMES = 500;
// Rows are padded to whole 16-bit words and the result is given in bytes. For 320 pixels, (320 +
// 15) / 16 * 2 = 40 bytes, which is exactly 320 / 8. A width of 100 would get 14 bytes where 13
// hold the pixels.
constexpr std::size_t STRIDE = (WIDTH + 15) / 16 * 2;
constexpr std::size_t PIXELS = static_cast<std::size_t>(WIDTH) * HEIGHT;

// Both vectors hold the same FRAMES frames in the same order, so index f in one is the same
// picture as index f in the other.
struct CAnimation {
    std::vector<Bytes> m_frames;  // the 1-bit frame layout our writer takes
    std::vector<Bytes> m_indices; // one byte a pixel, as giflib takes them
};

// Ink is a cleared bit on a white (0xFF) frame, with the most significant bit leftmost. For x =
// 10, byte 1 loses mask 0x80 >> 2 = 0x20.
void SetInk(Bytes& bits, int x, int y) {
    bits[static_cast<std::size_t>(y) * STRIDE + static_cast<std::size_t>(x / 8)] &=
        static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
}

CAnimation MakeAnimation(bool random) {
    CAnimation anim;
    // The fixed seed gives the same random frames on every run. The generator is only advanced in
    // random mode, because the ternary below evaluates just one branch.
    std::mt19937 rng(11);
    for (int f = 0; f < FRAMES; ++f) {
        Bytes bits(STRIDE * HEIGHT, 0xFF);
        // The ball's centre starts at x = 80 and moves 3 px a frame, wrapping within 160 px. The
        // ring is drawn where |d2 − 48²| < 144, which gives a line about 1 to 2 px wide.
        const int cx = WIDTH / 4 + (f * 3) % (WIDTH / 2), cy = HEIGHT / 2, r = HEIGHT / 5;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                const bool ink = random ? (rng() & 1) != 0
                                        : std::abs(d2 - r * r) < 3 * r ||
                                              y == HEIGHT * 3 / 4 + (x / 7 + f) % 2 ||
                                              (y > HEIGHT * 3 / 4 && (x + y + f) % 23 == 0);
                if (ink)
                    SetInk(bits, x, y);
            }
        // Each pixel's index is its bit, so 1 (white) selects colour 1 and 0 (ink) selects colour
        // 0 in the two-entry table built for giflib.
        Bytes indices(PIXELS);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                indices[static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x)] =
                    (bits[static_cast<std::size_t>(y) * STRIDE + static_cast<std::size_t>(x / 8)] >>
                     (7 - x % 8)) &
                    1;
        anim.m_frames.push_back(std::move(bits));
        anim.m_indices.push_back(std::move(indices));
    }
    return anim;
}

// Function-local statics are built once, on the first call, and both animations are built then.
// Any value other than 0 selects the random one.
const CAnimation& GetAnimation(int which) {
    static const CAnimation drawing = MakeAnimation(false);
    static const CAnimation random = MakeAnimation(true);
    return which == 0 ? drawing : random;
}

// kIsRate divides by the elapsed time, so the counter is per second; each iteration counts 76,800
// × 500 = 38.4 Mpx. file_KB is the size passed in, which the export benchmark takes from its last
// iteration.
void Report(benchmark::State& state, std::size_t fileBytes) {
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(PIXELS) * FRAMES *
                                                     static_cast<double>(state.iterations()) / 1e6,
                                                 benchmark::Counter::kIsRate);
    state.counters["file_KB"] = static_cast<double>(fileBytes) / 1024.0;
    state.SetLabel(state.range(0) == 0 ? "drawing" : "random");
}

// This reads the second arg, so only benchmarks registered with two args may call it.
int GetWorkers(const benchmark::State& state) {
    return state.range(1) == 0 ? GetFrameWorkerCount() : static_cast<int>(state.range(1));
}

// Each chunk the writer emits is appended to file, and the sink reports success. The 4 matches the
// delay the giflib peer writes into its control block. workers defaults to one frame at a time.
Bytes ExportWithOurWriter(const CAnimation& anim, std::size_t reserve, int workers = 1) {
    Bytes file;
    file.reserve(reserve);
    CGifWriter writer(WIDTH, HEIGHT, [&file](const std::uint8_t* data, std::size_t size) {
        file.insert(file.end(), data, data + size);
        return true;
    });
    AddGifFrames(
        writer, anim.m_frames.size(), workers,
        [&anim](std::size_t i) {
            return CGifFrameBits{anim.m_frames[i].data(), anim.m_frames[i].size(), 4};
        },
        [](std::size_t) { return true; });
    writer.Finish();
    return file;
}

void BM_GifExport(benchmark::State& state) {
    const CAnimation& anim = GetAnimation(static_cast<int>(state.range(0)));
    // An untimed export first measures the file size, so that timed runs reserve it up front and
    // never regrow the vector.
    const std::size_t reserve = ExportWithOurWriter(anim, 0).size();
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes file = ExportWithOurWriter(anim, reserve, GetWorkers(state));
        // An empty result is treated as a failed export.
        if (file.empty())
            state.SkipWithError("export failed");
        size = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    Report(state, size);
    state.counters["threads"] = GetWorkers(state);
}
// ArgsProduct makes four runs: (0,1), (0,0), (1,1) and (1,0).
BENCHMARK(BM_GifExport)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_GifImport(benchmark::State& state) {
    const CAnimation& anim = GetAnimation(static_cast<int>(state.range(0)));
    // The file is encoded once, outside timing. The frame buffers of 9,600 bytes each are
    // allocated once and overwritten on every iteration.
    const Bytes file = ExportWithOurWriter(anim, 0);
    std::vector<Bytes> frames(FRAMES, Bytes(STRIDE * HEIGHT));
    for (auto _ : state) {
        // A fresh reader on each iteration decodes from the start of the file. ReadScreen runs
        // before the frames are read.
        CGifReader reader(file.data(), file.size());
        if (reader.ReadScreen() != GIF_READ_OK)
            state.SkipWithError("bad screen");
        const EGifReadStatus status = ReadGifFrames(
            reader, frames.size(), GetWorkers(state),
            [&frames](std::size_t i) {
                return CGifFrameBuffer{frames[i].data(), frames[i].size()};
            },
            [](std::size_t, int) {});
        if (status != GIF_READ_OK)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(frames.back().data());
    }
    Report(state, file.size());
    state.counters["threads"] = GetWorkers(state);
}
BENCHMARK(BM_GifImport)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- giflib on the same frames ----

int WriteToMemory(GifFileType* gif, const GifByteType* data, int size) {
    // giflib calls this with the Bytes handed to EGifOpen as UserData. Returning size reports
    // every byte as written.
    auto* bytes = static_cast<Bytes*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + size);
    return size;
}

struct CMemoryInput {
    const Bytes* m_pBytes;
    std::size_t m_nPos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int size) {
    auto* input = static_cast<CMemoryInput*>(gif->UserData);
    // At the end of the buffer this returns fewer bytes than asked. For a 100-byte file at
    // position 96 with a request of 10, n = 4, and a later call returns 0.
    const std::size_t n =
        std::min(static_cast<std::size_t>(size), input->m_pBytes->size() - input->m_nPos);
    std::memcpy(out, input->m_pBytes->data() + input->m_nPos, n);
    input->m_nPos += n;
    return static_cast<int>(n);
}

// The same file as ours in content: two colours, a control block with the delay per image.
// EGifSpew closes the file but leaves the images and the colour table to their owner.
struct CGiflibInput {
    // This handle is unusable after EGifSpew, which is why the image list is copied into m_owner
    // beforehand.
    GifFileType* m_pGif = nullptr;
    GifFileType m_owner{}; // holds the images for GifFreeSavedImages
    ColorMapObject* m_pColours = nullptr;

    // If EGifOpen fails, m_pGif stays null, nothing is built, and the benchmark reports the
    // failure.
    CGiflibInput(const CAnimation& anim, Bytes& file) {
        int error = 0;
        m_pGif = EGifOpen(&file, WriteToMemory, &error);
        if (!m_pGif)
            return;
        static const GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
        m_pColours = GifMakeMapObject(2, colours);
        m_pGif->SWidth = WIDTH;
        m_pGif->SHeight = HEIGHT;
        m_pGif->SColorResolution = 1;
        m_pGif->SBackGroundColor = 0;
        m_pGif->SColorMap = m_pColours;
        // The fields are background disposal, no user input, a delay of 4 hundredths of a second
        // and no transparent colour.
        GraphicsControlBlock gcb{DISPOSE_BACKGROUND, false, 4, NO_TRANSPARENT_COLOR};
        for (const Bytes& indices : anim.m_indices) {
            SavedImage* image = GifMakeSavedImage(m_pGif, nullptr);
            // Every image covers the whole screen, is not interlaced, and has no local map, so the
            // screen's two colours apply.
            image->ImageDesc = {0, 0, WIDTH, HEIGHT, false, nullptr};
            // malloc is used because giflib frees saved images' raster bits itself when
            // GifFreeSavedImages runs.
            image->RasterBits = static_cast<GifByteType*>(std::malloc(PIXELS));
            std::memcpy(image->RasterBits, indices.data(), PIXELS);
            // The control block goes to the image just added, at ImageCount − 1.
            EGifGCBToSavedExtension(&gcb, m_pGif, m_pGif->ImageCount - 1);
        }
        m_owner.SavedImages = m_pGif->SavedImages;
        m_owner.ImageCount = m_pGif->ImageCount;
    }
    ~CGiflibInput() {
        GifFreeSavedImages(&m_owner);
        GifFreeMapObject(m_pColours);
    }
    CGiflibInput(const CGiflibInput&) = delete;
    CGiflibInput& operator=(const CGiflibInput&) = delete;
};

// Only EGifSpew is timed. Building the input (500 allocations and copies) runs while timing is
// paused, and so does its destruction, because the scope closes before ResumeTiming.
void BM_GiflibExportPeer(benchmark::State& state) {
    const CAnimation& anim = GetAnimation(static_cast<int>(state.range(0)));
    Bytes file;
    for (auto _ : state) {
        state.PauseTiming();
        // The file is cleared so that each iteration's output replaces the last one and
        // file.size() is one file.
        file.clear();
        {
            CGiflibInput input(anim, file);
            state.ResumeTiming();
            if (!input.m_pGif || EGifSpew(input.m_pGif) != GIF_OK)
                state.SkipWithError("giflib could not encode");
            benchmark::DoNotOptimize(file.data());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    Report(state, file.size());
}
// There is only the content arg, because giflib codes the frames one at a time.
BENCHMARK(BM_GiflibExportPeer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GiflibImportPeer(benchmark::State& state) {
    const CAnimation& anim = GetAnimation(static_cast<int>(state.range(0)));
    // It decodes our writer's file, so both importers read identical bytes.
    const Bytes file = ExportWithOurWriter(anim, 0);
    for (auto _ : state) {
        CMemoryInput input{&file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
        // A decode that yields fewer or more than FRAMES images also counts as a failure.
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != FRAMES)
            state.SkipWithError("giflib could not decode");
        if (gif) {
            benchmark::DoNotOptimize(gif->SavedImages);
            // Closing the file also releases the images DGifSlurp built.
            DGifCloseFile(gif, &error);
        }
    }
    Report(state, file.size());
}
BENCHMARK(BM_GiflibImportPeer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
