// GIF-flavoured LZW for 1-bit frames. CLzwEncoder turns the pixels of a frame buffer into a
// code stream; CLzwDecoder turns a code stream back into a frame buffer. The GIF writer,
// the GIF reader and the reader of the older .tvm versions all go through these two.
//
// Frame buffer: rows top-down, each row ((width + 15) / 16) × 2 bytes, the most significant
// bit of a byte is the leftmost pixel, 1 = white, 0 = black. The pixel value is the root
// code. The spare bits at the end of a row are no pixels: the encoder skips them, the
// decoder leaves them 0 in bytes it starts and never touches a row's pad byte.
//
// Code stream: codes packed least significant bit first, minimum code size 2 (clear 4,
// end 5, first free code 6), widths 3 to 12 bits, a clear code first and an end code last,
// no GIF sub-blocks. The encoder sends a clear code (12 bits wide) when code 4096 would be
// defined, so a frame of any size goes through in one pass.
//
// Every buffer comes with its length and neither class reads or writes outside it. A call
// that cannot finish cleanly returns a status other than LZW_OK (see ELzwStatus); pixels
// decoded up to that point stay in the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum ELzwStatus {
    LZW_OK,
    // Row width below 1, bits per pixel outside 1..8, or a missing buffer.
    LZW_BAD_ARGUMENT,
    // The frame buffer (Encode's input, Decode's output) cannot hold pixelCount pixels of
    // rowWidth-wide rows. Checked before anything is read or written.
    LZW_BUFFER_TOO_SMALL,
    // Encode: the code stream does not fit the output buffer.
    LZW_OUTPUT_FULL,
    // Decode: a code above the next free code, or a string code with no code before it to
    // build on (the first code of a stream or after a clear must be a root).
    LZW_BAD_CODE,
    // Decode: a root code above 1; a 1-bit frame has no such pixel.
    LZW_BAD_PIXEL,
    // Decode: the stream holds more than pixelCount pixels. The first pixelCount are in
    // the output, so the frame is complete; the caller decides whether to accept it.
    LZW_TOO_MANY_PIXELS,
    // Decode: the end code came before pixelCount pixels.
    LZW_TOO_FEW_PIXELS,
    // Decode: the input ran out before the end code.
    LZW_NO_END_CODE,
};

// A short English reason for a status, for error messages.
const char* GetLzwStatusText(ELzwStatus nStatus);

struct CLzwResult {
    ELzwStatus m_nStatus = LZW_OK;
    // Encode: bytes of code stream written. Decode: input bytes read.
    std::size_t m_nLength = 0;
    // Pixels encoded, or pixels written to the output.
    std::size_t m_nPixels = 0;

    bool IsOk() const { return m_nStatus == LZW_OK; }
};

// Bytes a frame buffer needs to hold pixelCount pixels in rows of rowWidth pixels: whole
// rows at the full stride, the last row only as far as its last pixel. SIZE_MAX, which no
// buffer has, for rowWidth < 1 and for a count whose buffer would not fit in memory.
std::size_t GetLzwFrameBytes(std::size_t pixelCount, int rowWidth);

// One encoder serves any number of frames: build it before the frame loop. Its table is
// allocated once here; Encode allocates nothing.
class CLzwEncoder {
public:
    CLzwEncoder();

    // Encodes pixelCount pixels of the frame buffer bits (bitsSize bytes, rows rowWidth
    // pixels wide) into out (outSize bytes). bitsPerPixel is 1 for our frames (raised to
    // the minimum code size 2); 2..8 are used as the minimum code size unchanged. Four
    // times the frame's buffer size is always room enough for the stream.
    CLzwResult Encode(const std::uint8_t* bits, std::size_t bitsSize, std::size_t pixelCount,
                      int rowWidth, int bitsPerPixel, std::uint8_t* out, std::size_t outSize);

private:
    // Code of the string (prefix, pixel) at prefix × 2 + pixel, or NO_CODE. Two pixel values
    // per code make a direct index: no hashing, no probing.
    std::vector<std::uint16_t> m_childTable;
    // Code of the string (prefix, 8 × pixel) at the same index, or NO_CODE while unknown:
    // whole bytes of one colour, the bulk of a drawing, take one lookup instead of eight.
    // The table only grows between clears, so an entry stays true until the next clear.
    std::vector<std::uint16_t> m_runTable;
    // Code of the string (prefix, two pixels) at prefix × 4 + the pixels, or NO_CODE: mixed
    // pixels take one lookup for two. Kept exact as strings are defined, from each code's
    // prefix and last pixel.
    std::vector<std::uint16_t> m_pairTable;
    std::vector<std::uint16_t> m_prefixOf;
    std::vector<std::uint8_t> m_lastPixelOf;
    // By a root and the eleven pixels after it: the code of the longest known string among
    // their beginnings, and in the top four bits how many of the eleven it takes. A string
    // starts with one step where noise would take five. Each code's key is a leading 1 and
    // its pixels, 0 once it is longer than twelve; a new string of up to twelve pixels
    // takes over the entries that begin with it.
    std::vector<std::uint16_t> m_startTable;
    std::vector<std::uint16_t> m_keyOf;

    void ResetStartTable();
};

// One decoder serves any number of frames: build it before the frame loop. Its tables are
// allocated once here; Decode allocates only for a frame larger than any before.
class CLzwDecoder {
public:
    CLzwDecoder();

    // Decodes the code stream in (inSize bytes, sub-blocks already removed) into out
    // (outSize bytes) as pixelCount pixels in rows of rowWidth pixels. bitsPerPixel as for
    // Encode. Bits wanted past the end of the input read as 0: the encoder writes the end
    // code at the width of the last data code, and the decoder may have widened by one bit
    // just then. LZW_OK means the end code followed exactly pixelCount pixels.
    CLzwResult Decode(const std::uint8_t* in, std::size_t inSize, std::size_t pixelCount,
                      int rowWidth, int bitsPerPixel, std::uint8_t* out, std::size_t outSize);

private:
    // Each code's string: its first pixels and, for a short one, its length in one word (a
    // short string is put from there in one step); its length, and where in m_pixels it was
    // first decoded (a long string is copied from there as whole words of bits).
    std::vector<std::uint64_t> m_entryTable;
    std::vector<std::uint32_t> m_offsetTable;
    std::vector<std::uint16_t> m_lengthTable;
    // The pixels one after another, without row padding, plus room for whole-word access.
    // Grows to the largest frame decoded so far, then stays.
    std::vector<std::uint8_t> m_pixels;
};
