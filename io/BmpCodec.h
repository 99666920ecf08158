// BMP files of one picture. Writing: a 1-bit picture as the uncompressed 24-bit file every
// exported frame is. Reading: an uncompressed 24-bit file back into a two-colour picture.
//
// Written layout: the 14-byte file header ("BM", file size, pixel offset 54), our 40-byte
// info header (positive height, 24 bits, no compression, 3780 pixels per metre), then the
// rows, the picture's bottom row first, each GetRgb24Stride(width) bytes: white FF FF FF,
// black 00 00 00, fill bytes 0.
//
// Read: any uncompressed 24-bit file with an info header of 40 bytes or more, rows stored
// bottom-up or top-down (negative height), the pixels at the offset the file header gives.
// Only 00 00 00 becomes black. The file size and image size fields are not trusted (writers
// leave them 0 or wrong); what counts is that every promised pixel row is in the bytes given.
// Nothing is read outside those bytes, and the picture is sized only from checked fields.
#pragma once

#include "MonoPicture.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t BMP_FILE_HEADER_SIZE = 14;
// The file header and a 40-byte info header: enough to judge a file's extent.
constexpr std::size_t BMP_HEADERS_SIZE = 54;

enum EBmpStatus {
    BMP_OK,
    // Writing: a side outside 1..DIB_MAX_SIDE, or a buffer too small for the picture.
    BMP_BAD_ARGUMENT,
    // The file does not start with "BM".
    BMP_NOT_BMP,
    // An info header shorter than 40 bytes (the old core header).
    BMP_UNKNOWN_HEADER,
    BMP_NOT_24_BITS,
    BMP_COMPRESSED,
    // Width or height 0, a negative width, or a side above DIB_MAX_SIDE.
    BMP_BAD_SIZE,
    // The pixel offset points into the headers.
    BMP_BAD_OFFSET,
    // The bytes end before the headers or the pixel rows do.
    BMP_TRUNCATED,
    // The file cannot be opened or read.
    BMP_READ_ERROR,
};

// A short English reason, for logs and the command line. The editor's insertion shows none.
const char* GetBmpStatusText(EBmpStatus nStatus);

// Bytes of the file EncodeBmp writes for a picture of this size; 0 for a side outside
// 1..DIB_MAX_SIDE.
std::size_t GetBmpFileSize(int width, int height);

// Writes the whole file for a width × height 1-bit picture (bitsSize bytes in the frame
// layout, at least GetMonoStride(width) × height) into out, which holds outSize bytes, at
// least GetBmpFileSize(width, height).
EBmpStatus EncodeBmp(const std::uint8_t* bits, std::size_t bitsSize, int width, int height,
                     std::uint8_t* out, std::size_t outSize);

// How many leading bytes of the file DecodeBmp needs: the pixel offset plus the pixel rows.
// Judged from the first BMP_HEADERS_SIZE bytes (fewer when that is the whole file), so a
// file reader can refuse early and read no more than that.
EBmpStatus GetBmpExtent(const std::uint8_t* data, std::size_t size, std::size_t& extent);

// Reads the picture from a whole file's bytes. On any status but BMP_OK the picture is empty.
EBmpStatus DecodeBmp(const std::uint8_t* data, std::size_t size, CMonoPicture& picture);
