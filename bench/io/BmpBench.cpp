// BMP sequence export of 500 frames of 320 × 240 through the real path (document, encoder,
// safe writer) into a temporary folder, beside plain writers of the same file bytes into the
// same folder in the same iteration: write(2) alone ("ratio" = its time / the export's),
// write(2) and one syncfs after the last file ("ratio_one_sync"), the least a durable export
// of many files costs, and write(2) with fsync per file ("ratio_fsync"). The gap between the
// ratios is the disk, not our code. The encoder alone is measured in memory.
#include "BmpCodec.h"
#include "TavimoroDoc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr int FRAMES = 500;

// Line-art frames: a ball moving over a horizon, drawn straight into the frame bits.
void FillFrames(CTavimoroDoc& doc) {
    doc.SetAnimSize(WIDTH, HEIGHT);
    for (int f = 0; f < FRAMES; ++f) {
        doc.AppendFrame();
        CBitmap& bitmap = *doc.GetFrameBitmap(f);
        const int cx = 40 + (f * 3) % 240, cy = 120, r = 40;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (std::abs(d2 - r * r) < 2 * r || y == 180 + (x / 9 + f) % 2)
                    bitmap.GetRow(y)[x >> 3] &= static_cast<std::uint8_t>(~(0x80u >> (x & 7)));
            }
    }
}

class CScratchFolder {
public:
    CScratchFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("tvm-bmp-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(m_path);
    }
    ~CScratchFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& GetPath() const { return m_path; }

private:
    std::filesystem::path m_path;
};

bool WritePlain(const std::string& path, const std::vector<std::uint8_t>& bytes, bool bSync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool bSynced = !bSync || ::fsync(fd) == 0;
    return ::close(fd) == 0 && bSynced && done == bytes.size();
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BmpExport(benchmark::State& state) {
    CTavimoroDoc doc;
    FillFrames(doc);
    const std::size_t fileSize = GetBmpFileSize(WIDTH, HEIGHT);
    std::vector<std::vector<std::uint8_t>> files(FRAMES, std::vector<std::uint8_t>(fileSize));
    for (int f = 0; f < FRAMES; ++f) {
        const CBitmap& bitmap = *doc.GetFrameBitmap(f);
        EncodeBmp(bitmap.GetBits(), bitmap.GetByteSize(), WIDTH, HEIGHT, files[f].data(), fileSize);
    }
    CScratchFolder folder;
    const std::string exportPath = (folder.GetPath() / "walk.bmp").string();
    const std::string plainBase = (folder.GetPath() / "plain").string();

    // The plain writers replace their files each time, as the export does.
    enum ESync { NO_SYNC, SYNC_ONCE, SYNC_EACH };
    auto writeAllPlain = [&](ESync sync) {
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < FRAMES; ++f) {
            char number[16];
            std::snprintf(number, sizeof number, "%04d", f);
            if (!WritePlain(plainBase + number + ".bmp", files[f], sync == SYNC_EACH))
                state.SkipWithError("plain write failed");
        }
        if (sync == SYNC_ONCE) {
            const int fd = ::open(folder.GetPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::syncfs(fd) != 0)
                state.SkipWithError("plain sync failed");
            if (fd >= 0)
                ::close(fd);
        }
        return SecondsSince(start);
    };
    double exportSeconds = 0, plainSeconds = 0, syncedOnceSeconds = 0, syncedSeconds = 0;
    for (auto _ : state) {
        plainSeconds += writeAllPlain(NO_SYNC);
        syncedOnceSeconds += writeAllPlain(SYNC_ONCE);
        syncedSeconds += writeAllPlain(SYNC_EACH);

        const auto start = std::chrono::steady_clock::now();
        const CFileResult result = doc.ExportBitmaps(exportPath);
        const double seconds = SecondsSince(start);
        if (!result.IsOk())
            state.SkipWithError(result.m_strMessage.c_str());
        exportSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double bytes =
        static_cast<double>(fileSize) * FRAMES * static_cast<double>(state.iterations());
    state.counters["export_MB/s"] = bytes / exportSeconds / 1e6;
    state.counters["plain_MB/s"] = bytes / plainSeconds / 1e6;
    state.counters["ratio"] = plainSeconds / exportSeconds;
    state.counters["ratio_one_sync"] = syncedOnceSeconds / exportSeconds;
    state.counters["ratio_fsync"] = syncedSeconds / exportSeconds;
    state.SetLabel("500 frames of 320x240");
}
BENCHMARK(BM_BmpExport)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BmpEncode(benchmark::State& state) {
    CTavimoroDoc doc;
    FillFrames(doc);
    std::vector<std::uint8_t> file(GetBmpFileSize(WIDTH, HEIGHT));
    for (auto _ : state)
        for (int f = 0; f < FRAMES; ++f) {
            const CBitmap& bitmap = *doc.GetFrameBitmap(f);
            EncodeBmp(bitmap.GetBits(), bitmap.GetByteSize(), WIDTH, HEIGHT, file.data(),
                      file.size());
            benchmark::DoNotOptimize(file.data());
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(file.size()) * FRAMES * state.iterations());
    state.SetLabel("500 frames of 320x240 into memory");
}
BENCHMARK(BM_BmpEncode)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
