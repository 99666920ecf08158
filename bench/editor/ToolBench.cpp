// The drawing tools driven through the view's mouse handlers on a 1024 × 1024 frame at
// zoom 4, as the canvas widget would drive them: a 200-segment freehand stroke of width 1
// and of width 20 with a tone (per drag step), a flood fill around many small holes, and a
// filled ellipse of radius 500 (press, one drag, release).
#include "FakeViewHost.h"
#include "TavimoroView.h"
#include "TonePattern.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int SIDE = 1024;
constexpr int SCREEN_W = 1920;
constexpr int SCREEN_H = 1080;

struct CToolCanvas {
    CTavimoroDoc doc;
    CFakeViewHost host;
    CTavimoroView view{doc, host};

    CToolCanvas() {
        if (!g_tonePattern.IsInitialized())
            g_tonePattern.Init(IDB_TONE_SHEET);
        host.m_screenSize = {SCREEN_W, SCREEN_H};
        host.m_bRecordPresents = false;
        doc.SetAnimSize(SIDE, SIDE);
        doc.OnNewDocument();
        doc.AppendFrame();
        view.OnInitialUpdate();
        view.m_nZoom = 4;
        host.AttachScreen(view, SCREEN_W, SCREEN_H);
        // The middle of the picture in the middle of the screen.
        host.m_ptScroll = {view.m_nMarginX + 4 * SIDE / 2 - SCREEN_W / 2,
                           view.m_nMarginY + 4 * SIDE / 2 - SCREEN_H / 2};
        view.OnDraw();
    }
    CPoint At(int x, int y) const {
        return view.ImageToClient(CRect(x, y, x + 1, y + 1)).TopLeft();
    }
};

// 200 segments of about 9 pixels around the centre.
std::vector<CPoint> StrokePath() {
    std::vector<CPoint> path;
    for (int i = 0; i <= 200; ++i) {
        const double a = 2 * 3.14159265 * i / 200;
        path.push_back({SIDE / 2 + static_cast<int>(300 * std::cos(a)),
                        SIDE / 2 + static_cast<int>(300 * std::sin(a))});
    }
    return path;
}

void Stroke(benchmark::State& state, int width, int tone) {
    CToolCanvas canvas;
    canvas.view.m_nPenWidth = width;
    canvas.view.m_nTone = tone;
    std::vector<CPoint> path;
    for (const CPoint p : StrokePath())
        path.push_back(canvas.At(p.x, p.y));
    for (auto _ : state) {
        canvas.view.OnButtonDown(path[0], 0);
        for (std::size_t i = 1; i < path.size(); ++i)
            canvas.view.OnMouseMove(path[i], MK_LBUTTON);
        canvas.view.OnButtonUp(path.back(), 0);
        benchmark::DoNotOptimize(canvas.host.GetScreen().GetBits());
    }
    // Time per drag step (the press and release are spread over the 200 steps).
    state.counters["step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 200,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

static void BM_PenStroke200Width1(benchmark::State& state) {
    Stroke(state, 1, 0);
}
BENCHMARK(BM_PenStroke200Width1)->Unit(benchmark::kMillisecond);

static void BM_PenStroke200Width20Toned(benchmark::State& state) {
    Stroke(state, 20, 12);
}
BENCHMARK(BM_PenStroke200Width20Toned)->Unit(benchmark::kMillisecond);

// A white frame with a black 2 × 2 speck every 6 pixels both ways: about 29 000 holes the
// fill has to go round. Filled from the corner with the left button, composed and shown.
static void BM_FloodFill1024ManyHoles(benchmark::State& state) {
    CToolCanvas canvas;
    CDC& frame = *canvas.doc.GetFrameDC(0);
    for (int y = 2; y < SIDE; y += 6)
        for (int x = 2; x < SIDE; x += 6)
            frame.FillSolidRect({x, y, x + 2, y + 2}, CR_BLACK);
    CBitmap& bitmap = *canvas.doc.GetFrameBitmap(0);
    const std::vector<std::uint8_t> start(bitmap.GetBits(),
                                          bitmap.GetBits() + bitmap.GetByteSize());
    canvas.view.m_nTool = TOOL_FILL;
    canvas.view.m_nTone = 12;
    const CPoint corner = canvas.At(0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(bitmap.GetBits(), start.data(), start.size());
        state.ResumeTiming();
        canvas.view.OnButtonDown(corner, 0);
        canvas.view.OnButtonUp(corner, 0);
        benchmark::DoNotOptimize(bitmap.GetBits());
    }
}
BENCHMARK(BM_FloodFill1024ManyHoles)->Unit(benchmark::kMillisecond);

static void BM_FilledEllipseRadius500(benchmark::State& state) {
    CToolCanvas canvas;
    canvas.view.m_nTool = TOOL_FILLED_ELLIPSE;
    canvas.view.m_nTone = 12;
    const CPoint centre = canvas.At(512, 512);
    const CPoint rim = canvas.At(1012, 1012);
    for (auto _ : state) {
        canvas.view.OnButtonDown(centre, 0);
        canvas.view.OnMouseMove(rim, MK_LBUTTON);
        canvas.view.OnButtonUp(rim, 0);
        benchmark::DoNotOptimize(canvas.doc.GetFrameBitmap(0)->GetBits());
    }
}
BENCHMARK(BM_FilledEllipseRadius500)->Unit(benchmark::kMillisecond);
