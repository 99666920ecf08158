// The animation the harness opens: version 003, a header, then raw 1-bit rows (1 = white).
#include "LatencyProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Little-endian 16 bits, low byte first; higher bits of value are dropped.
void PutWord(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

int MakeAnimation(const char* path) {
    constexpr int side = 1024, frames = 6;
    // 1024 pixels at one bit each make 128 bytes per row, with no padding.
    constexpr std::size_t stride = side / 8;
    Bytes out;
    out.push_back(11);
    const char magic[] = "TAVIMORO003";
    out.insert(out.end(), magic, magic + 11);
    // The header: the length byte, the 11 magic characters, then the words frames, width, height,
    // 10 and 0.
    for (unsigned v : {unsigned{frames}, unsigned{side}, unsigned{side}, 10u, 0u})
        PutWord(out, v);
    Bytes bits(stride * side);
    for (int f = 0; f < frames; ++f) {
        // Each frame starts all white (all bits 1); ink clears one bit, most significant bit
        // leftmost, and ignores points off the picture.
        std::fill(bits.begin(), bits.end(), 0xFF);
        const auto ink = [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < side && y < side)
                bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] &=
                    static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
        };
        // Rings on a grid, shifted a little each frame so the onion skin differs.
        for (int cy = 64; cy < side; cy += 128)
            for (int cx = 64; cx < side; cx += 128) {
                // Example: the ring at (64, 64) gets radius 40 + 128 / 64 % 16 = 42.
                const int r = 40 + (cx + cy) / 64 % 16;
                // 720 steps of half a degree each, so large rings have no gaps.
                for (int a = 0; a < 720; ++a) {
                    const double t = a * M_PI / 360.0;
                    ink(cx + f * 3 + static_cast<int>(std::lround(r * std::cos(t))),
                        cy + static_cast<int>(std::lround(r * std::sin(t))));
                }
            }
        // Diagonals and a band of hatching.
        for (int i = 0; i < side; ++i) {
            // Both diagonals move down 8 rows a frame, wrapping at the bottom.
            ink(i, (i + f * 8) % side);
            ink(side - 1 - i, (i + f * 8) % side);
        }
        for (int y = 400; y < 620; ++y)
            for (int x = (y + f) % 6; x < side; x += 6)
                ink(x, y);
        // Each frame record is the word 10, the 32-bit size as two words (131072 gives 0 then 2),
        // then the bits.
        PutWord(out, 10);
        const auto size = static_cast<std::uint32_t>(bits.size());
        PutWord(out, size & 0xFFFF);
        PutWord(out, size >> 16);
        out.insert(out.end(), bits.begin(), bits.end());
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
        std::fclose(file) != 0)
        Die(std::string("cannot write ") + path);
    return 0;
}
