// The pixel work shared by the BMP and DIB codecs: 1-bit rows in the frame layout to 24-bit
// rows and back. A white pixel is FF FF FF and a black one 00 00 00; reading back, only
// 00 00 00 is black and every other colour, however dark, is white.
#pragma once

#include "MonoPicture.h"

#include <cstddef>
#include <cstdint>

// Writes the rectangle (left, top, width, height) of a 1-bit picture of picWidth × picHeight
// as height rows of GetRgb24Stride(width) bytes into out, the rectangle's bottom row first,
// with fill bytes 0. Pixels of the rectangle outside the picture come out white. out holds
// height × GetRgb24Stride(width) bytes; bits holds the whole picture.
void WriteRgb24RowsBottomUp(const std::uint8_t* bits, int picWidth, int picHeight, int left,
                            int top, int width, int height, std::uint8_t* out);

// Reads height rows of GetRgb24Stride(width) bytes from pixels into a 1-bit picture of
// width × height (GetMonoStride(width) × height bytes at bits). Bottom-up rows unless
// topDown. Bits past a row's last pixel come out 0.
void ReadRgb24Rows(const std::uint8_t* pixels, int width, int height, bool topDown,
                   std::uint8_t* bits);

// Makes picture a width × height 1-bit picture read from the 24-bit rows at pixels, as
// ReadRgb24Rows does.
void ReadRgb24Picture(const std::uint8_t* pixels, int width, int height, bool topDown,
                      CMonoPicture& picture);
