// The frame strip's cost at 1000 frames of 1024 × 1024: a frame change with and without the
// strip in sight, the strip's first showing, a jump to frames never shown, an edit of the
// active frame, the idle pass when nothing changed, and one thumbnail.
#include "CanvasWidget.h"
#include "CommandIds.h"
#include "FrameStrip.h"
#include "MainFrame.h"
#include "MemoryThumbnail.h"
#include "TavimoroApp.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An application showing `frames` frames of side × side, each with a little ink, and the
// strip in sight (or hidden).
std::unique_ptr<CTavimoroApp> MakeApp(int frames, int side, bool bStrip) {
    auto app = std::make_unique<CTavimoroApp>();
    app->m_fnNewOptionDlg = [side](int& w, int& h) {
        w = h = side;
        return true;
    };
    app->InitInstance(QList<QByteArray>{});
    app->OnFileNew();
    CTavimoroDoc& doc = app->GetDocument();
    for (int i = 1; i < frames; ++i)
        doc.AppendFrame();
    for (int i = 0; i < frames; ++i)
        doc.GetFrameDC(i)->Ellipse(i % side, 10, side / 2 + i % side, side / 2);
    doc.SetModifiedFlag(false);
    CMainFrame& frame = app->GetMainFrame();
    frame.resize(1280, 900);
    frame.GetFrameStrip()->setVisible(bStrip);
    frame.show();
    (void)QTest::qWaitForWindowExposed(&frame);
    app->GetView().OnInitialUpdate();
    QCoreApplication::processEvents();
    return app;
}

CFrameStripList& Strip(CTavimoroApp& app) {
    return *app.GetMainFrame().GetFrameStrip()->GetList();
}

// What the event loop does after a command: the idle pass, then the paints it asked for.
void Settle(CTavimoroApp& app) {
    if (Strip(app).isVisible())
        Strip(app).Sync();
    QCoreApplication::processEvents();
}

// The navigator's next frame: the canvas recomposed and painted, the strip scrolled on by
// one cell with one new thumbnail and repainted.
void BM_StripFrameChange(benchmark::State& state) {
    auto app = MakeApp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                       state.range(2) != 0);
    for (auto _ : state) {
        app->GetMainFrame().OnCommand(ID_NAV_FORWARD);
        Settle(*app);
    }
    state.counters["thumbs_made"] = Strip(*app).GetThumbsMade();
}
BENCHMARK(BM_StripFrameChange)
    ->ArgNames({"frames", "side", "strip"})
    ->Args({1000, 1024, 0})
    ->Args({1000, 1024, 1})
    ->Unit(benchmark::kMillisecond);

// The strip made afresh (as for an opened document) and painted: thumbnails for the frames
// in sight only.
void BM_StripFirstShow(benchmark::State& state) {
    auto app = MakeApp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
    CFrameStripList& strip = Strip(*app);
    for (auto _ : state) {
        strip.SetView(&app->GetView());
        benchmark::DoNotOptimize(strip.viewport()->grab().size());
    }
    const auto [first, last] = strip.GetVisibleRange();
    state.counters["cells_in_sight"] = last - first + 1;
}
BENCHMARK(BM_StripFirstShow)
    ->ArgNames({"frames", "side"})
    ->Args({1000, 1024})
    ->Unit(benchmark::kMillisecond);

// Scrolled to the middle of 1000 frames none of which was shown yet.
void BM_StripJumpToUnseenFrames(benchmark::State& state) {
    auto app = MakeApp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
    CFrameStripList& strip = Strip(*app);
    QScrollBar* bar = strip.horizontalScrollBar();
    for (auto _ : state) {
        state.PauseTiming();
        strip.SetView(&app->GetView());
        bar->setValue(0);
        strip.viewport()->grab();
        state.ResumeTiming();
        bar->setValue(bar->maximum() / 2);
        benchmark::DoNotOptimize(strip.viewport()->grab().size());
    }
}
BENCHMARK(BM_StripJumpToUnseenFrames)
    ->ArgNames({"frames", "side"})
    ->Args({1000, 1024})
    ->Unit(benchmark::kMillisecond);

// The active frame inverted: the effect, the canvas, and the one thumbnail made again.
void BM_StripActiveFrameEdit(benchmark::State& state) {
    auto app = MakeApp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                       state.range(2) != 0);
    for (auto _ : state) {
        app->GetMainFrame().OnCommand(ID_NEGATIVE);
        Settle(*app);
    }
}
BENCHMARK(BM_StripActiveFrameEdit)
    ->ArgNames({"frames", "side", "strip"})
    ->Args({1000, 1024, 0})
    ->Args({1000, 1024, 1})
    ->Unit(benchmark::kMillisecond);

// The idle pass when nothing changed: the frame list compared and the active frame hashed.
void BM_StripIdleSync(benchmark::State& state) {
    auto app = MakeApp(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
    CFrameStripList& strip = Strip(*app);
    strip.Sync();
    for (auto _ : state)
        strip.Sync();
}
BENCHMARK(BM_StripIdleSync)
    ->ArgNames({"frames", "side"})
    ->Args({1000, 1024})
    ->Unit(benchmark::kMicrosecond);

void BM_StripThumbnail(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    CBitmap frame;
    frame.CreateBitmap(side, side, 1, 1, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeThumbnail(frame, 64, 64).GetBits());
}
BENCHMARK(BM_StripThumbnail)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace
