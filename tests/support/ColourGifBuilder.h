// Colour GIFs built byte by byte for the tests: any tables, partial images, disposal
// methods, transparency and interlace, with a code stream every decoder reads (each index
// its own code). No peer library needed.
#pragma once

#include "GifByteBuilder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace colourgif {

using Bytes = std::vector<std::uint8_t>;

using CByteBuilder = CGifByteBuilder;

using Rgb = std::array<int, 3>;
inline const Rgb BLACK{0, 0, 0}, WHITE{255, 255, 255}, RED{255, 0, 0}, BLUE{0, 0, 255},
    GREEN{0, 255, 0}, YELLOW{255, 255, 0};

// A code stream any decoder reads: each index its own code, and a clear code before the
// code width would have to grow.
inline Bytes EncodePlain(const Bytes& indices, int minCodeSize) {
    const unsigned clear = 1u << minCodeSize;
    const int width = minCodeSize + 1;
    const std::size_t perClear = clear - 2;
    Bytes out;
    std::uint32_t bits = 0;
    int count = 0;
    auto put = [&](unsigned code) {
        bits |= code << count;
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % perClear == 0)
            put(clear);
        put(indices[i]);
    }
    put(clear + 1);
    if (count > 0)
        out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    return out;
}

inline CByteBuilder& Table(CByteBuilder& b, const std::vector<Rgb>& colours) {
    for (const Rgb& c : colours)
        b.Byte(static_cast<unsigned>(c[0]))
            .Byte(static_cast<unsigned>(c[1]))
            .Byte(static_cast<unsigned>(c[2]));
    return b;
}

struct CImageSpec {
    int left, top, width, height;
    Bytes indices;
    int disposal = 0;
    int transparent = -1;
    std::vector<Rgb> local; // a power of two, or empty
    bool interlaced = false;
    int delay = 0;
};

// Packed size field of a table of count colours (a power of two from 2 to 256).
inline unsigned SizeField(std::size_t count) {
    unsigned n = 0;
    while ((std::size_t{2} << n) < count)
        ++n;
    return n;
}

inline Bytes BuildGif(int width, int height, const std::vector<Rgb>& global,
                      const std::vector<CImageSpec>& images) {
    CByteBuilder b;
    b.Text("GIF89a").Word(static_cast<unsigned>(width)).Word(static_cast<unsigned>(height));
    b.Byte(global.empty() ? 0 : 0x80 | 0x70 | SizeField(global.size())).Byte(0).Byte(0);
    Table(b, global);
    for (const CImageSpec& image : images) {
        const unsigned packed =
            static_cast<unsigned>(image.disposal << 2) | (image.transparent >= 0 ? 1u : 0u);
        b.Byte(0x21).Byte(0xF9).Byte(4).Byte(packed).Word(static_cast<unsigned>(image.delay));
        b.Byte(image.transparent >= 0 ? static_cast<unsigned>(image.transparent) : 0).Byte(0);
        b.Byte(0x2C)
            .Word(static_cast<unsigned>(image.left))
            .Word(static_cast<unsigned>(image.top))
            .Word(static_cast<unsigned>(image.width))
            .Word(static_cast<unsigned>(image.height));
        b.Byte((image.local.empty() ? 0 : 0x80 | SizeField(image.local.size())) |
               (image.interlaced ? 0x40 : 0));
        Table(b, image.local);
        // Interlaced rows are sent in their passes.
        Bytes sent = image.indices;
        if (image.interlaced) {
            sent.clear();
            static const int START[4] = {0, 4, 2, 1};
            static const int STEP[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = START[pass]; y < image.height; y += STEP[pass])
                    sent.insert(sent.end(), image.indices.begin() + y * image.width,
                                image.indices.begin() + (y + 1) * image.width);
        }
        b.Byte(2).SubBlocks(EncodePlain(sent, 2), 7);
    }
    b.Byte(0x3B);
    return b.m_bytes;
}

} // namespace colourgif
