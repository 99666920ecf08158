/*
 * Expands a 1-bit frame into RGBA by nearest-neighbour scaling. Each output row is either a
 * freshly painted source row, a copy of the row above, or plain paper below the picture. Columns
 * past the scaled width are paper as well.
 */
#include "MediaFrames.h"

#include "MonoPicture.h"

#include <algorithm>
#include <cstring>

namespace {

// Unpacks 0xRRGGBB into R, G, B byte order and makes it opaque.
void PutColour(std::uint8_t* pixel, std::uint32_t rgb) {
    pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
    pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
    pixel[2] = static_cast<std::uint8_t>(rgb);
    pixel[3] = 255;
}

} // namespace

void PaintScaledFrame(const std::uint8_t* bits, int width, int height, int scale,
                      const CExportColours& colours, int outWidth, int outHeight,
                      std::uint8_t* rgba, std::size_t rowBytes) {
    std::uint8_t ink[4], paper[4];
    PutColour(ink, colours.m_ink);
    PutColour(paper, colours.m_paper);
    const std::size_t stride = GetMonoStride(width);
    const int scaledWidth = std::min(width * scale, outWidth);
    for (int y = 0; y < outHeight; ++y) {
        std::uint8_t* out = rgba + static_cast<std::size_t>(y) * rowBytes;
        const int sourceY = y / scale;
        // Rows past height × scale are paper: with height 3, scale 2 and outHeight 8, rows 6 and 7
        // are paper.
        if (sourceY >= height) {
            for (int x = 0; x < outWidth; ++x)
                std::memcpy(out + 4 * x, paper, 4);
            continue;
        }
        // Each scale-th row repeats the one above it.
        if (y % scale != 0) {
            // This is reached only when y is not a multiple of scale, so y ≥ 1 and the row above
            // is already complete.
            std::memcpy(out, out - rowBytes, static_cast<std::size_t>(outWidth) * 4);
            continue;
        }
        const std::uint8_t* row = bits + static_cast<std::size_t>(sourceY) * stride;
        for (int x = 0; x < scaledWidth; ++x) {
            const int sourceX = x / scale;
            // Bits run from each byte's high bit: sourceX 10 reads byte 1 shifted right by 5. A 1
            // is paper and a 0 is ink.
            const bool white = (row[sourceX >> 3] >> (7 - (sourceX & 7))) & 1;
            std::memcpy(out + 4 * x, white ? paper : ink, 4);
        }
        for (int x = scaledWidth; x < outWidth; ++x)
            std::memcpy(out + 4 * x, paper, 4);
    }
}
