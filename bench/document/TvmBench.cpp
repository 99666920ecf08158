// Saving and loading animation files of many frames, beside a plain copy of the same bytes:
// writing them whole through the same safe writer, and reading them whole.
#include "TavimoroDoc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// A file of frames with a few strokes each, as drawings look; made once per size.
std::string PrepareFile(CTavimoroDoc& doc, int frames, int width, int height) {
    const auto dir = std::filesystem::temp_directory_path() / "tavimoro-tvm-bench";
    std::filesystem::create_directories(dir);
    // The name carries the frame count and size, e.g. 2000, 320, 240 gives anim-2000-320x240.tvm,
    // so each argument set gets its own file and a later run overwrites it.
    const auto path = (dir / ("anim-" + std::to_string(frames) + "-" + std::to_string(width) + "x" +
                              std::to_string(height) + ".tvm"))
                          .string();
    doc.SetAnimSize(width, height);
    doc.OnNewDocument();
    // A fixed seed draws the same strokes, and so writes the same file, on every run.
    std::mt19937 random(7);
    for (int i = 0; i < frames; ++i) {
        if (i > 0)
            doc.AppendFrame();
        CDC* dc = doc.GetFrameDC(i);
        dc->MoveTo(static_cast<int>(random() % width), static_cast<int>(random() % height));
        for (int s = 0; s < 8; ++s)
            dc->LineTo(static_cast<int>(random() % width), static_cast<int>(random() % height));
    }
    doc.OnSaveDocument(path);
    return path;
}

enum EWork { SAVE, LOAD, PLAIN_WRITE, PLAIN_READ };

void Transfer(benchmark::State& state, EWork work) {
    CTavimoroDoc doc;
    const std::string path =
        PrepareFile(doc, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    static_cast<int>(state.range(2)));
    // The saved file is read once, so the plain write copies the very bytes the document wrote and
    // the plain read has a buffer of the right size.
    const auto size = std::filesystem::file_size(path);
    std::vector<char> bytes(size);
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(size));
    // The plain write goes to a separate file, leaving path as the document saved it for the load
    // and read cases.
    const std::string copy = path + ".copy";
    for (auto _ : state) {
        bool ok = true;
        switch (work) {
        case SAVE:
            ok = doc.OnSaveDocument(path).IsOk();
            break;
        case LOAD: {
            // A fresh document each time, so every load starts empty; its making and destroying
            // are timed too.
            CTavimoroDoc other;
            ok = other.OnOpenDocument(path).IsOk();
            break;
        }
        case PLAIN_WRITE:
            ok = WriteFileSafely(copy, bytes.data(), size).IsOk();
            break;
        case PLAIN_READ: {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            // A missing file or a short read counts as a failure.
            ok = file && std::fread(bytes.data(), 1, size, file) == size;
            if (file)
                std::fclose(file);
            break;
        }
        }
        if (!ok)
            state.SkipWithError("file transfer failed");
    }
    // Every case reports iterations times the file size, so all four throughputs count the same
    // bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

void Sizes(benchmark::internal::Benchmark* b) {
    // The arguments are frames, width and height: many small frames, then a few large ones.
    b->Args({2000, 320, 240})->Args({20, 1024, 1024})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(Transfer, TvmSave, SAVE)->Apply(Sizes);
BENCHMARK_CAPTURE(Transfer, PeerWriteSameBytes, PLAIN_WRITE)->Apply(Sizes);
BENCHMARK_CAPTURE(Transfer, TvmLoad, LOAD)->Apply(Sizes);
BENCHMARK_CAPTURE(Transfer, PeerReadSameBytes, PLAIN_READ)->Apply(Sizes);
