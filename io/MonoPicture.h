// A two-colour picture as the BMP and DIB readers hand it out: width × height pixels in the
// frame layout (rows top-down, ((width + 15) / 16) × 2 bytes a row, most significant bit
// leftmost, 1 = white, 0 = black), so it becomes a frame or selection bitmap by a plain copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CMonoPicture {
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::uint8_t> m_bits; // GetMonoStride(m_nWidth) × m_nHeight bytes

    bool IsEmpty() const { return m_nWidth == 0 || m_nHeight == 0; }
};

constexpr std::size_t GetMonoStride(int width) {
    return (static_cast<std::size_t>(width) + 15) / 16 * 2;
}

// Bytes of one 24-bit row: three bytes a pixel, rounded up to a multiple of 4.
constexpr std::size_t GetRgb24Stride(int width) {
    return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}
