// The clipboard's picture: a packed 24-bit DIB, that is a BITMAPINFOHEADER followed directly
// by the pixel rows. We write a 40-byte header and bottom-up rows of 3w + (w mod 4) bytes
// (3w rounded up to a multiple of 4). We read what other programs put there as long as it is
// uncompressed 24-bit: longer headers, a colour table after the header, top-down rows. Only
// 00 00 00 becomes black. Nothing outside the block is read, and a block that ends before
// its pixels do is refused.
#pragma once

#include "MonoPicture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Why a paste brings no picture; each has the message the user sees (GetDibMessage).
enum EDibStatus {
    DIB_OK,
    // "Failed to open": the clipboard could not be opened; set by whoever opens it.
    DIB_OPEN_FAILED,
    // "Failed to acquire data": no block, or a block that ends before its header, colour
    // table or pixel rows do.
    DIB_NO_DATA,
    // "This is not a 24 bits DIB": another depth, compressed, an unknown header kind, or a
    // width or height of 0.
    DIB_NOT_24_BITS,
    // A side above DIB_MAX_SIDE; refused before anything is allocated for it.
    DIB_TOO_LARGE,
};

const char* GetDibMessage(EDibStatus nStatus);

// The packed DIB of the rectangle (left, top, width, height) of a 1-bit picture of
// picWidth × picHeight in the frame layout (bitsSize bytes). Pixels of the rectangle outside
// the picture are white. Empty for an empty rectangle, a side above DIB_MAX_SIDE, or a
// picture buffer smaller than its size needs.
std::vector<std::uint8_t> EncodeDib(const std::uint8_t* bits, std::size_t bitsSize, int picWidth,
                                    int picHeight, int left, int top, int width, int height);

// Reads the picture from a DIB block of size bytes. On any status but DIB_OK the picture is
// empty.
EDibStatus DecodeDib(const std::uint8_t* data, std::size_t size, CMonoPicture& picture);
