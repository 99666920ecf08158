// One GIF image's code stream, as the reader gathered it, decoded into a frame of the 1-bit
// layout: interlaced rows put back in order, an inverted table's pixels flipped. It keeps
// nothing of the reader, so each thread decoding frames of one file can have its own.
#pragma once

#include "GifImage.h"
#include "LzwCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CGifFrameDecoder {
public:
    // The screen's size, as the reader checked it.
    CGifFrameDecoder(int width, int height);

    // The image into bits (bitsSize bytes, at least the screen's frame bytes): GIF_READ_OK,
    // GIF_READ_BAD_PIXEL or GIF_READ_BAD_CODE_STREAM. A row's spare bits come out 0; its pad
    // byte is left alone.
    EGifReadStatus Decode(const CGifImage& image, std::uint8_t* bits, std::size_t bitsSize);

private:
    void Deinterlace(std::uint8_t* bits) const;
    void Invert(std::uint8_t* bits) const;

    int m_nWidth;
    int m_nHeight;
    std::size_t m_nStride;
    std::size_t m_nFrameBytes;
    CLzwDecoder m_decoder;
    std::vector<std::uint8_t> m_interlaced; // rows in the order an interlaced image sends them
};
