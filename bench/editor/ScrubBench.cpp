// Scrubbing along the strip's ruler: one ScrubToFrame step (the frame composed without the
// onion skin and presented whole) on an animation of 1000 frames of 1024 × 1024, beside the
// navigation step the scrub avoids (GoToFrame, which rebuilds the onion layer with three
// frames each side). The fake host's screen stands in for the canvas widget's paint.
#include "FakeViewHost.h"
#include "TavimoroView.h"
#include "TonePattern.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int SIDE = 1024;
constexpr int FRAMES = 1000;

// Built once for both benchmarks: 1000 frames hold 128 MB of pictures.
struct CLongAnimation {
    CTavimoroDoc doc;
    CFakeViewHost host;
    CTavimoroView view{doc, host};

    CLongAnimation() {
        if (!g_tonePattern.IsInitialized())
            g_tonePattern.Init(IDB_TONE_SHEET);
        host.m_screenSize = {1920, 1080};
        host.m_bRecordPresents = false;
        doc.SetAnimSize(SIDE, SIDE);
        doc.OnNewDocument();
        for (int i = 1; i < FRAMES; ++i)
            doc.AppendFrame();
        // A black band that moves down frame by frame, so that each frame differs.
        for (int i = 0; i < FRAMES; ++i) {
            CBitmap& bitmap = *doc.GetFrameBitmap(i);
            const int top = (i * 7) % (SIDE - 64);
            std::memset(bitmap.GetRow(top), 0, bitmap.GetStride() * std::size_t{64});
        }
        doc.SetPrevOverlays(3);
        doc.SetNextOverlays(3);
        view.OnInitialUpdate();
        view.m_nZoom = 1;
        host.AttachScreen(view, 1920, 1080);
        view.GoToFrame(FRAMES / 2);
    }
};

CLongAnimation& Animation() {
    static const auto animation = std::make_unique<CLongAnimation>();
    return *animation;
}

void BM_ScrubStep(benchmark::State& state) {
    CLongAnimation& a = Animation();
    int n = 0;
    for (auto _ : state) {
        n = (n + 1) % FRAMES;
        a.view.ScrubToFrame(n);
        benchmark::DoNotOptimize(a.host.GetScreen().GetBits());
    }
    a.view.EndScrub();
}
BENCHMARK(BM_ScrubStep)->Unit(benchmark::kMicrosecond);

void BM_NavigationStep(benchmark::State& state) {
    CLongAnimation& a = Animation();
    int n = 0;
    for (auto _ : state) {
        n = (n + 1) % FRAMES;
        a.view.GoToFrame(n);
        benchmark::DoNotOptimize(a.host.GetScreen().GetBits());
    }
}
BENCHMARK(BM_NavigationStep)->Unit(benchmark::kMicrosecond);

} // namespace
