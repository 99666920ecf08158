// Raw pixel access on frame-sized buffers, and the byte counts of the two buffer layouts.
//
// 1-bit layout: rows top-down, ((width + 15) / 16) × 2 bytes a row, most significant bit
// leftmost, 1 = white. 24-bit layout: 3 bytes a pixel, rows padded to 4 bytes, the pixel
// value being byte 0 + byte 1 × 256 + byte 2 × 65536. No helper checks its coordinates.
#pragma once

#include "Bitmap.h"

#include <cstddef>
#include <cstdint>

// Size of the block in which whole frames travel (files, GIF reading, merge import):
// height × (width / 8 + (2 when width mod 16 ≠ 0)). For some widths it is one byte a row
// more than the bitmap holds; the surplus carries no pixels.
constexpr std::size_t FrameByteSize(int width, int height) {
    return static_cast<std::size_t>(height) *
           static_cast<std::size_t>(width / 8 + (width % 16 != 0 ? 2 : 0));
}
constexpr std::size_t Stride1(int width) {
    return static_cast<std::size_t>((width + 15) / 16) * 2;
}
constexpr std::size_t Stride24(int width) {
    return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

int GetPixel1(const std::uint8_t* bits, int width, int height, int x, int y);
void SetPixel1(std::uint8_t* bits, int width, int height, int x, int y, int on);
std::uint32_t GetPixel24(const std::uint8_t* bits, int width, int height, int x, int y);
void SetPixel24(std::uint8_t* bits, int width, int height, int x, int y, std::uint32_t value);

// A new bitmap with the same size, depth, bits and bitmap dimension.
CBitmap CopyBitmap(const CBitmap& bitmap);
