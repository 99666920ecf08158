// The whole-animation history's cost on 1024 × 1024 frames: 100 edits through the view with
// the history on, then its memory. Pen strokes (a diagonal across the picture, on a new frame
// every ten strokes) keep only the rows and bytes they changed; negatives change whole
// frames, the worst case. The time is that of the 100 edits with their recording.
#include "CommandIds.h"
#include "FakeViewHost.h"
#include "TavimoroView.h"
#include "TonePattern.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int SIDE = 1024;
constexpr int EDITS = 100;

struct CHistoryCanvas {
    CTavimoroDoc doc;
    CFakeViewHost host;
    CTavimoroView view{doc, host};

    CHistoryCanvas() {
        if (!g_tonePattern.IsInitialized())
            g_tonePattern.Init(IDB_TONE_SHEET);
        host.m_bRecordPresents = false;
        doc.SetAnimSize(SIDE, SIDE);
        doc.OnNewDocument();
        for (int i = 1; i < EDITS / 10; ++i)
            doc.AppendFrame();
        view.OnInitialUpdate();
        view.m_nZoom = 1;
    }
    CPoint At(int x, int y) const {
        return view.ImageToClient(CRect(x, y, x + 1, y + 1)).TopLeft();
    }
    void Stroke(int k) {
        const int offset = (k * 37) % (SIDE / 2);
        view.OnButtonDown(At(offset, 0), 0);
        view.OnMouseMove(At(offset + SIDE / 4, SIDE / 2), MK_LBUTTON);
        view.OnMouseMove(At(offset + SIDE / 2, SIDE - 1), MK_LBUTTON);
        view.OnButtonUp(At(offset + SIDE / 2, SIDE - 1), 0);
    }
};

template <class Edit>
void HundredEdits(benchmark::State& state, Edit edit) {
    CHistoryCanvas canvas;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // White frames again, so that every edit of every round changes its frame.
        state.PauseTiming();
        for (int i = 0; i < canvas.doc.GetFrameCount(); ++i) {
            CBitmap& b = *canvas.doc.GetFrameBitmap(i);
            std::memset(b.GetBits(), 0xFF, b.GetByteSize());
        }
        state.ResumeTiming();
        canvas.view.SetHistoryAcrossFrames(false);
        canvas.view.SetHistoryAcrossFrames(true);
        for (int k = 0; k < EDITS; ++k) {
            if (k % 10 == 0)
                canvas.view.GoToFrame(k / 10);
            edit(canvas, k);
        }
        bytes = canvas.doc.GetHistory().GetByteCount();
    }
    state.counters["history_MB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["steps"] = canvas.doc.GetHistory().GetStepCount();
}

void BM_HistoryHundredStrokes1024(benchmark::State& state) {
    HundredEdits(state, [](CHistoryCanvas& c, int k) { c.Stroke(k); });
}
BENCHMARK(BM_HistoryHundredStrokes1024)->Unit(benchmark::kMillisecond);

void BM_HistoryHundredNegatives1024(benchmark::State& state) {
    HundredEdits(state, [](CHistoryCanvas& c, int) { c.view.OnCommand(ID_NEGATIVE); });
}
BENCHMARK(BM_HistoryHundredNegatives1024)->Unit(benchmark::kMillisecond);

} // namespace
