// The GIF reader for two-colour animations: walks the blocks of a GIF held in memory and
// hands back its images one at a time, in the 1-bit frame layout, with their delays.
//
// What it takes from the file, and what it refuses:
// - signature and version: skipped, not compared;
// - logical screen: a global table of more than two colours refuses the file (colour
//   resolution plays no part; without a global table the size field is not looked at);
//   a side outside 1..1024 is refused;
// - extensions, whatever their label, are walked by their sub-blocks; the delay comes only
//   from a graphic control extension and holds for the images after it until the next one
//   (before the first one it is 0);
// - an image must cover exactly the logical screen; its local table is skipped; interlaced
//   rows are put back in order; the minimum code size is taken from the file (2..8);
// - colour index 0 is black (bit 0) and 1 is white (bit 1), whatever the tables say; an
//   index above 1 refuses the file, and so do corrupt code streams and image data larger
//   than four times the frame's block size;
// - any other byte between blocks is skipped; the trailer 0x3B ends the file.
//
// Every read is checked against the length given: data that ends before the trailer is
// GIF_READ_TRUNCATED, never a read past the end. One decoder and one compressed buffer
// serve all images of a file.
#pragma once

#include "LzwCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum EGifReadStatus {
    // ReadScreen: the screen is usable. ReadFrame: one frame was read.
    GIF_READ_OK,
    // The trailer: no more frames.
    GIF_READ_END,
    // The data ends before the trailer.
    GIF_READ_TRUNCATED,
    // The logical screen declares a colour table of more than two colours.
    GIF_READ_TOO_MANY_COLOURS,
    // A logical screen side outside 1..1024.
    GIF_READ_BAD_SCREEN,
    // An image whose size or position differs from the logical screen.
    GIF_READ_BAD_IMAGE_PLACE,
    // Image data larger than the compressed buffer.
    GIF_READ_DATA_TOO_LARGE,
    // A colour index above 1.
    GIF_READ_BAD_PIXEL,
    // A code stream that does not decode to exactly the image's pixels, or a minimum code
    // size outside 2..8.
    GIF_READ_BAD_CODE_STREAM,
    // ReadFrame before a successful ReadScreen, or a frame buffer smaller than
    // GetFrameBytes().
    GIF_READ_BAD_ARGUMENT,
};

// A short English reason for a status, for error messages.
const char* GetGifReadStatusText(EGifReadStatus nStatus);

class CGifReader {
public:
    static constexpr int MAX_SIDE = 1024;

    // The data must stay valid while the reader is used.
    CGifReader(const std::uint8_t* data, std::size_t size);
    CGifReader(const CGifReader&) = delete;
    CGifReader& operator=(const CGifReader&) = delete;

    // Header, logical screen and global table; the two-colour test and the size check.
    EGifReadStatus ReadScreen();
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Bytes a frame buffer must hold: the screen's stride × height.
    std::size_t GetFrameBytes() const { return m_nFrameBytes; }

    // The next image into bits (bitsSize bytes, at least GetFrameBytes()) and its delay in
    // hundredths of a second. GIF_READ_END at the trailer. After a failure every later call
    // returns the same status. A row's spare bits come out 0; its pad byte is left alone.
    EGifReadStatus ReadFrame(std::uint8_t* bits, std::size_t bitsSize, int& delay);

    // The first failure, GIF_READ_END after the trailer, or GIF_READ_OK.
    EGifReadStatus GetStatus() const { return m_nStatus; }

private:
    bool Has(std::size_t count) const { return m_nSize - m_nPos >= count; }
    unsigned ReadWord();
    EGifReadStatus Fail(EGifReadStatus nStatus) { return m_nStatus = nStatus; }
    EGifReadStatus ReadExtension();
    EGifReadStatus ReadImage(std::uint8_t* bits, std::size_t bitsSize, int& delay);
    void Deinterlace(std::uint8_t* bits) const;

    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
    EGifReadStatus m_nStatus = GIF_READ_OK;
    bool m_bScreenRead = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::size_t m_nStride = 0;
    std::size_t m_nFrameBytes = 0;
    int m_nDelay = 0;
    CLzwDecoder m_decoder;
    std::vector<std::uint8_t> m_code;       // one image's data, sub-blocks joined
    std::vector<std::uint8_t> m_interlaced; // rows in the order an interlaced image sends them
};
