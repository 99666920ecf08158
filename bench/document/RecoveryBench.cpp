// The recovery copy's two halves: copying the document on the interface thread, and
// serialising and writing that copy through the safe writer on the background thread.
#include "RecoveryStore.h"
#include "TavimoroDoc.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

void MakeDocument(CTavimoroDoc& doc, benchmark::State& state) {
    doc.SetAnimSize(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    doc.OnNewDocument();
    for (int i = 1; i < state.range(0); ++i)
        doc.AppendFrame();
    for (int i = 0; i < doc.GetFrameCount(); ++i)
        doc.GetFrameDC(i)->SetPixel(i % doc.GetAnimSize().cx, 0, CR_BLACK);
}

void RecoveryCopyOnInterfaceThread(benchmark::State& state) {
    CTavimoroDoc doc;
    MakeDocument(doc, state);
    // The editor allocates the copy once, in the background, and fills it again each time.
    const std::unique_ptr<CTavimoroDoc> copy = doc.CopyContents();
    for (auto _ : state) {
        doc.CopyContentsTo(*copy);
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) *
                            state.range(1) * state.range(2) / 8);
}

void RecoveryWriteOnBackgroundThread(benchmark::State& state) {
    CTavimoroDoc doc;
    MakeDocument(doc, state);
    const auto folder = std::filesystem::temp_directory_path() / "tavimoro-recovery-bench";
    CRecoveryStore store(folder);
    if (!store.Open()) {
        state.SkipWithError("no folder");
        return;
    }
    const std::unique_ptr<CTavimoroDoc> copy = doc.CopyContents();
    for (auto _ : state)
        if (!store.WriteCopy(*copy).IsOk())
            state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) *
                            state.range(1) * state.range(2) / 8);
    store.Close();
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({300, 160, 120})->Args({100, 1024, 1024})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(RecoveryCopyOnInterfaceThread)->Apply(Sizes);
BENCHMARK(RecoveryWriteOnBackgroundThread)->Apply(Sizes);
