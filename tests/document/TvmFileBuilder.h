// Builds animation files byte by byte for the format tests, independently of the writer.
#pragma once

#include "LzwCodec.h"
#include "PixelHelpers.h"

#include <cstdint>
#include <string>
#include <vector>

struct CTvmFileBuilder {
    std::vector<std::uint8_t> bytes;

    CTvmFileBuilder& Byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    CTvmFileBuilder& Word(unsigned v) { return Byte(v & 0xFF).Byte((v >> 8) & 0xFF); }
    CTvmFileBuilder& Dword(std::uint32_t v) { return Word(v & 0xFFFF).Word(v >> 16); }
    CTvmFileBuilder& Bytes(const std::vector<std::uint8_t>& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // Counted magic and the header fields; memory count only for version 3.
    CTvmFileBuilder& Header(int version, int frames, int w, int h, int defaultTime,
                            int memory = 0) {
        const std::string magic = "TAVIMORO00" + std::to_string(version);
        Byte(static_cast<std::uint8_t>(magic.size()));
        for (char c : magic)
            Byte(static_cast<std::uint8_t>(c));
        Word(static_cast<unsigned>(frames)).Word(static_cast<unsigned>(w));
        Word(static_cast<unsigned>(h)).Word(static_cast<unsigned>(defaultTime));
        if (version == 3)
            Word(static_cast<unsigned>(memory));
        return *this;
    }
    // A raw frame record (versions 1 and 3).
    CTvmFileBuilder& RawFrame(int time, const std::vector<std::uint8_t>& bits) {
        Word(static_cast<unsigned>(time)).Dword(static_cast<std::uint32_t>(bits.size()));
        return Bytes(bits);
    }
    // A compressed frame record (versions 0 and 2; version 2 records start with 28 bytes
    // nobody reads).
    CTvmFileBuilder& LzwFrame(int version, int time, const std::vector<std::uint8_t>& bits, int w,
                              int h) {
        std::vector<std::uint8_t> code(bits.size() * 4 + 16);
        CLzwEncoder encoder;
        const CLzwResult r =
            encoder.Encode(bits.data(), bits.size(), static_cast<std::size_t>(w) * h, w, 1,
                           code.data(), code.size());
        code.resize(r.m_nLength);
        if (version == 2)
            Bytes(std::vector<std::uint8_t>(28, 0xEE));
        return RawFrame(time, code);
    }
    CTvmFileBuilder& MemoryRecord(const std::vector<std::uint8_t>& bits) {
        Dword(static_cast<std::uint32_t>(bits.size()));
        return Bytes(bits);
    }
};

// A frame block of the given size, white, with pixel (x, y) black.
inline std::vector<std::uint8_t> FrameBlockWithDot(int w, int h, int x, int y) {
    std::vector<std::uint8_t> bits(FrameByteSize(w, h), 0xFF);
    SetPixel1(bits.data(), w, h, x, y, 0);
    return bits;
}
