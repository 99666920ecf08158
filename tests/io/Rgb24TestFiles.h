// Two-colour test pictures, and 24-bit BMP and DIB bytes put together field by field from
// the written layout, independently of the codecs under test.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace rgb24test {

using Bytes = std::vector<std::uint8_t>;

// A picture in the frame layout: rows ((width + 15) / 16) × 2 bytes, MSB leftmost, 1 = white.
struct CPicture {
    int m_nWidth = 0;
    int m_nHeight = 0;
    Bytes m_bits;

    CPicture(int width, int height)
        : m_nWidth(width), m_nHeight(height), m_bits(GetStride() * height, 0xFF) {}

    std::size_t GetStride() const { return (static_cast<std::size_t>(m_nWidth) + 15) / 16 * 2; }
    bool IsWhite(int x, int y) const {
        return (m_bits[y * GetStride() + x / 8] >> (7 - x % 8)) & 1;
    }
    void Set(int x, int y, bool white) {
        std::uint8_t& byte = m_bits[y * GetStride() + x / 8];
        const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
        byte = static_cast<std::uint8_t>(white ? byte | mask : byte & ~mask);
    }
    // Random pixels; the bits past each row's last pixel get noise too, which must never
    // show up in a file.
    static CPicture MakeRandom(int width, int height, std::uint32_t seed) {
        CPicture picture(width, height);
        std::mt19937 rng(seed);
        for (auto& byte : picture.m_bits)
            byte = static_cast<std::uint8_t>(rng());
        return picture;
    }
};

// The first pixel where a decoded buffer (same layout) differs from the picture, or -1.
inline int FindDifference(const CPicture& expected, const Bytes& bits) {
    if (bits.size() != expected.m_bits.size())
        return 0;
    CPicture actual(expected.m_nWidth, expected.m_nHeight);
    actual.m_bits = bits;
    for (int y = 0; y < expected.m_nHeight; ++y)
        for (int x = 0; x < expected.m_nWidth; ++x)
            if (actual.IsWhite(x, y) != expected.IsWhite(x, y))
                return y * expected.m_nWidth + x;
    return -1;
}

inline void PutLe16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
inline void PutLe32(Bytes& out, std::uint32_t value) {
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

// Row size: 3 bytes a pixel, rounded up to a multiple of 4.
inline std::size_t RowBytes(int width) {
    return 3 * width + (4 - 3 * width % 4) % 4;
}

struct CHeaderFields {
    std::uint32_t m_nSize = 40;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::uint16_t m_nBitCount = 24;
    std::uint32_t m_nCompression = 0;
    std::uint32_t m_nColoursUsed = 0;
};

// BITMAPINFOHEADER with the given fields; a header longer than 40 bytes is padded with
// nonzero bytes, which a reader must not take for anything.
inline Bytes MakeInfoHeader(const CHeaderFields& f) {
    Bytes out;
    const std::int64_t rows = f.m_nHeight < 0 ? -std::int64_t{f.m_nHeight} : f.m_nHeight;
    PutLe32(out, f.m_nSize);
    PutLe32(out, static_cast<std::uint32_t>(f.m_nWidth));
    PutLe32(out, static_cast<std::uint32_t>(f.m_nHeight));
    PutLe16(out, 1);
    PutLe16(out, f.m_nBitCount);
    PutLe32(out, f.m_nCompression);
    PutLe32(out, static_cast<std::uint32_t>(RowBytes(f.m_nWidth > 0 ? f.m_nWidth : 0) * rows));
    PutLe32(out, 3780);
    PutLe32(out, 3780);
    PutLe32(out, f.m_nColoursUsed);
    PutLe32(out, 0);
    while (out.size() < f.m_nSize)
        out.push_back(0xA5);
    return out;
}

// height rows of 24-bit pixels, colour(x, y) for picture row y; the bottom row first unless
// topDown. Fill bytes take the given value.
inline Bytes MakeRows(int width, int height, bool topDown,
                      const std::function<std::uint32_t(int, int)>& colour,
                      std::uint8_t filler = 0) {
    Bytes out;
    for (int i = 0; i < height; ++i) {
        const int y = topDown ? i : height - 1 - i;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(static_cast<std::uint8_t>(c >> 8));
            out.push_back(static_cast<std::uint8_t>(c >> 16));
        }
        for (std::size_t k = 3 * width; k < RowBytes(width); ++k)
            out.push_back(filler);
    }
    return out;
}

// FF FF FF for a white pixel, 00 00 00 for a black one.
inline std::function<std::uint32_t(int, int)> ColoursOf(const CPicture& picture) {
    return [&picture](int x, int y) { return picture.IsWhite(x, y) ? 0xFFFFFFu : 0u; };
}

// A BMP file: the 14-byte file header, then the info header, a gap of `gap` bytes and the
// rows. fileSize 0 means the true size.
inline Bytes MakeBmpFile(const Bytes& infoHeader, const Bytes& rows, std::size_t gap = 0,
                         std::uint32_t fileSize = 0) {
    Bytes out{'B', 'M'};
    const std::size_t offset = 14 + infoHeader.size() + gap;
    PutLe32(out, fileSize ? fileSize : static_cast<std::uint32_t>(offset + rows.size()));
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe32(out, static_cast<std::uint32_t>(offset));
    out.insert(out.end(), infoHeader.begin(), infoHeader.end());
    out.insert(out.end(), gap, 0x5A);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

} // namespace rgb24test
