// The LZW codec done the plain way, one pixel and one table step at a time, as the format
// describes it: the yardstick the codec's fast paths are compared with. Valid input only;
// decoding stops after maxPixels pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lzw_reference {

using Bytes = std::vector<std::uint8_t>;

inline std::size_t GetStride(int width) {
    return (static_cast<std::size_t>(width) + 15) / 16 * 2;
}

// The code stream of pixelCount pixels of a frame buffer, minimum code size 2.
inline Bytes Encode(const Bytes& bits, std::size_t pixelCount, int width) {
    constexpr unsigned CLEAR = 4, END = 5, FIRST = 6, NONE = 0xFFFF;
    std::vector<unsigned> child(8192, NONE);
    Bytes out;
    unsigned acc = 0, accBits = 0, codeWidth = 3, next = FIRST;
    auto put = [&](unsigned code) {
        for (unsigned i = 0; i < codeWidth; ++i) {
            acc |= ((code >> i) & 1u) << accBits;
            if (++accBits == 8) {
                out.push_back(static_cast<std::uint8_t>(acc));
                acc = accBits = 0;
            }
        }
    };
    auto pixel = [&](std::size_t i) {
        const std::size_t x = i % static_cast<std::size_t>(width), y = i / width;
        return (bits[y * GetStride(width) + x / 8] >> (7 - x % 8)) & 1u;
    };
    put(CLEAR);
    if (pixelCount > 0) {
        unsigned prefix = pixel(0);
        for (std::size_t i = 1; i < pixelCount; ++i) {
            const unsigned p = pixel(i);
            if (child[prefix * 2 + p] != NONE) {
                prefix = child[prefix * 2 + p];
                continue;
            }
            put(prefix);
            child[prefix * 2 + p] = next++;
            if (next > (1u << codeWidth)) {
                if (codeWidth < 12) {
                    ++codeWidth;
                } else {
                    put(CLEAR);
                    next = FIRST;
                    codeWidth = 3;
                    child.assign(child.size(), NONE);
                }
            }
            prefix = p;
        }
        put(prefix);
    }
    put(END);
    if (accBits)
        out.push_back(static_cast<std::uint8_t>(acc));
    return out;
}

// Decodes into out in the frame layout: a byte is zeroed when its first pixel arrives, so
// spare bits come out 0 and pad bytes keep what they held. Returns the pixels written.
inline std::size_t Decode(const Bytes& in, std::size_t maxPixels, int width, Bytes& out) {
    constexpr unsigned CLEAR = 4, END = 5, FIRST = 6, NONE = 0xFFFF;
    std::vector<unsigned> prefixOf(4096, NONE), suffixOf(4096, 0);
    for (unsigned c = 0; c < 4; ++c)
        suffixOf[c] = c;
    std::size_t bitPos = 0, written = 0;
    unsigned codeWidth = 3, next = FIRST, prev = NONE;
    auto read = [&]() {
        unsigned code = 0;
        for (unsigned i = 0; i < codeWidth; ++i, ++bitPos) {
            const std::size_t byte = bitPos / 8;
            if (byte < in.size())
                code |= ((in[byte] >> (bitPos % 8)) & 1u) << i;
        }
        return code;
    };
    auto emit = [&](unsigned p) {
        if (written == maxPixels)
            return;
        const std::size_t x = written % static_cast<std::size_t>(width), y = written / width;
        std::uint8_t& byte = out[y * GetStride(width) + x / 8];
        if (x % 8 == 0)
            byte = 0;
        byte |= static_cast<std::uint8_t>(p << (7 - x % 8));
        ++written;
    };
    auto first = [&](unsigned code) {
        while (prefixOf[code] != NONE)
            code = prefixOf[code];
        return suffixOf[code];
    };
    auto output = [&](unsigned code) {
        std::vector<unsigned> stack;
        for (; code != NONE; code = prefixOf[code])
            stack.push_back(suffixOf[code]);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            emit(*it);
    };
    while (bitPos / 8 < in.size()) {
        const unsigned code = read();
        if (code == END)
            break;
        if (code == CLEAR) {
            next = FIRST;
            codeWidth = 3;
            prev = NONE;
            continue;
        }
        unsigned firstPixel;
        if (code < next) {
            output(code);
            firstPixel = first(code);
        } else {
            output(prev);
            firstPixel = first(prev);
            emit(firstPixel);
        }
        if (prev != NONE && next < 4096) {
            prefixOf[next] = prev;
            suffixOf[next] = firstPixel;
            ++next;
        }
        prev = code;
        if (next == (1u << codeWidth) && codeWidth < 12)
            ++codeWidth;
    }
    return written;
}

} // namespace lzw_reference
