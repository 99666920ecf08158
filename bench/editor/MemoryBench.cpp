// The memory panel's thumbnail of one 1024 × 1024 picture, beside a copy of its 128 KB.
#include "DC.h"
#include "MemoryThumbnail.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A 1024 × 1024 picture of one bit per pixel, white with one ellipse, so the thumbnail has a shape
// to shrink.
CBitmap DrawnPicture() {
    CBitmap picture;
    picture.CreateBitmap(1024, 1024, 1, 1, nullptr);
    CDC dc;
    dc.SelectObject(&picture);
    dc.FillSolidRect({0, 0, 1024, 1024}, CR_WHITE);
    dc.Ellipse(100, 100, 900, 700);
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
    picture.SetBitmapDimension(1024, 1024);
    return picture;
}

void BM_Thumbnail1024(benchmark::State& state) {
    const CBitmap picture = DrawnPicture();
    // Worked out once outside the loop, so only MakeThumbnail is timed.
    const CSize size = ComputeThumbSize({1024, 1024}, 130);
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeThumbnail(picture, size.cx, size.cy).GetBits());
}
BENCHMARK(BM_Thumbnail1024)->Unit(benchmark::kMicrosecond);

void BM_Thumbnail1024_MemcpyPeer(benchmark::State& state) {
    const CBitmap picture = DrawnPicture();
    // A buffer as large as the picture's bits, 1024 × 1024 / 8 = 128 KB, copied whole as the peer.
    std::vector<std::uint8_t> copy(picture.GetByteSize());
    for (auto _ : state) {
        std::memcpy(copy.data(), picture.GetBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Thumbnail1024_MemcpyPeer)->Unit(benchmark::kMicrosecond);

} // namespace
