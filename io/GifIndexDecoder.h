// GIF LZW for pictures of any palette: a code stream (sub-blocks already removed) into one
// colour index a byte, rows one after another. The 1-bit decoder of LzwCodec.h serves our
// own two-colour frames; this one serves the colour GIFs that come in through a conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum EGifIndexStatus {
    // The end code came after exactly the pixels asked for, or the pixels are complete.
    GIF_INDEX_OK,
    // The stream ended, or gave its end code, before every pixel: what was decoded is in
    // the output, the rest is left alone (browsers show such a picture as far as it goes).
    GIF_INDEX_SHORT,
    // A code above the next free one, or a string code with nothing before it to build on.
    GIF_INDEX_BAD_CODE,
    // A minimum code size outside 2..8.
    GIF_INDEX_BAD_ARGUMENT,
};

struct CGifIndexResult {
    EGifIndexStatus m_nStatus = GIF_INDEX_OK;
    std::size_t m_nPixels = 0; // indices written
};

class CGifIndexDecoder {
public:
    CGifIndexDecoder();
    // Decodes in (inSize bytes) into out, at most pixelCount indices. Pixels past
    // pixelCount in the stream are dropped; other programs write such streams.
    CGifIndexResult Decode(const std::uint8_t* in, std::size_t inSize, int minCodeSize,
                           std::uint8_t* out, std::size_t pixelCount);

private:
    std::vector<std::uint16_t> m_prefix;
    std::vector<std::uint8_t> m_suffix;
    std::vector<std::uint8_t> m_stack;
};
