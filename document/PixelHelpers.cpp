/*
 * Reads and writes single pixels of 1-bit and 24-bit buffers, finding each row's offset from the
 * stride helpers, and copies a bitmap.
 */
#include "PixelHelpers.h"

int GetPixel1(const std::uint8_t* bits, int width, int /*height*/, int x, int y) {
    // For x = 10, the byte is x >> 3 = 1 within the row, and the bit is 7 - 2 = 5, the third from
    // the left.
    return (bits[Stride1(width) * static_cast<std::size_t>(y) + static_cast<std::size_t>(x >> 3)] >>
            (7 - (x & 7))) &
           1;
}

void SetPixel1(std::uint8_t* bits, int width, int /*height*/, int x, int y, int on) {
    std::uint8_t& byte =
        bits[Stride1(width) * static_cast<std::size_t>(y) + static_cast<std::size_t>(x >> 3)];
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    byte = static_cast<std::uint8_t>(on ? byte | mask : byte & ~mask);
}

std::uint32_t GetPixel24(const std::uint8_t* bits, int width, int /*height*/, int x, int y) {
    const std::uint8_t* p =
        bits + Stride24(width) * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 3;
    // Byte 0 gives the low 8 bits of the value and byte 2 the high ones.
    return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

void SetPixel24(std::uint8_t* bits, int width, int /*height*/, int x, int y, std::uint32_t value) {
    std::uint8_t* p =
        bits + Stride24(width) * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 3;
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
}

CBitmap CopyBitmap(const CBitmap& bitmap) {
    return bitmap;
}
