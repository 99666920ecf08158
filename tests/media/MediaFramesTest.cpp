/*
 * Checks PaintScaledFrame against a 3 × 2 one-bit frame. Each source pixel must become a scale ×
 * scale block of ink for a black bit or paper for a white one, in opaque RGBA. Any output beyond
 * the scaled frame must be filled with paper.
 */
#include "MediaFrames.h"

#include "MonoPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A 3 × 2 frame: a black pixel at (0, 0) and (2, 1), white elsewhere.
std::vector<std::uint8_t> SmallFrame() {
    // All bits set: every pixel starts white, including the padding.
    std::vector<std::uint8_t> bits(GetMonoStride(3) * 2, 0xFF);
    // 0x7F clears the top bit, so pixel (0, 0) turns black.
    bits[0] = 0x7F;
    // 0xDF clears bit 5, i.e. the third pixel of row 1, so (2, 1) turns black.
    bits[GetMonoStride(3)] = 0xDF;
    return bits;
}

// Returns the pixel as 0xRRGGBB after checking that its alpha is 255.
std::uint32_t PixelAt(const std::vector<std::uint8_t>& rgba, int outWidth, int x, int y) {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * outWidth + x) * 4];
    EXPECT_EQ(p[3], 255);
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}

} // namespace

TEST(MediaFramesTest, PaintsEachPixelAsAScaledBlockAndPadsWithPaper) {
    const CExportColours colours{0x123456, 0xFEDCBA};
    struct Case {
        int scale, outWidth, outHeight;
    };
    // Scale 3 into 10 × 6 leaves column 9 as paper. Scale 1 into 4 × 4 leaves the right column and
    // the bottom two rows as paper.
    for (const Case c : {Case{1, 3, 2}, Case{2, 6, 4}, Case{3, 10, 6}, Case{1, 4, 4}}) {
        const auto bits = SmallFrame();
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.outWidth) * c.outHeight * 4, 0);
        PaintScaledFrame(bits.data(), 3, 2, c.scale, colours, c.outWidth, c.outHeight, rgba.data(),
                         static_cast<std::size_t>(c.outWidth) * 4);
        for (int y = 0; y < c.outHeight; ++y)
            for (int x = 0; x < c.outWidth; ++x) {
                // Each output pixel maps back to its source pixel by integer division; sx of 3 or
                // more, or sy of 2 or more, lies in the padding.
                const int sx = x / c.scale, sy = y / c.scale;
                const bool ink = (sx == 0 && sy == 0) || (sx == 2 && sy == 1);
                const bool inside = sx < 3 && sy < 2;
                EXPECT_EQ(PixelAt(rgba, c.outWidth, x, y),
                          inside && ink ? colours.m_ink : colours.m_paper)
                    << "scale " << c.scale << " at " << x << "," << y;
            }
    }
}
