// 1-bit rows to 24-bit rows and back. Writing goes a whole source byte at a time through a
// table of eight expanded pixels, since every exported frame passes through here.
#include "Rgb24Rows.h"

#include "MonoPicture.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int PIXEL_BYTES = 3;

// For each byte of eight 1-bit pixels, their 24 bytes of 24-bit colour.
using CExpandTable = std::array<std::array<std::uint8_t, 8 * PIXEL_BYTES>, 256>;

constexpr CExpandTable MakeExpandTable() {
    CExpandTable table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            for (int c = 0; c < PIXEL_BYTES; ++c)
                table[byte][bit * PIXEL_BYTES + c] = (byte >> (7 - bit)) & 1 ? 0xFF : 0x00;
    return table;
}

constexpr CExpandTable EXPAND = MakeExpandTable();

// Pixels [first, first + count) of one 1-bit row, all inside the row, to 24-bit pixels.
void ExpandRow(const std::uint8_t* row, int first, int count, std::uint8_t* out) {
    const std::uint8_t* src = row + (first >> 3);
    const int shift = first & 7;
    int x = 0;
    if (shift == 0) {
        for (; x + 8 <= count; x += 8)
            std::memcpy(out + x * PIXEL_BYTES, EXPAND[src[x >> 3]].data(), 8 * PIXEL_BYTES);
    } else {
        // Eight pixels straddle two bytes; the second is still inside the row, since the
        // group's last pixel is.
        for (; x + 8 <= count; x += 8) {
            const std::uint8_t* p = src + (x >> 3);
            const auto byte = static_cast<std::uint8_t>((p[0] << shift) | (p[1] >> (8 - shift)));
            std::memcpy(out + x * PIXEL_BYTES, EXPAND[byte].data(), 8 * PIXEL_BYTES);
        }
    }
    for (; x < count; ++x) {
        const int px = first + x;
        const bool white = (row[px >> 3] >> (7 - (px & 7))) & 1;
        std::memset(out + x * PIXEL_BYTES, white ? 0xFF : 0x00, PIXEL_BYTES);
    }
}

} // namespace

void WriteRgb24RowsBottomUp(const std::uint8_t* bits, int picWidth, int picHeight, int left,
                            int top, int width, int height, std::uint8_t* out) {
    const std::size_t stride = GetRgb24Stride(width);
    const std::size_t monoStride = GetMonoStride(picWidth);
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * PIXEL_BYTES;
    // The columns of the rectangle that lie inside the picture, as offsets into the
    // rectangle; 64 bits so that no rectangle position can overflow.
    const std::int64_t inFirst = std::clamp<std::int64_t>(-std::int64_t{left}, 0, width);
    const std::int64_t inEnd =
        std::clamp<std::int64_t>(std::int64_t{picWidth} - left, inFirst, width);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* dst = out + static_cast<std::size_t>(height - 1 - y) * stride;
        std::memset(dst + pixelBytes, 0, stride - pixelBytes);
        const std::int64_t py = std::int64_t{top} + y;
        if (py < 0 || py >= picHeight || inFirst == inEnd) {
            std::memset(dst, 0xFF, pixelBytes);
            continue;
        }
        std::memset(dst, 0xFF, static_cast<std::size_t>(inFirst) * PIXEL_BYTES);
        ExpandRow(bits + static_cast<std::size_t>(py) * monoStride,
                  static_cast<int>(left + inFirst), static_cast<int>(inEnd - inFirst),
                  dst + inFirst * PIXEL_BYTES);
        std::memset(dst + inEnd * PIXEL_BYTES, 0xFF,
                    static_cast<std::size_t>(width - inEnd) * PIXEL_BYTES);
    }
}

void ReadRgb24Rows(const std::uint8_t* pixels, int width, int height, bool topDown,
                   std::uint8_t* bits) {
    const std::size_t stride = GetRgb24Stride(width);
    const std::size_t monoStride = GetMonoStride(width);
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* src = pixels + static_cast<std::size_t>(i) * stride;
        std::uint8_t* dst =
            bits + static_cast<std::size_t>(topDown ? i : height - 1 - i) * monoStride;
        std::memset(dst, 0, monoStride);
        for (int x = 0; x < width; ++x, src += PIXEL_BYTES)
            if (src[0] | src[1] | src[2])
                dst[x >> 3] = static_cast<std::uint8_t>(dst[x >> 3] | (0x80u >> (x & 7)));
    }
}

void ReadRgb24Picture(const std::uint8_t* pixels, int width, int height, bool topDown,
                      CMonoPicture& picture) {
    picture.m_nWidth = width;
    picture.m_nHeight = height;
    picture.m_bits.resize(GetMonoStride(width) * static_cast<std::size_t>(height));
    ReadRgb24Rows(pixels, width, height, topDown, picture.m_bits.data());
}
