/*
 * Computes the About picture's frames in 16.16 fixed point. The phase, taken from the elapsed
 * time, picks a step from the sine table, and Animate walks the source with that step. Columns
 * wrap at 256 and rows at 128, so the picture repeats as tiles.
 */
#include "PaletteZoom.h"

#include <cmath>
#include <numbers>

namespace {

// Products and sums wrap as 32-bit integers do; done unsigned so that a huge control wraps
// instead of overflowing, then read back as signed for the arithmetic shift.
std::int32_t Wrap(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

} // namespace

const std::array<std::int32_t, 256>& CPaletteZoom::GetSineTable() {
    static const std::array<std::int32_t, 256> table = [] {
        std::array<std::int32_t, 256> values{};
        for (int i = 0; i < 256; ++i)
            values[i] =
                static_cast<std::int32_t>(256.0 * std::sin(2.0 * std::numbers::pi * i / 256.0));
        return values;
    }();
    return table;
}

int CPaletteZoom::ComputePhase(std::uint32_t elapsed) {
    const std::uint32_t t = elapsed / 10;
    // Time is counted in ticks of 10 ms, and even half-cycles count down. Elapsed 0 gives t = 0
    // and phase 256; elapsed 2560 gives t = 256, an odd half-cycle, and phase 0.
    int c = static_cast<int>(t % 256);
    if ((t / 256) % 2 == 0)
        c = 256 - c;
    return c;
}

std::int32_t CPaletteZoom::ComputeStep(int phase) {
    // Phase 256 reads index 0 and gives 70000. Phase 64 gives 256 × 10000 / 256 + 70000 = 80000,
    // and phase 192 gives 60000.
    return GetSineTable()[phase % 256] * 10000 / 256 + 70000;
}

int CPaletteZoom::RoundWidth(int clientWidth) {
    return (clientWidth + 3) / 4 * 4;
}

void CPaletteZoom::Start(const std::uint8_t* source, int clientWidth, int height,
                         std::uint32_t now) {
    m_pSource = source;
    m_nWidth = clientWidth > 0 ? RoundWidth(clientWidth) : 0;
    m_nHeight = height > 0 ? height : 0;
    m_buffer.assign(static_cast<std::size_t>(m_nWidth) * m_nHeight, 0);
    m_dwStartTime = now;
    m_nPhase = 256;
}

void CPaletteZoom::Animate(std::uint32_t now) {
    if (!m_pSource || m_nWidth == 0 || m_nHeight == 0)
        return;
    m_nPhase = ComputePhase(now - m_dwStartTime);
    const auto s = static_cast<std::uint32_t>(ComputeStep(m_nPhase));
    const auto w = static_cast<std::uint32_t>(m_nWidth);
    const auto h = static_cast<std::uint32_t>(m_nHeight);
    const std::uint32_t centre = 128u << 16;
    // u of column 0; each column adds one step.
    const std::uint32_t u0 = centre - static_cast<std::uint32_t>(Wrap(s * w) >> 1) + s;
    std::uint8_t* out = m_buffer.data();
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::int32_t v = Wrap(centre + s * h + r * s);
        // Example with s = 70000, h = 128 and r = 0: v = 17348608, v >> 16 is 264, and masking
        // with 127 picks source row 8.
        const std::uint8_t* sourceRow = m_pSource + ((v >> 16) & 127) * SOURCE_WIDTH;
        std::uint32_t u = u0;
        for (std::uint32_t x = 0; x < w; ++x, u += s)
            *out++ = sourceRow[(Wrap(u) >> 16) & 255];
    }
}
