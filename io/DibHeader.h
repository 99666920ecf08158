// The 40-byte BITMAPINFOHEADER that opens every DIB and follows a BMP file's file header:
// writing ours, and reading what other programs write as far as an uncompressed 24-bit
// picture needs it. Shared by the BMP and clipboard DIB codecs so both accept and refuse
// the same pictures.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t DIB_HEADER_SIZE = 40;
// Larger sides are refused: no picture of ours comes near, and it bounds every buffer sized
// from a header (a 16384 × 16384 1-bit picture is 32 MB).
constexpr int DIB_MAX_SIDE = 16384;
// 96 pixels per inch, the resolution every picture of ours carries.
constexpr std::uint32_t DIB_PELS_PER_METRE = 3780;

enum EDibHeaderStatus {
    DIB_HEADER_OK,
    // Fewer than the 40 bytes a header needs.
    DIB_HEADER_SHORT,
    // A header size field below 40: the old 12-byte core header, or no header at all.
    DIB_HEADER_UNKNOWN,
    // Bits per pixel other than 24.
    DIB_HEADER_NOT_24_BITS,
    // Compression other than none (run lengths, bit fields, JPEG, PNG).
    DIB_HEADER_COMPRESSED,
    // Width or height 0, or a negative width.
    DIB_HEADER_BAD_SIZE,
    // A side above DIB_MAX_SIDE.
    DIB_HEADER_TOO_LARGE,
};

struct CDibHeader {
    std::uint32_t m_nHeaderSize = 0; // 40 or more; later fields are not needed
    int m_nWidth = 0;
    int m_nHeight = 0;       // always positive
    bool m_bTopDown = false; // the stored height was negative: the first row is the top one
    std::uint32_t m_nColoursUsed = 0;

    // Bytes of the pixel rows: height rows of GetRgb24Stride(width).
    std::size_t GetPixelBytes() const;
};

// Reads the header at data (size bytes available) and checks it describes an uncompressed
// 24-bit picture of a sane size. Only the first 40 bytes are read, whatever the header's own
// size says; the caller checks that the rest of the header and the pixels are there.
EDibHeaderStatus ReadDibHeader(const std::uint8_t* data, std::size_t size, CDibHeader& header);

// Writes our 40-byte header for an uncompressed 24-bit picture stored bottom-up.
void WriteDibHeader(std::uint8_t* out, int width, int height);

// Little-endian field access, shared with the BMP file header.
std::uint32_t ReadLe32(const std::uint8_t* p);
std::uint16_t ReadLe16(const std::uint8_t* p);
void WriteLe32(std::uint8_t* p, std::uint32_t value);
void WriteLe16(std::uint8_t* p, std::uint16_t value);
