// The optimised GIF's frames: the changed rectangle, cut out of both frames, and the shorter
// of its plain and transparent code streams.
#include "GifOptimiser.h"

#include "MonoPicture.h"

#include <algorithm>
#include <utility>

namespace {

// Pixels that differ between two rows, in bytes; spare bits past width are masked off.
struct CRowSpan {
    int m_nFirst = -1; // first and last differing pixel, -1 when none
    int m_nLast = -1;
};

CRowSpan FindChangedPixels(const std::uint8_t* a, const std::uint8_t* b, int width) {
    CRowSpan span;
    const int bytes = (width + 7) / 8;
    const auto lastMask = static_cast<std::uint8_t>(0xFF00u >> (width - (bytes - 1) * 8));
    auto diffAt = [&](int i) {
        const auto diff = static_cast<std::uint8_t>(a[i] ^ b[i]);
        return i == bytes - 1 ? static_cast<std::uint8_t>(diff & lastMask) : diff;
    };
    int first = 0;
    while (first < bytes && diffAt(first) == 0)
        ++first;
    if (first == bytes)
        return span;
    int last = bytes - 1;
    while (diffAt(last) == 0)
        --last;
    const std::uint8_t firstDiff = diffAt(first);
    const std::uint8_t lastDiff = diffAt(last);
    span.m_nFirst = first * 8 + __builtin_clz(firstDiff) - 24;
    span.m_nLast = last * 8 + 7 - __builtin_ctz(lastDiff);
    return span;
}

// Pixels left..left + width - 1 of each row in rows top..top + height - 1 of a frame, as a
// picture of its own in the frame layout.
void CutRectangle(const std::uint8_t* bits, std::size_t stride, int left, int top, int width,
                  int height, std::vector<std::uint8_t>& out) {
    const std::size_t outStride = GetMonoStride(width);
    out.assign(outStride * static_cast<std::size_t>(height), 0xFF);
    const int shift = left & 7;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row =
            bits + static_cast<std::size_t>(top + y) * stride + static_cast<std::size_t>(left >> 3);
        const std::size_t available = stride - static_cast<std::size_t>(left >> 3);
        std::uint8_t* dest = out.data() + static_cast<std::size_t>(y) * outStride;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            unsigned value = static_cast<unsigned>(row[i]) << shift;
            if (shift != 0 && i + 1 < available)
                value |= row[i + 1] >> (8 - shift);
            dest[i] = static_cast<std::uint8_t>(value);
        }
    }
}

void EncodePicture(CLzwEncoder& encoder, const std::vector<std::uint8_t>& picture, int width,
                   int height, CGifFrameCode& code) {
    if (code.m_stream.size() < 4 * picture.size() + 16)
        code.m_stream.resize(4 * picture.size() + 16);
    CLzwResult coded;
    for (;;) {
        coded = encoder.Encode(picture.data(), picture.size(),
                               static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                               width, 1, code.m_stream.data(), code.m_stream.size());
        if (coded.m_nStatus != LZW_OUTPUT_FULL)
            break;
        code.m_stream.resize(code.m_stream.size() * 2);
    }
    code.m_nStatus = coded.IsOk() ? GIF_WRITE_OK : GIF_WRITE_BAD_FRAME;
    code.m_nLength = coded.m_nLength;
}

constexpr std::uint8_t NO_CHOICE = 0xFF;

// GIF's LZW over one index a pixel, for pictures of the indices ink, paper and transparent
// (minimum code size 2). Widths grow and the table clears as CLzwEncoder's do. An unchanged
// pixel may be written either way, transparent or as it is (choices, else NO_CHOICE): the
// one that lets the current string grow is taken.
void EncodeIndices(const std::vector<std::uint8_t>& pixels,
                   const std::vector<std::uint8_t>& choices, std::vector<std::uint16_t>& table,
                   CGifFrameCode& code) {
    constexpr unsigned CLEAR = 4, END = 5, FIRST_FREE = 6, MAX_WIDTH = 12;
    constexpr std::uint16_t NO_CODE = 0xFFFF;
    std::vector<std::uint8_t>& out = code.m_stream;
    out.clear();
    std::uint32_t buffer = 0;
    unsigned bitCount = 0;
    auto put = [&](unsigned value, unsigned width) {
        buffer |= static_cast<std::uint32_t>(value) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            out.push_back(static_cast<std::uint8_t>(buffer));
            buffer >>= 8;
            bitCount -= 8;
        }
    };
    table.assign(4 * 4097, NO_CODE);
    unsigned width = 3;
    unsigned next = FIRST_FREE;
    put(CLEAR, width);
    unsigned prefix = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const unsigned pixel = pixels[i];
        std::uint16_t found = table[prefix * 4 + pixel];
        if (found == NO_CODE && choices[i] != NO_CHOICE)
            found = table[prefix * 4 + choices[i]];
        if (found != NO_CODE) {
            prefix = found;
            continue;
        }
        put(prefix, width);
        table[prefix * 4 + pixel] = static_cast<std::uint16_t>(next);
        ++next;
        if (next > (1u << width)) {
            if (width < MAX_WIDTH) {
                ++width;
            } else {
                put(CLEAR, width);
                std::fill(table.begin(), table.end(), NO_CODE);
                width = 3;
                next = FIRST_FREE;
            }
        }
        prefix = pixel;
    }
    put(prefix, width);
    put(END, width);
    if (bitCount > 0)
        out.push_back(static_cast<std::uint8_t>(buffer));
    code.m_nLength = out.size();
    code.m_nStatus = GIF_WRITE_OK;
}

