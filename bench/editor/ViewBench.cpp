// The canvas at work: one pen drag step (a segment drawn on the frame, then compose and
// present of the changed rectangle grown by the pen width) at 160 × 120 zoom 2 and at
// 1024 × 1024 zoom 4 with three overlays each side; a full onion rebuild at 1024 × 1024
// with ten each side; rotated and distorted floating selections drawn; a scale-mode drag
// step of a selection; mirror and negative of a whole frame. Each pen drag step stands
// beside a memcpy of the same changed rectangles' colour pixels, zoomed as on screen and at
// the picture's 1:1; the effects beside a memcpy of the frame's bits.
// The fake host's screen stands in for the canvas widget's scaled paint.
#include "CommandIds.h"
#include "FakeViewHost.h"
#include "FrameBits.h"
#include "SelQuadPixels.h"
#include "TavimoroView.h"
#include "TonePattern.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int SCREEN_W = 1920;
constexpr int SCREEN_H = 1080;

void FillNoise(CBitmap& bitmap, unsigned seed, int density) {
    std::mt19937 rng(seed);
    std::uint8_t* bits = bitmap.GetBits();
    for (std::size_t i = 0; i < bitmap.GetByteSize(); ++i) {
        // Mostly white with black specks, like drawings.
        std::uint8_t byte = 0xFF;
        for (int k = 0; k < 8; ++k)
            if (static_cast<int>(rng() % 100) < density)
                byte = static_cast<std::uint8_t>(byte & ~(1u << k));
        bits[i] = byte;
    }
}

// A document of frameCount noisy frames shown on a 1920 × 1080 screen.
struct CCanvas {
    CTavimoroDoc doc;
    CFakeViewHost host;
    CTavimoroView view{doc, host};

    CCanvas(int width, int height, int frameCount, int active, int overlays, int zoom) {
        if (!g_tonePattern.IsInitialized())
            g_tonePattern.Init(IDB_TONE_SHEET);
        host.m_screenSize = {SCREEN_W, SCREEN_H};
        host.m_bRecordPresents = false;
        doc.SetAnimSize(width, height);
        doc.OnNewDocument();
        for (int i = 1; i < frameCount; ++i)
            doc.AppendFrame();
        for (int i = 0; i < frameCount; ++i)
            FillNoise(*doc.GetFrameBitmap(i), static_cast<unsigned>(i + 1), 5);
        doc.SetPrevOverlays(overlays);
        doc.SetNextOverlays(overlays);
        view.OnInitialUpdate();
        view.m_nFrame = active;
        view.m_nZoom = zoom;
        host.AttachScreen(view, SCREEN_W, SCREEN_H);
        view.UpdateOnionLayer();
        view.OnDraw();
    }

    // Scrolls so that picture point p is at the middle of the screen.
    void CentreOn(CPoint p) {
        host.m_ptScroll = {view.m_nMarginX + view.m_nZoom * p.x - SCREEN_W / 2,
                           view.m_nMarginY + view.m_nZoom * p.y - SCREEN_H / 2};
    }
};

// A pen stroke circling the picture's centre in segments of about `step` pixels.
std::vector<CPoint> CirclePath(int width, int height, int step) {
    const CPoint centre(width / 2, height / 2);
    const int radius = std::min(width, height) / 4;
    const int count = std::max(8, static_cast<int>(2 * 3.14159265 * radius / step));
    std::vector<CPoint> path;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * 3.14159265 * i / count;
        path.push_back({centre.x + static_cast<int>(radius * std::cos(a)),
                        centre.y + static_cast<int>(radius * std::sin(a))});
    }
    return path;
}

// What one segment changes: its box grown by the pen width.
CRect ChangedRect(CPoint from, CPoint to, int penWidth) {
    CRect r(from, to);
    r.NormalizeRect();
    r.InflateRect(penWidth, penWidth);
    return r;
}

int HeightOf(int side) {
    return side == 160 ? 120 : side;
}

