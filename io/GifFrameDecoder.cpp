// Decoding one gathered GIF image into a frame.
#include "GifFrameDecoder.h"

#include <cstring>

CGifFrameDecoder::CGifFrameDecoder(int width, int height)
    : m_nWidth(width), m_nHeight(height),
      m_nStride((static_cast<std::size_t>(width) + 15) / 16 * 2),
      m_nFrameBytes(m_nStride * static_cast<std::size_t>(height)) {}

EGifReadStatus CGifFrameDecoder::Decode(const CGifImage& image, std::uint8_t* bits,
                                        std::size_t bitsSize) {
    if (image.m_bInterlaced)
        m_interlaced.resize(m_nFrameBytes);
    std::uint8_t* out = image.m_bInterlaced ? m_interlaced.data() : bits;
    const std::size_t outSize = image.m_bInterlaced ? m_interlaced.size() : bitsSize;
    const std::size_t pixels = static_cast<std::size_t>(m_nWidth) * m_nHeight;
    const CLzwResult result = m_decoder.Decode(image.m_code.data(), image.m_code.size(), pixels,
                                               m_nWidth, image.m_nMinCodeSize, out, outSize);
    // A stream that goes on past the last pixel, or stops there without its end code, still
    // gives the whole picture; other programs write both.
    const bool complete =
        result.m_nPixels == pixels && (result.IsOk() || result.m_nStatus == LZW_TOO_MANY_PIXELS ||
                                       result.m_nStatus == LZW_NO_END_CODE);
    if (!complete)
        return result.m_nStatus == LZW_BAD_PIXEL ? GIF_READ_BAD_PIXEL : GIF_READ_BAD_CODE_STREAM;
    if (image.m_bInterlaced)
        Deinterlace(bits);
    if (image.m_bInverted)
        Invert(bits);
    return GIF_READ_OK;
}

// An interlaced image sends every 8th row from row 0, every 8th from row 4, every 4th from
// row 2, then every 2nd from row 1.
void CGifFrameDecoder::Deinterlace(std::uint8_t* bits) const {
    static const int START[4] = {0, 4, 2, 1};
    static const int STEP[4] = {8, 8, 4, 2};
    const std::size_t rowBytes = (static_cast<std::size_t>(m_nWidth) + 7) / 8;
    const std::uint8_t* source = m_interlaced.data();
    for (int pass = 0; pass < 4; ++pass)
        for (int y = START[pass]; y < m_nHeight; y += STEP[pass]) {
            std::memcpy(bits + static_cast<std::size_t>(y) * m_nStride, source, rowBytes);
            source += m_nStride;
        }
}

// Index 0 stood for white: every pixel flips; the spare bits stay 0.
void CGifFrameDecoder::Invert(std::uint8_t* bits) const {
    const std::size_t rowBytes = (static_cast<std::size_t>(m_nWidth) + 7) / 8;
    const auto last = static_cast<std::uint8_t>(m_nWidth % 8 ? 0xFF00u >> (m_nWidth % 8) : 0xFF);
    for (int y = 0; y < m_nHeight; ++y) {
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * m_nStride;
        for (std::size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<std::uint8_t>(~row[i]);
        row[rowBytes - 1] &= last;
    }
}