void KeepShorter(CGifFrameCode& code, CGifFrameCode& other, int transparent) {
    if (other.m_nStatus == GIF_WRITE_OK && other.m_nLength < code.m_nLength) {
        std::swap(code.m_stream, other.m_stream);
        code.m_nLength = other.m_nLength;
        code.m_place.m_nTransparent = transparent;
    }
}

} // namespace

void EncodeOptimisedFrame(const CGifWriter& gif, CLzwEncoder& encoder, const std::uint8_t* previous,
                          std::size_t previousSize, const std::uint8_t* bits, std::size_t bitsSize,
                          CGifFrameCode& code, CGifOptimiserScratch& scratch) {
    if (!previous) {
        gif.EncodeFrame(encoder, bits, bitsSize, code);
        code.m_place.m_nDisposal = 1;
        return;
    }
    code.m_nLength = 0;
    code.m_place = CGifImagePlace{};
    code.m_place.m_nDisposal = 1;
    if (gif.GetFrameBytes() == 0) {
        code.m_nStatus = GIF_WRITE_BAD_SIZE;
        return;
    }
    if (!bits || bitsSize < gif.GetFrameBytes() || previousSize < gif.GetFrameBytes()) {
        code.m_nStatus = GIF_WRITE_BAD_FRAME;
        return;
    }

    const int width = gif.GetWidth();
    const int height = gif.GetHeight();
    const std::size_t stride = GetMonoStride(width);
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * stride;
        const CRowSpan span = FindChangedPixels(previous + offset, bits + offset, width);
        if (span.m_nFirst < 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, span.m_nFirst);
        right = std::max(right, span.m_nLast);
    }
    // Nothing changed: one pixel as it is keeps the frame and its delay.
    if (top < 0) {
        top = bottom = 0;
        left = right = 0;
    }
    const int rectWidth = right - left + 1;
    const int rectHeight = bottom - top + 1;
    CGifImagePlace& place = code.m_place;
    place.m_nLeft = left;
    place.m_nTop = top;
    place.m_nWidth = rectWidth;
    place.m_nHeight = rectHeight;

    CutRectangle(bits, stride, left, top, rectWidth, rectHeight, scratch.m_current);
    EncodePicture(encoder, scratch.m_current, rectWidth, rectHeight, code);
    if (code.m_nStatus != GIF_WRITE_OK)
        return;

    // Which way the changes go: a transparent index works only when they all go to one
    // colour, the other being the transparent one.
    CutRectangle(previous, stride, left, top, rectWidth, rectHeight, scratch.m_previous);
    const std::vector<std::uint8_t>& now = scratch.m_current;
    const std::vector<std::uint8_t>& before = scratch.m_previous;
    const std::size_t rectStride = GetMonoStride(rectWidth);
    const std::size_t rowBytes = (static_cast<std::size_t>(rectWidth) + 7) / 8;
    const auto lastMask =
        static_cast<std::uint8_t>(0xFF00u >> (rectWidth - static_cast<int>(rowBytes - 1) * 8));
    bool bToInk = false, bToPaper = false;
    for (int y = 0; y < rectHeight; ++y)
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const std::size_t at = static_cast<std::size_t>(y) * rectStride + i;
            const std::uint8_t mask = i + 1 == rowBytes ? lastMask : 0xFF;
            bToInk |= (before[at] & ~now[at] & mask) != 0;
            bToPaper |= (~before[at] & now[at] & mask) != 0;
        }
    // Changed pixels keep their colour and every other one may become a transparent index:
    // when the changes all go one way, the colour none of them has; otherwise a third index,
    // past the two-colour table (transparent pixels are never looked up).
    const int transparent = bToInk == bToPaper ? 2 : bToInk ? 1 : 0;
    const std::size_t count =
        static_cast<std::size_t>(rectWidth) * static_cast<std::size_t>(rectHeight);
    scratch.m_indices.resize(count);
    scratch.m_choices.resize(count);
    std::size_t n = 0;
    for (int y = 0; y < rectHeight; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * rectStride;
        for (int x = 0; x < rectWidth; ++x, ++n) {
            const std::size_t at = row + static_cast<std::size_t>(x >> 3);
            const int shift = 7 - (x & 7);
            const auto pixel = static_cast<std::uint8_t>(now[at] >> shift & 1);
            const bool bSame = (before[at] >> shift & 1) == pixel;
            scratch.m_indices[n] = bSame ? static_cast<std::uint8_t>(transparent) : pixel;
            scratch.m_choices[n] = bSame && pixel != transparent ? pixel : NO_CHOICE;
        }
    }
    EncodeIndices(scratch.m_indices, scratch.m_choices, scratch.m_table, scratch.m_other);
    KeepShorter(code, scratch.m_other, transparent);
}
