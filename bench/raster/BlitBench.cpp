// Whole-frame block transfers at 1024 × 1024, each beside a memcpy of the bytes it touches:
// 1-bit copies and masks (frame to frame, row by row, and with a shifted source), a 1-bit
// frame onto a colour surface, and a 4× zoomed presentation of a colour region.
#include "DC.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Frames are square, 1024 pixels a side, for every benchmark here.
constexpr int SIDE = 1024;
// One bit a pixel gives 1024 / 8 = 128 bytes a row, times 1024 rows = 131072 bytes, the size the
// 128K memcpy peer copies.
constexpr int64_t MONO_BYTES = SIDE / 8 * SIDE;
// Four bytes a pixel: 1024 × 1024 × 4 = 4194304 bytes, multiplied as int64_t from the first factor
// on.
constexpr int64_t COLOUR_BYTES = int64_t{SIDE} * SIDE * 4;

// Makes a 1-bit bitmap and fills all GetByteSize() bytes with pseudo-random values, so transfers
// work on mixed bits rather than one repeated byte.
CBitmap NoisyMono(int width, int height) {
    CBitmap bmp;
    bmp.CreateBitmap(width, height, 1, 1, nullptr);
    std::vector<std::uint8_t> bytes(bmp.GetByteSize());
    // A fixed seed gives the same pattern on every run, so results stay comparable; each 32-bit
    // draw is cut to its low byte.
    std::mt19937 rng(1);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    bmp.SetBitmapBits(bytes.size(), bytes.data());
    return bmp;
}

// Source columns past SIDE make the transfer go row by row, as for a region of a wider
// picture; without them it is frame to frame.
void MonoBlit(benchmark::State& state, DWORD_ROP rop, int srcWidth, int xSrc) {
    // With srcWidth SIDE + 8 and xSrc 3, the source columns read are 3 to 1026, all inside the
    // 1032-pixel width; a shift of 3 pixels is not a whole byte.
    CBitmap src = NoisyMono(srcWidth, SIDE);
    // The destination is noise too, so SRCAND combines two mixed patterns instead of meeting all
    // zeros.
    CBitmap dst = NoisyMono(SIDE, SIDE);
    CDC srcDc, dc;
    srcDc.SelectObject(&src);
    dc.SelectObject(&dst);
    for (auto _ : state) {
        dc.BitBlt(0, 0, SIDE, SIDE, &srcDc, xSrc, 0, rop);
        // DoNotOptimize on the bits and ClobberMemory make the destination's writes count as
        // observed, so the transfer cannot be dropped.
        benchmark::DoNotOptimize(dst.GetBits());
        benchmark::ClobberMemory();
    }
    // Counted as the destination's MONO_BYTES whatever the source width, so every variant compares
    // directly with the 128K peer.
    state.SetBytesProcessed(state.iterations() * MONO_BYTES);
}

// Baseline: a plain memcpy of size bytes, timed under the same DoNotOptimize and ClobberMemory
// barriers as the transfers.
void MemcpyPeer(benchmark::State& state, int64_t size) {
    // The source holds a non-zero byte; both buffers are filled before timing starts, so page
    // faults stay out of the loop.
    std::vector<std::uint8_t> from(static_cast<std::size_t>(size), 0x5A);
    std::vector<std::uint8_t> to(static_cast<std::size_t>(size));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * size);
}

} // namespace

static void BM_BlitMonoCopy1024(benchmark::State& state) {
    MonoBlit(state, SRCCOPY, SIDE, 0);
}
BENCHMARK(BM_BlitMonoCopy1024);

static void BM_BlitMonoAnd1024(benchmark::State& state) {
    MonoBlit(state, SRCAND, SIDE, 0);
}
BENCHMARK(BM_BlitMonoAnd1024);

static void BM_BlitMonoCopy1024Rows(benchmark::State& state) {
    // One byte wider than the destination, so the source's rows no longer line up with it: the
    // row-by-row case.
    MonoBlit(state, SRCCOPY, SIDE + 8, 0);
}
BENCHMARK(BM_BlitMonoCopy1024Rows);

static void BM_BlitMonoAnd1024Rows(benchmark::State& state) {
    MonoBlit(state, SRCAND, SIDE + 8, 0);
}
BENCHMARK(BM_BlitMonoAnd1024Rows);

static void BM_BlitMonoCopy1024Shifted(benchmark::State& state) {
    // The row-by-row source read from column 3, so each destination byte draws on two source
    // bytes.
    MonoBlit(state, SRCCOPY, SIDE + 8, 3);
}
BENCHMARK(BM_BlitMonoCopy1024Shifted);

static void BM_BlitMonoAnd1024Shifted(benchmark::State& state) {
    MonoBlit(state, SRCAND, SIDE + 8, 3);
}
BENCHMARK(BM_BlitMonoAnd1024Shifted);

static void BM_BlitMemcpyPeer128K(benchmark::State& state) {
    MemcpyPeer(state, MONO_BYTES);
}
BENCHMARK(BM_BlitMemcpyPeer128K);

static void BM_BlitMonoOntoColour1024(benchmark::State& state) {
    CBitmap src = NoisyMono(SIDE, SIDE);
    CBitmap dst;
    dst.CreateCompatibleBitmap(SIDE, SIDE);
    CDC srcDc, dc;
    srcDc.SelectObject(&src);
    dc.SelectObject(&dst);
    // Set once, before timing, so every transfer runs with the same colour state.
    dc.SetTextColor(RGB(154, 154, 205));
    for (auto _ : state) {
        dc.BitBlt(0, 0, SIDE, SIDE, &srcDc, 0, 0, SRCCOPY);
        benchmark::DoNotOptimize(dst.GetBits());
        benchmark::ClobberMemory();
    }
    // Counted as the destination's 4 bytes a pixel, to compare with the 4M peer.
    state.SetBytesProcessed(state.iterations() * COLOUR_BYTES);
}
BENCHMARK(BM_BlitMonoOntoColour1024);

static void BM_BlitStretchColour256By4(benchmark::State& state) {
    CBitmap src;
    src.CreateCompatibleBitmap(SIDE / 4, SIDE / 4);
    // A 256 × 256 gradient: red is x, green is y, blue is x ^ y, all below 256; at x 3, y 5 the
    // blue is 6.
    for (int y = 0; y < SIDE / 4; ++y)
        for (int x = 0; x < SIDE / 4; ++x)
            src.GetPixelRow(y)[x] = PixelFromColor(RGB(x, y, x ^ y));
    CBitmap dst;
    dst.CreateCompatibleBitmap(SIDE, SIDE);
    CDC srcDc, dc;
    srcDc.SelectObject(&src);
    dc.SelectObject(&dst);
    for (auto _ : state) {
        // A 256 × 256 source drawn over 1024 × 1024, so each source pixel covers a 4 × 4 block.
        dc.StretchBlt(0, 0, SIDE, SIDE, &srcDc, 0, 0, SIDE / 4, SIDE / 4, SRCCOPY);
        benchmark::DoNotOptimize(dst.GetBits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * COLOUR_BYTES);
}
BENCHMARK(BM_BlitStretchColour256By4);

static void BM_BlitMemcpyPeer4M(benchmark::State& state) {
    MemcpyPeer(state, COLOUR_BYTES);
}
BENCHMARK(BM_BlitMemcpyPeer4M);
