// Shapes on a 1024 × 1024 1-bit surface: flood fill of the open surface, a wide diagonal
// line, a filled ellipse and the one-quad-per-pixel polygons of a rotated selection, beside a
// memcpy of the surface's bytes.
#include "DC.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr std::int64_t kSurfaceBytes = kSide / 8 * kSide;

CBitmap MakeSurface() {
    CBitmap bmp;
    bmp.CreateBitmap(kSide, kSide, 1, 1, nullptr);
    return bmp;
}

} // namespace

// Each run fills the whole surface, alternating colours so every fill finds the open area.
static void BM_FloodFillOpenMono1024(benchmark::State& state) {
    CBitmap bmp = MakeSurface();
    CDC dc;
    dc.SelectObject(&bmp);
    bool white = true;
    for (auto _ : state) {
        dc.SelectObject(CBrush::Solid(white ? CR_WHITE : CR_BLACK));
        benchmark::DoNotOptimize(dc.FloodFill(kSide / 2, kSide / 2, white ? CR_WHITE : CR_BLACK));
        white = !white;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSurfaceBytes);
}
BENCHMARK(BM_FloodFillOpenMono1024)->Unit(benchmark::kMillisecond);

static void BM_WideLineDiagonal1024(benchmark::State& state) {
    CBitmap bmp = MakeSurface();
    CDC dc;
    dc.SelectObject(&bmp);
    dc.SelectObject(CPen(PS_SOLID, static_cast<int>(state.range(0)), CR_WHITE));
    for (auto _ : state) {
        dc.MoveTo(0, 0);
        dc.LineTo(kSide - 1, kSide - 1);
        benchmark::DoNotOptimize(bmp.GetBits());
    }
}
BENCHMARK(BM_WideLineDiagonal1024)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

static void BM_FilledEllipseRadius500(benchmark::State& state) {
    CBitmap bmp = MakeSurface();
    CDC dc;
    dc.SelectObject(&bmp);
    dc.SelectObject(CBrush::Solid(CR_WHITE));
    for (auto _ : state) {
        dc.Ellipse(12, 12, 1012, 1012);
        benchmark::DoNotOptimize(bmp.GetBits());
    }
}
BENCHMARK(BM_FilledEllipseRadius500)->Unit(benchmark::kMicrosecond);

// 64 × 64 unit quads of a slightly rotated grid, each with the stock pen and brush.
static void BM_PixelQuads64x64(benchmark::State& state) {
    CBitmap bmp = MakeSurface();
    CDC dc;
    dc.SelectObject(&bmp);
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(BLACK_BRUSH);
    auto corner = [](int i, int j) { return CPoint(100 + 3 * i - j, 100 + i / 3 + 3 * j); };
    for (auto _ : state) {
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) {
                const CPoint quad[] = {corner(i, j), corner(i + 1, j), corner(i + 1, j + 1),
                                       corner(i, j + 1)};
                dc.Polygon(quad, 4);
            }
        benchmark::DoNotOptimize(bmp.GetBits());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 64);
}
BENCHMARK(BM_PixelQuads64x64)->Unit(benchmark::kMicrosecond);

static void BM_MemcpyPeer128K(benchmark::State& state) {
    std::vector<std::uint8_t> from(kSurfaceBytes, 0x55), to(kSurfaceBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSurfaceBytes);
}
BENCHMARK(BM_MemcpyPeer128K)->Unit(benchmark::kMicrosecond);
