// What reading a GIF image gives before its pixels: the status every GIF walker reports, and
// an image's code stream gathered from its sub-blocks with what decoding it needs.
#pragma once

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
    // More images than an animation can hold frames (the compositor's limit).
    GIF_READ_TOO_MANY_IMAGES,
    // More bytes between two blocks than any writer leaves there: not a GIF, or a damaged one.
    GIF_READ_DAMAGED,
    // ReadFrame before a successful ReadScreen, or a frame buffer smaller than
    // GetFrameBytes().
    GIF_READ_BAD_ARGUMENT,
};

// One image's compressed data, gathered from its sub-blocks but not yet decoded, with what
// decoding it needs.
struct CGifImage {
    std::vector<std::uint8_t> m_code;
    int m_nDelay = 0;
    int m_nMinCodeSize = 2;
    bool m_bInterlaced = false;
    // The colour table in force lists the lighter colour first: index 0 is white.
    bool m_bInverted = false;
};

// Where one image's compressed data lies in a file walked whole: its first sub-block's length
// byte at m_nOffset, m_nCodeBytes of data in the sub-blocks, and the rest of what decoding
// needs. The code is gathered later, by whoever decodes it.
struct CGifImageExtent {
    std::size_t m_nOffset = 0;
    std::size_t m_nCodeBytes = 0;
    int m_nDelay = 0;
    int m_nMinCodeSize = 2;
    bool m_bInterlaced = false;
    bool m_bInverted = false;
};
