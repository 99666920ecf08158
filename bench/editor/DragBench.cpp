// Drags on a 1024 × 1024 canvas at zoom 4 with three overlays each side, the screen a
// 1920 × 1080 colour surface: one step of each kind of drag (selection move, scale, uniform
// scale, rotate, distort, shape previews), with the client pixels it presented, and the
// release of a 1024 × 1024 selection that was scaled, turned or distorted — the transform
// drawn and shown.
#include "CommandIds.h"
#include "FakeViewHost.h"
#include "TavimoroView.h"
#include "TonePattern.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int SIDE = 1024;
constexpr int ZOOM = 4;
constexpr int SCREEN_W = 1920;
constexpr int SCREEN_H = 1080;

void FillSpecks(CBitmap& bitmap, unsigned seed, int density) {
    std::mt19937 rng(seed);
    std::uint8_t* bits = bitmap.GetBits();
    for (std::size_t i = 0; i < bitmap.GetByteSize(); ++i) {
        std::uint8_t byte = 0xFF;
        for (int k = 0; k < 8; ++k)
            if (static_cast<int>(rng() % 100) < density)
                byte = static_cast<std::uint8_t>(byte & ~(1u << k));
        bits[i] = byte;
    }
}

struct CDragCanvas {
    CTavimoroDoc doc;
    CFakeViewHost host;
    CTavimoroView view{doc, host};

    CDragCanvas() {
        if (!g_tonePattern.IsInitialized())
            g_tonePattern.Init(IDB_TONE_SHEET);
        host.m_screenSize = {SCREEN_W, SCREEN_H};
        doc.SetAnimSize(SIDE, SIDE);
        doc.OnNewDocument();
        for (int i = 1; i < 7; ++i)
            doc.AppendFrame();
        for (int i = 0; i < 7; ++i)
            FillSpecks(*doc.GetFrameBitmap(i), static_cast<unsigned>(i + 1), 5);
        doc.SetPrevOverlays(3);
        doc.SetNextOverlays(3);
        view.OnInitialUpdate();
        view.m_nFrame = 3;
        view.m_nZoom = ZOOM;
        host.AttachScreen(view, SCREEN_W, SCREEN_H);
        host.m_pOutlineView = &view;
        view.UpdateOnionLayer();
        view.OnDraw();
    }

    // Scrolls so that picture point p is at the middle of the screen.
    void CentreOn(CPoint p) {
        host.m_ptScroll = {view.m_nMarginX + ZOOM * p.x - SCREEN_W / 2,
                           view.m_nMarginY + ZOOM * p.y - SCREEN_H / 2};
    }
    CPoint At(CPoint p) const {
        return view.ImageToClient(CRect(p.x, p.y, p.x + 1, p.y + 1)).TopLeft();
    }
    void Down(CPoint p) { view.OnButtonDown(At(p), 0); }
    void Move(CPoint p) { view.OnMouseMove(At(p), MK_LBUTTON); }
    void Up(CPoint p) { view.OnButtonUp(At(p), 0); }

    // Lifts the rectangle in the mode: a rubber band drawn with the selection tool.
    void Lift(int mode, const CRect& rc) {
        view.OnCommand(ID_SELMODE_SCALE + mode);
        view.OnCommand(ID_TOOL_SELECTION + TOOL_SELECTION);
        Down(rc.TopLeft());
        Move(rc.BottomRight());
        Up(rc.BottomRight());
    }

    // The client pixels presented since the last call.
    long long TakePresented() {
        long long area = 0;
        for (const CRect& r : host.m_presented)
            area += static_cast<long long>(r.Width()) * r.Height();
        host.m_presented.clear();
        host.m_calls.clear();
        return area;
    }
};

// Steps to and fro along `step` from the press point, each one move of the mouse.
void DragSteps(benchmark::State& state, CDragCanvas& canvas, CPoint press, CPoint step) {
    canvas.Down(press);
    canvas.TakePresented();
    long long presented = 0;
    int k = 0;
    for (auto _ : state) {
        const int n = k < 16 ? k : 32 - k;
        k = (k + 1) % 32;
        canvas.Move({press.x + n * step.x, press.y + n * step.y});
        presented += canvas.TakePresented();
        benchmark::DoNotOptimize(canvas.host.GetScreen().GetBits());
    }
    canvas.Up({press.x, press.y});
    state.counters["presented_px"] =
        static_cast<double>(presented) / static_cast<double>(state.iterations());
}

// A 256 × 256 selection in the middle, the screen centred on it.
void SelectionDragStep(benchmark::State& state, int mode, CPoint press, CPoint step) {
    CDragCanvas canvas;
    canvas.CentreOn({512, 512});
    canvas.Lift(mode, {384, 384, 640, 640});
    DragSteps(state, canvas, press, step);
}

