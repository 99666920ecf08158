// Table-driven LZW decoding, one string at a time through a stack: codes up to 12 bits,
// least significant bit first, a full table kept until the next clear code.
#include "GifIndexDecoder.h"

namespace {

constexpr int MAX_CODES = 4096;
constexpr int MAX_WIDTH = 12;

} // namespace

CGifIndexDecoder::CGifIndexDecoder()
    : m_prefix(MAX_CODES), m_suffix(MAX_CODES), m_stack(MAX_CODES + 1) {}

CGifIndexResult CGifIndexDecoder::Decode(const std::uint8_t* in, std::size_t inSize,
                                         int minCodeSize, std::uint8_t* out,
                                         std::size_t pixelCount) {
    CGifIndexResult result;
    if (minCodeSize < 2 || minCodeSize > 8 || (!in && inSize) || (!out && pixelCount)) {
        result.m_nStatus = GIF_INDEX_BAD_ARGUMENT;
        return result;
    }
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int next = clear + 2;
    int width = minCodeSize + 1;
    int prev = -1;
    std::uint8_t first = 0;
    std::size_t bytePos = 0;
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t& pixels = result.m_nPixels;

    while (pixels < pixelCount) {
        while (bitCount < width && bytePos < inSize) {
            bits |= static_cast<std::uint32_t>(in[bytePos++]) << bitCount;
            bitCount += 8;
        }
        if (bitCount < width) {
            result.m_nStatus = GIF_INDEX_SHORT;
            return result;
        }
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;

        if (code == clear) {
            next = clear + 2;
            width = minCodeSize + 1;
            prev = -1;
            continue;
        }
        if (code == end) {
            result.m_nStatus = GIF_INDEX_SHORT;
            return result;
        }
        if (prev < 0) {
            // The first code after a clear is a root: there is no string yet to extend.
            if (code >= clear) {
                result.m_nStatus = GIF_INDEX_BAD_CODE;
                return result;
            }
            out[pixels++] = static_cast<std::uint8_t>(code);
            first = static_cast<std::uint8_t>(code);
            prev = code;
            continue;
        }
        if (code > next || (code == next && next >= MAX_CODES)) {
            result.m_nStatus = GIF_INDEX_BAD_CODE;
            return result;
        }
        // The string of code (or, for the code about to be defined, of prev plus its own
        // first pixel) is unwound backwards onto the stack.
        std::size_t depth = 0;
        int walk = code;
        if (code == next) {
            m_stack[depth++] = first;
            walk = prev;
        }
        while (walk >= clear) {
            m_stack[depth++] = m_suffix[static_cast<std::size_t>(walk)];
            walk = m_prefix[static_cast<std::size_t>(walk)];
        }
        m_stack[depth++] = static_cast<std::uint8_t>(walk);
        first = static_cast<std::uint8_t>(walk);
        while (depth > 0 && pixels < pixelCount)
            out[pixels++] = m_stack[--depth];

        if (next < MAX_CODES) {
            m_prefix[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(prev);
            m_suffix[static_cast<std::size_t>(next)] = first;
            ++next;
            if (next == (1 << width) && width < MAX_WIDTH)
                ++width;
        }
        prev = code;
    }
    return result;
}
