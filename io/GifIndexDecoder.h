// GIF LZW for pictures of any palette: a code stream (sub-blocks already removed) into one
// colour index a byte, rows one after another. The 1-bit decoder of LzwCodec.h serves our
// own two-colour frames; this one serves the colour GIFs that come in through a conversion.
//
// It decodes as a stream: Begin, then Read and Skip any number of pixels at a time, the
// code bytes pulled from an input as they are needed. Skipped pixels are counted, not
// unwound, so passing over the part of a huge image that lies off the screen costs one
// step a code rather than one a pixel, and nothing of the image is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The next piece of a code stream: data and size set, false at its end.
using GifCodeInput = std::function<bool(const std::uint8_t*& data, std::size_t& size)>;

class CGifIndexDecoder {
public:
    CGifIndexDecoder();
    // Decodes in (inSize bytes) into out, at most pixelCount indices. Pixels past
    // pixelCount in the stream are dropped; other programs write such streams.
    CGifIndexResult Decode(const std::uint8_t* in, std::size_t inSize, int minCodeSize,
                           std::uint8_t* out, std::size_t pixelCount);

    // Starts a stream whose bytes come from input.
    void Begin(int minCodeSize, GifCodeInput input);
    // The next count pixels into out, or passed over: the pixels done, fewer only when the
    // stream ends or is damaged (GetStatus says which).
    std::size_t Read(std::uint8_t* out, std::size_t count) { return Run(out, count); }
    std::size_t Skip(std::size_t count) { return Run(nullptr, count); }
    // GIF_INDEX_OK while pixels may follow; GIF_INDEX_SHORT after the end code or the end
    // of the input.
    EGifIndexStatus GetStatus() const { return m_nStatus; }

private:
    void Start(int minCodeSize);
    bool NextCode(int& code);
    std::size_t Run(std::uint8_t* out, std::size_t count);

    std::vector<std::uint16_t> m_prefix;
    std::vector<std::uint8_t> m_suffix;
    std::vector<std::uint8_t> m_first;   // first pixel of each code's string
    std::vector<std::uint16_t> m_length; // pixels in each code's string
    std::vector<std::uint8_t> m_stack;   // a string unwound, its first pixel on top
    std::size_t m_nPending = 0;          // pixels of the last string still on the stack
    GifCodeInput m_input;
    const std::uint8_t* m_pIn = nullptr;
    std::size_t m_nInLeft = 0;
    std::uint32_t m_nBits = 0;
    int m_nBitCount = 0;
    int m_nMinCodeSize = 2;
    int m_nClear = 4;
    int m_nNext = 6;
    int m_nWidth = 3;
    int m_nPrev = -1;
    EGifIndexStatus m_nStatus = GIF_INDEX_OK;
};