void ShapeDragStep(benchmark::State& state, int tool) {
    CDragCanvas canvas;
    canvas.CentreOn({512, 512});
    canvas.view.m_nPenWidth = 3;
    canvas.view.OnCommand(ID_TOOL_SELECTION + tool);
    canvas.Down({450, 450});
    canvas.Move({560, 540});
    canvas.Up({560, 540});
    DragSteps(state, canvas, {450, 450}, {3, 2});
}

// The whole frame lifted, shaped by one drag, then released: only the release is timed.
void Release1024(benchmark::State& state, int mode, bool transparent, CPoint press, CPoint to) {
    CDragCanvas canvas;
    canvas.CentreOn({512, 512});
    canvas.view.m_bTransparent = transparent;
    long long presented = 0;
    for (auto _ : state) {
        state.PauseTiming();
        canvas.Lift(mode, {0, 0, SIDE, SIDE});
        canvas.Down(press);
        canvas.Move(to);
        canvas.TakePresented();
        state.ResumeTiming();
        canvas.Up(to);
        benchmark::DoNotOptimize(canvas.host.GetScreen().GetBits());
        state.PauseTiming();
        presented += canvas.TakePresented();
        // Pasted back, so the next lift starts from the frame as it was.
        canvas.view.OnCommand(ID_EDIT_UNDO);
        canvas.TakePresented();
        state.ResumeTiming();
    }
    state.counters["presented_px"] =
        static_cast<double>(presented) / static_cast<double>(state.iterations());
}

} // namespace

static void BM_DragStepMove256(benchmark::State& state) {
    SelectionDragStep(state, SELMODE_SCALE, {500, 500}, {3, 2});
}
BENCHMARK(BM_DragStepMove256)->Unit(benchmark::kMillisecond);
static void BM_DragStepScaleEdge256(benchmark::State& state) {
    SelectionDragStep(state, SELMODE_SCALE, {640, 512}, {3, 0});
}
BENCHMARK(BM_DragStepScaleEdge256)->Unit(benchmark::kMillisecond);
static void BM_DragStepUniformScale256(benchmark::State& state) {
    SelectionDragStep(state, SELMODE_UNIFORM_SCALE, {512, 640}, {0, 3});
}
BENCHMARK(BM_DragStepUniformScale256)->Unit(benchmark::kMillisecond);
static void BM_DragStepRotate256(benchmark::State& state) {
    SelectionDragStep(state, SELMODE_ROTATE, {640, 640}, {-3, 2});
}
BENCHMARK(BM_DragStepRotate256)->Unit(benchmark::kMillisecond);
static void BM_DragStepDistort256(benchmark::State& state) {
    SelectionDragStep(state, SELMODE_DISTORT, {640, 640}, {3, 2});
}
BENCHMARK(BM_DragStepDistort256)->Unit(benchmark::kMillisecond);
static void BM_DragStepRectangle(benchmark::State& state) {
    ShapeDragStep(state, TOOL_RECTANGLE);
}
BENCHMARK(BM_DragStepRectangle)->Unit(benchmark::kMillisecond);
static void BM_DragStepFilledEllipse(benchmark::State& state) {
    ShapeDragStep(state, TOOL_FILLED_ELLIPSE);
}
BENCHMARK(BM_DragStepFilledEllipse)->Unit(benchmark::kMillisecond);
static void BM_DragStepLine(benchmark::State& state) {
    ShapeDragStep(state, TOOL_LINE);
}
BENCHMARK(BM_DragStepLine)->Unit(benchmark::kMillisecond);

// Scaled to 1000 × 1000 from the bottom-right corner; turned about 20 degrees from that
// corner; that corner pulled in.
static void BM_Release1024Scale(benchmark::State& state) {
    Release1024(state, SELMODE_SCALE, true, {SIDE, SIDE}, {1000, 1000});
}
BENCHMARK(BM_Release1024Scale)->Unit(benchmark::kMillisecond);
static void BM_Release1024RotateOpaque(benchmark::State& state) {
    Release1024(state, SELMODE_ROTATE, false, {SIDE, SIDE}, {860, 1150});
}
BENCHMARK(BM_Release1024RotateOpaque)->Unit(benchmark::kMillisecond);
static void BM_Release1024RotateTransparent(benchmark::State& state) {
    Release1024(state, SELMODE_ROTATE, true, {SIDE, SIDE}, {860, 1150});
}
BENCHMARK(BM_Release1024RotateTransparent)->Unit(benchmark::kMillisecond);
static void BM_Release1024DistortOpaque(benchmark::State& state) {
    Release1024(state, SELMODE_DISTORT, false, {SIDE, SIDE}, {900, 950});
}
BENCHMARK(BM_Release1024DistortOpaque)->Unit(benchmark::kMillisecond);
static void BM_Release1024DistortTransparent(benchmark::State& state) {
    Release1024(state, SELMODE_DISTORT, true, {SIDE, SIDE}, {900, 950});
}
BENCHMARK(BM_Release1024DistortTransparent)->Unit(benchmark::kMillisecond);
