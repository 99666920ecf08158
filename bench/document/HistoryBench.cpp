// The whole-animation history's cost at the largest frame size: the bytes it holds after pen
// strokes spread over several frames, and how long one step takes to undo and redo.
#include "TavimoroDoc.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int SIDE = 1024;
constexpr int FRAMES = 10;
constexpr int EDITS = 100;

void MakeAnimation(CTavimoroDoc& doc) {
    doc.SetAnimSize(SIDE, SIDE);
    doc.OnNewDocument();
    for (int i = 1; i < FRAMES; ++i)
        doc.AppendFrame();
    doc.SetHistoryEnabled(true);
}

// A stroke as a pen draws one: a few short segments, wandering from a random start, on a
// frame the view watched before drawing.
void PenEdits(CTavimoroDoc& doc, std::mt19937& random) {
    CAnimationHistory& history = doc.GetHistory();
    for (int edit = 0; edit < EDITS; ++edit) {
        const int frame = edit % FRAMES;
        history.WatchFrame(frame);
        CDC* dc = doc.GetFrameDC(frame);
        int x = static_cast<int>(random() % (SIDE - 200)) + 100;
        int y = static_cast<int>(random() % (SIDE - 200)) + 100;
        dc->MoveTo(x, y);
        for (int s = 0; s < 12; ++s) {
            x += static_cast<int>(random() % 17) - 8;
            y += static_cast<int>(random() % 17) - 8;
            dc->LineTo(x, y);
        }
        history.EndPictureStep();
    }
}

void BM_HistoryBytesAfterPenEdits(benchmark::State& state) {
    std::unique_ptr<CTavimoroDoc> doc;
    std::mt19937 random;
    for (auto _ : state) {
        state.PauseTiming();
        doc = std::make_unique<CTavimoroDoc>(); // the last one goes untimed
        MakeAnimation(*doc);
        random.seed(3);
        state.ResumeTiming();
        PenEdits(*doc, random);
    }
    const std::size_t bytes = doc->GetHistory().GetByteCount();
    const int steps = doc->GetHistory().GetStepCount();
    // Of the bytes, one frame's copy is the watched frame's, held whatever the steps.
    state.counters["history_bytes"] = static_cast<double>(bytes);
    state.counters["watch_copy_bytes"] = SIDE * SIDE / 8.0;
    state.counters["steps"] = steps;
    state.counters["edits_per_s"] =
        benchmark::Counter(EDITS, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HistoryBytesAfterPenEdits)->Unit(benchmark::kMillisecond);

// Each iteration takes all 100 edits back and forward again.
void BM_HistoryUndoRedo(benchmark::State& state) {
    CTavimoroDoc doc;
    MakeAnimation(doc);
    std::mt19937 random(3);
    PenEdits(doc, random);
    CAnimationHistory& history = doc.GetHistory();
    for (auto _ : state) {
        while (history.CanUndo())
            benchmark::DoNotOptimize(history.Undo());
        while (history.CanRedo())
            benchmark::DoNotOptimize(history.Redo());
    }
    state.counters["steps_per_s"] =
        benchmark::Counter(2 * EDITS, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HistoryUndoRedo)->Unit(benchmark::kMicrosecond);

// A deleted frame of the largest size taken back and deleted again: the frame moves, no copy.
void BM_HistoryDeleteUndo(benchmark::State& state) {
    CTavimoroDoc doc;
    MakeAnimation(doc);
    CAnimationHistory& history = doc.GetHistory();
    doc.DeleteFrame(FRAMES / 2);
    for (auto _ : state) {
        history.Undo();
        history.Redo();
    }
    state.counters["history_bytes"] = static_cast<double>(history.GetByteCount());
}
BENCHMARK(BM_HistoryDeleteUndo)->Unit(benchmark::kMicrosecond);

} // namespace
