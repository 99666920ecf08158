// 1-bit pictures as PNG files, through libpng: rows in the frame layout (most significant bit
// leftmost, 1 = white) are exactly PNG's 1-bit greyscale rows.
#pragma once

#include "ExportOptions.h"

#include <cstdint>
#include <vector>

// The whole PNG file of a width × height picture whose rows lie `stride` bytes apart; empty
// when libpng fails.
std::vector<std::uint8_t> EncodeMonoPng(const std::uint8_t* bits, int width, int height,
                                        int stride);
// The same into out, whose storage is reused from one picture to the next (a sequence of
// frames); false, with out empty, when libpng fails.
bool EncodeMonoPng(const std::uint8_t* bits, int width, int height, int stride,
                   std::vector<std::uint8_t>& out);
// The same rows painted in two colours: a 1-bit palette PNG whose entry 0 is the ink and 1
// the paper. The default colours give EncodeMonoPng's greyscale file, byte for byte.
bool EncodeTwoColourPng(const std::uint8_t* bits, int width, int height, int stride,
                        const CExportColours& colours, std::vector<std::uint8_t>& out);