// As the freehand pen draws: a segment on the frame, then the changed rectangle composed and
// presented.
void DragStep(benchmark::State& state, int side, int zoom, int penWidth, int step) {
    CCanvas canvas(side, HeightOf(side), 7, 3, 3, zoom);
    canvas.CentreOn({side / 2, HeightOf(side) / 2});
    CDC& frame = *canvas.doc.GetFrameDC(3);
    frame.SelectObject(CPen(PS_SOLID, penWidth, CR_BLACK));
    const std::vector<CPoint> path = CirclePath(side, HeightOf(side), step);
    frame.MoveTo(path[0]);
    std::size_t k = 1;
    long long area = 0;
    for (auto _ : state) {
        const CPoint from = frame.GetCurrentPosition();
        const CPoint to = path[k];
        k = (k + 1) % path.size();
        const CRect r = ChangedRect(from, to, penWidth);
        frame.LineTo(to);
        canvas.view.ComposeCanvas(r);
        canvas.view.PresentCanvas(r);
        area += static_cast<long long>(r.Width()) * r.Height();
        benchmark::DoNotOptimize(canvas.host.GetScreen().GetBits());
    }
    state.counters["rect_px"] = static_cast<double>(area) / static_cast<double>(state.iterations());
}

// The peer: the same sequence of changed rectangles, their colour pixels copied row by row
// between two screen-wide buffers — zoomed as on screen, or at the picture's 1:1.
void RectMemcpy(benchmark::State& state, int side, int zoom, int penWidth, int step) {
    std::vector<std::uint32_t> from(static_cast<std::size_t>(SCREEN_W) * SCREEN_H, 0xFFFFFFFF);
    std::vector<std::uint32_t> to(from.size());
    const std::vector<CPoint> path = CirclePath(side, HeightOf(side), step);
    std::size_t k = 1;
    for (auto _ : state) {
        const CRect r = ChangedRect(path[k - 1], path[k % path.size()], penWidth);
        k = k % path.size() + 1;
        const int width = std::min(zoom * r.Width(), SCREEN_W - 100);
        const int height = std::min(zoom * r.Height(), SCREEN_H);
        for (int y = 0; y < height; ++y)
            std::memcpy(to.data() + static_cast<std::size_t>(y) * SCREEN_W + 100,
                        from.data() + static_cast<std::size_t>(y) * SCREEN_W + 100,
                        static_cast<std::size_t>(width) * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

// Pen width 3 and steps of about 6 pixels: a changed rectangle of about 10 × 10; pen width
// 10 and steps of about 40 pixels: about 45 × 45.
static void BM_DragStep160Zoom2(benchmark::State& state) {
    DragStep(state, 160, 2, 3, 6);
}
BENCHMARK(BM_DragStep160Zoom2);
static void BM_DragStep160Zoom2_MemcpyScreenRect(benchmark::State& state) {
    RectMemcpy(state, 160, 2, 3, 6);
}
BENCHMARK(BM_DragStep160Zoom2_MemcpyScreenRect);

static void BM_DragStep1024Zoom4(benchmark::State& state) {
    DragStep(state, 1024, 4, 3, 6);
}
BENCHMARK(BM_DragStep1024Zoom4);
static void BM_DragStep1024Zoom4_MemcpyScreenRect(benchmark::State& state) {
    RectMemcpy(state, 1024, 4, 3, 6);
}
BENCHMARK(BM_DragStep1024Zoom4_MemcpyScreenRect);
static void BM_DragStep1024Zoom4_MemcpyPictureRect(benchmark::State& state) {
    RectMemcpy(state, 1024, 1, 3, 6);
}
BENCHMARK(BM_DragStep1024Zoom4_MemcpyPictureRect);

static void BM_DragStep1024Zoom4Wide(benchmark::State& state) {
    DragStep(state, 1024, 4, 10, 40);
}
BENCHMARK(BM_DragStep1024Zoom4Wide);
static void BM_DragStep1024Zoom4Wide_MemcpyScreenRect(benchmark::State& state) {
    RectMemcpy(state, 1024, 4, 10, 40);
}
BENCHMARK(BM_DragStep1024Zoom4Wide_MemcpyScreenRect);
static void BM_DragStep1024Zoom4Wide_MemcpyPictureRect(benchmark::State& state) {
    RectMemcpy(state, 1024, 1, 10, 40);
}
BENCHMARK(BM_DragStep1024Zoom4Wide_MemcpyPictureRect);

static void BM_UpdateOnionLayer1024With10And10(benchmark::State& state) {
    CCanvas canvas(1024, 1024, 21, 10, 10, 1);
    for (auto _ : state) {
        canvas.view.UpdateOnionLayer();
        benchmark::DoNotOptimize(canvas.view.m_pOnionBitmap->GetBits());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_UpdateOnionLayer1024With10And10)->Unit(benchmark::kMillisecond);

static void BM_MemcpyColour1024(benchmark::State& state) {
    std::vector<std::uint32_t> from(1024 * 1024, 0xFFFFFFFF);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 4);
}
BENCHMARK(BM_MemcpyColour1024)->Unit(benchmark::kMillisecond);

// A side × side selection at the middle of a 1024 × 1024 picture, turned by 30 degrees about
// its centre (rotate) or with its bottom-right corner pulled out and in (distort), drawn onto
// the work surface as every composition does; the frame takes the same drawing at the commit.
void FloatingQuad(benchmark::State& state, int side, int mode, bool transparent,
                  bool perPolygon = false) {
    CCanvas canvas(1024, 1024, 1, 0, 0, 1);
    CBitmap picture;
    picture.CreateBitmap(side, side, 1, 1, nullptr);
    FillNoise(picture, 99, 40);
    CTavimoroView& view = canvas.view;
    view.m_nSelMode = mode;
    view.m_bTransparent = transparent;
    const int h = side / 2;
    view.FloatSelection(std::move(picture), CRect(512 - h, 512 - h, 512 + h, 512 + h));
    if (mode == SELMODE_ROTATE) {
        const double a = 30 * 3.14159265 / 180;
        const CPoint corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
        for (int i = 0; i < 4; ++i)
            view.m_ptQuad[i] = {
                512 + static_cast<int>(corners[i].x * std::cos(a) - corners[i].y * std::sin(a)),
                512 + static_cast<int>(corners[i].x * std::sin(a) + corners[i].y * std::cos(a))};
    } else {
        view.m_ptQuad[0].x += side / 8;
        view.m_ptQuad[1].y -= side / 5;
        view.m_ptQuad[2] = {512 + h + side / 3, 512 + h + side / 7};
        view.m_ptQuad[3].x -= side / 6;
    }
    for (auto _ : state) {
        if (perPolygon)
            DrawQuadPixelsPerPolygon(view.m_dcWork, *view.m_pSelBitmap, view.m_ptQuad, side, side);
        else
            view.DrawFloatingSelection(true);
        benchmark::DoNotOptimize(view.m_pWorkBitmap->GetBits());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

static void BM_DrawFloatingSelectionRotated256Opaque(benchmark::State& state) {
    FloatingQuad(state, 256, SELMODE_ROTATE, false);
}
BENCHMARK(BM_DrawFloatingSelectionRotated256Opaque)->Unit(benchmark::kMillisecond);
static void BM_DrawFloatingSelectionRotated256Transparent(benchmark::State& state) {
    FloatingQuad(state, 256, SELMODE_ROTATE, true);
}
BENCHMARK(BM_DrawFloatingSelectionRotated256Transparent)->Unit(benchmark::kMillisecond);
static void BM_DrawFloatingSelectionDistorted256Opaque(benchmark::State& state) {
    FloatingQuad(state, 256, SELMODE_DISTORT, false);
}
BENCHMARK(BM_DrawFloatingSelectionDistorted256Opaque)->Unit(benchmark::kMillisecond);
static void BM_DrawFloatingSelectionDistorted256Transparent(benchmark::State& state) {
    FloatingQuad(state, 256, SELMODE_DISTORT, true);
}
BENCHMARK(BM_DrawFloatingSelectionDistorted256Transparent)->Unit(benchmark::kMillisecond);

static void BM_DrawFloatingSelectionRotated1024Opaque(benchmark::State& state) {
    FloatingQuad(state, 1024, SELMODE_ROTATE, false);
}
BENCHMARK(BM_DrawFloatingSelectionRotated1024Opaque)->Unit(benchmark::kMillisecond);
static void BM_DrawFloatingSelectionRotated1024Transparent(benchmark::State& state) {
    FloatingQuad(state, 1024, SELMODE_ROTATE, true);
}
BENCHMARK(BM_DrawFloatingSelectionRotated1024Transparent)->Unit(benchmark::kMillisecond);
static void BM_DrawFloatingSelectionDistorted1024Opaque(benchmark::State& state) {
    FloatingQuad(state, 1024, SELMODE_DISTORT, false);
}
BENCHMARK(BM_DrawFloatingSelectionDistorted1024Opaque)->Unit(benchmark::kMillisecond);
static void BM_DrawFloatingSelectionDistorted1024Transparent(benchmark::State& state) {
    FloatingQuad(state, 1024, SELMODE_DISTORT, true);
}
BENCHMARK(BM_DrawFloatingSelectionDistorted1024Transparent)->Unit(benchmark::kMillisecond);
// The rule itself, one polygon per pixel, for scale.
static void BM_DrawFloatingSelectionRotated1024_PerPolygon(benchmark::State& state) {
    FloatingQuad(state, 1024, SELMODE_ROTATE, false, true);
}
BENCHMARK(BM_DrawFloatingSelectionRotated1024_PerPolygon)->Unit(benchmark::kMillisecond);

// One drag step of a 512 × 512 selection moved back and forth in the scale mode at zoom 4:
// the whole 1024 × 1024 canvas composed with the picture stretched in, and presented. The
// host shows nothing, so this is the core's part of the step.
static void BM_ScaleDragStep1024Zoom4(benchmark::State& state) {
    CCanvas canvas(1024, 1024, 7, 3, 3, 4);
    canvas.host.AttachScreen(canvas.view, 1, 1);
    canvas.host.m_pOutlineView = &canvas.view;
    CTavimoroView& view = canvas.view;
    view.m_nTool = TOOL_SELECTION;
    const auto at = [&](int x, int y) {
        return view.ImageToClient(CRect(x, y, x + 1, y + 1)).TopLeft();
    };
    view.OnButtonDown(at(256, 256), 0);
    view.OnMouseMove(at(768, 768), MK_LBUTTON);
    view.OnButtonUp(at(768, 768), 0);
    view.OnButtonDown(at(500, 500), 0);
    int k = 0;
    for (auto _ : state) {
        const int d = (k++ % 16) * 3;
        view.OnMouseMove(at(500 + d, 500 + d / 2), MK_LBUTTON);
        benchmark::DoNotOptimize(view.m_pComposeBitmap->GetBits());
    }
}
BENCHMARK(BM_ScaleDragStep1024Zoom4)->Unit(benchmark::kMillisecond);

// The effects on a whole 1024 × 1024 frame (128 KB of bits), beside a memcpy of those bytes.
static void Effect(benchmark::State& state, int id) {
    CCanvas canvas(1024, 1024, 1, 0, 0, 1);
    canvas.view.m_nTool = TOOL_PEN;
    for (auto _ : state) {
        canvas.view.OnCommand(id);
        // The fake host keeps a log of its calls; it must not grow with the run.
        canvas.host.m_calls.clear();
        benchmark::DoNotOptimize(canvas.doc.GetFrameBitmap(0)->GetBits());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<long long>(canvas.doc.GetFrameBitmap(0)->GetByteSize()));
}
static void BM_MirrorHorizontal1024(benchmark::State& state) {
    Effect(state, ID_MIRROR_HORIZONTAL);
}
BENCHMARK(BM_MirrorHorizontal1024)->Unit(benchmark::kMicrosecond);
static void BM_MirrorVertical1024(benchmark::State& state) {
    Effect(state, ID_MIRROR_VERTICAL);
}
BENCHMARK(BM_MirrorVertical1024)->Unit(benchmark::kMicrosecond);
static void BM_Negative1024(benchmark::State& state) {
    Effect(state, ID_NEGATIVE);
}
BENCHMARK(BM_Negative1024)->Unit(benchmark::kMicrosecond);
// The bit work alone, without the two undo recordings every command makes.
static void FrameBitsOnly(benchmark::State& state, int what) {
    CBitmap frame;
    frame.CreateBitmap(1024, 1024, 1, 1, nullptr);
    FillNoise(frame, 5, 10);
    for (auto _ : state) {
        if (what < 2)
            MirrorFrameBits(frame, what);
        else
            InvertFrameBits(frame);
        benchmark::DoNotOptimize(frame.GetBits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(frame.GetByteSize()));
}
static void BM_MirrorHorizontal1024_BitsOnly(benchmark::State& state) {
    FrameBitsOnly(state, 0);
}
BENCHMARK(BM_MirrorHorizontal1024_BitsOnly)->Unit(benchmark::kMicrosecond);
static void BM_MirrorVertical1024_BitsOnly(benchmark::State& state) {
    FrameBitsOnly(state, 1);
}
BENCHMARK(BM_MirrorVertical1024_BitsOnly)->Unit(benchmark::kMicrosecond);
static void BM_Negative1024_BitsOnly(benchmark::State& state) {
    FrameBitsOnly(state, 2);
}
BENCHMARK(BM_Negative1024_BitsOnly)->Unit(benchmark::kMicrosecond);

static void BM_Memcpy1024Frame(benchmark::State& state) {
    std::vector<std::uint8_t> from(1024 * 1024 / 8, 0xFF);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(to.size()));
}
BENCHMARK(BM_Memcpy1024Frame)->Unit(benchmark::kMicrosecond);
