// GIF bytes built by hand, for the exact files the tests expect and for damaged ones: bytes,
// words, sub-blocks and the usual blocks of a two-colour file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CGifByteBuilder {
    std::vector<std::uint8_t> m_bytes;

    CGifByteBuilder& Byte(unsigned b) {
        m_bytes.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    CGifByteBuilder& Word(unsigned v) { return Byte(v & 0xFF).Byte((v >> 8) & 0xFF); }
    CGifByteBuilder& Text(const std::string& text) {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    CGifByteBuilder& Append(const std::vector<std::uint8_t>& bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Data as sub-blocks of the given sizes (the rest in the last one), then the terminator.
    CGifByteBuilder& SubBlocks(const std::vector<std::uint8_t>& data, std::size_t size = 255) {
        for (std::size_t pos = 0; pos < data.size(); pos += size) {
            const std::size_t n = std::min(size, data.size() - pos);
            Byte(static_cast<unsigned>(n));
            m_bytes.insert(m_bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                           data.begin() + static_cast<std::ptrdiff_t>(pos + n));
        }
        return Byte(0);
    }
    // Signature, logical screen with the packed byte, and a black and white table when the
    // packed byte says there is one.
    CGifByteBuilder& Screen(unsigned width, unsigned height, unsigned packed = 0x80) {
        Text("GIF89a").Word(width).Word(height).Byte(packed).Byte(0).Byte(0);
        if (packed & 0x80)
            for (std::size_t i = 0; i < (std::size_t{3} << ((packed & 7) + 1)); ++i)
                Byte(i < 3 ? 0x00 : 0xFF);
        return *this;
    }
    CGifByteBuilder& Control(unsigned delay) {
        return Byte(0x21).Byte(0xF9).Byte(4).Byte(0x08).Word(delay).Byte(0).Byte(0);
    }
    CGifByteBuilder& Image(unsigned width, unsigned height, const std::vector<std::uint8_t>& stream,
                           unsigned minCodeSize = 2, unsigned left = 0, unsigned top = 0) {
        Byte(0x2C).Word(left).Word(top).Word(width).Word(height).Byte(0).Byte(minCodeSize);
        return SubBlocks(stream);
    }
};
