// Filling a whole 1024 × 1024 1-bit surface through spans, beside memset of its bytes.
#include "DC.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Each run fills the entire 1-bit surface with the black brush.
static void BM_FillRectMono1024(benchmark::State& state) {
    CBitmap bmp;
    bmp.CreateBitmap(1024, 1024, 1, 1, nullptr);
    CDC dc;
    dc.SelectObject(&bmp);
    // The brush is made once, outside the timed loop, so only the fill is measured.
    const CBrush black = CBrush::Solid(CR_BLACK);
    for (auto _ : state) {
        dc.FillRect(CRect(0, 0, 1024, 1024), black);
        benchmark::DoNotOptimize(bmp.GetBits());
    }
    // 128 bytes a row × 1024 rows, as for the memset peer.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 128 * 1024);
}
BENCHMARK(BM_FillRectMono1024);

// Baseline: memset of the same 128K bytes, under the same barriers.
static void BM_MemsetPeer128K(benchmark::State& state) {
    std::vector<std::uint8_t> bytes(128 * 1024);
    for (auto _ : state) {
        std::memset(bytes.data(), 0, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 128 * 1024);
}
BENCHMARK(BM_MemsetPeer128K);
