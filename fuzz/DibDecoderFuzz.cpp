// Fuzzes the clipboard DIB reader. Beyond not crashing: a picture read must come back the
// same through our writer, also when the written rectangle is shifted against the picture
// (the columns then start inside a byte, and what lies outside must come back white).
#include "Dib.h"

#include <cstdlib>
#include <vector>

namespace {

bool GetBit(const CMonoPicture& picture, int x, int y) {
    const std::size_t row = GetMonoStride(picture.m_nWidth) * static_cast<std::size_t>(y);
    return (picture.m_bits[row + static_cast<std::size_t>(x >> 3)] >> (7 - (x & 7))) & 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMonoPicture picture;
    const EDibStatus nStatus = DecodeDib(data, size, picture);
    if (nStatus != DIB_OK) {
        if (!picture.m_bits.empty() || nStatus == DIB_OPEN_FAILED)
            std::abort();
        return 0;
    }
    const int w = picture.m_nWidth;
    const int h = picture.m_nHeight;

    std::vector<std::uint8_t> block =
        EncodeDib(picture.m_bits.data(), picture.m_bits.size(), w, h, 0, 0, w, h);
    CMonoPicture again;
    if (DecodeDib(block.data(), block.size(), again) != DIB_OK || again.m_nWidth != w ||
        again.m_nHeight != h || again.m_bits != picture.m_bits)
        std::abort();

    // A shift that the input chooses, from two columns left of the picture to eight right.
    const int left = static_cast<int>(size % 11) - 2;
    const int top = static_cast<int>(size % 5) - 1;
    block = EncodeDib(picture.m_bits.data(), picture.m_bits.size(), w, h, left, top, w, h);
    if (DecodeDib(block.data(), block.size(), again) != DIB_OK)
        std::abort();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = left + x, py = top + y;
            const bool inside = px >= 0 && px < w && py >= 0 && py < h;
            if (GetBit(again, x, y) != (inside ? GetBit(picture, px, py) : true))
                std::abort();
        }
    return 0;
}
