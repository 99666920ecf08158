// The BMP file header around a 24-bit DIB, in both directions.
#include "BmpCodec.h"

#include "DibHeader.h"
#include "Rgb24Rows.h"

#include <cstring>

namespace {

constexpr std::uint16_t BMP_TYPE = 0x4D42; // "BM"

// Both the bad-size and too-large header results become BMP_BAD_SIZE, the one size status BMP has;
// the return after the switch answers a value outside the listed cases.
EBmpStatus FromHeaderStatus(EDibHeaderStatus nStatus) {
    switch (nStatus) {
    case DIB_HEADER_OK:
        return BMP_OK;
    case DIB_HEADER_SHORT:
        return BMP_TRUNCATED;
    case DIB_HEADER_UNKNOWN:
        return BMP_UNKNOWN_HEADER;
    case DIB_HEADER_NOT_24_BITS:
        return BMP_NOT_24_BITS;
    case DIB_HEADER_COMPRESSED:
        return BMP_COMPRESSED;
    case DIB_HEADER_BAD_SIZE:
    case DIB_HEADER_TOO_LARGE:
        return BMP_BAD_SIZE;
    }
    return BMP_BAD_SIZE;
}

// Checks the headers and finds the pixel rows: the offset and the header's fields.
EBmpStatus ReadHeaders(const std::uint8_t* data, std::size_t size, std::size_t& offset,
                       CDibHeader& header) {
    // Size is checked before ReadLe16 so no byte past the buffer is read; fewer than 2 bytes
    // counts as not BMP rather than truncated.
    if (size < 2 || ReadLe16(data) != BMP_TYPE)
        return BMP_NOT_BMP;
    if (size < BMP_FILE_HEADER_SIZE)
        return BMP_TRUNCATED;
    const EDibHeaderStatus nHeader =
        ReadDibHeader(data + BMP_FILE_HEADER_SIZE, size - BMP_FILE_HEADER_SIZE, header);
    if (nHeader != DIB_HEADER_OK)
        return FromHeaderStatus(nHeader);
    // The pixel offset sits at byte 10 of the file header; whether the rows fit in the bytes is
    // left to the callers.
    offset = ReadLe32(data + 10);
    // With the usual 40-byte info header the offset must be at least 54.
    if (offset < BMP_FILE_HEADER_SIZE + std::size_t{header.m_nHeaderSize})
        return BMP_BAD_OFFSET;
    return BMP_OK;
}

} // namespace

const char* GetBmpStatusText(EBmpStatus nStatus) {
    switch (nStatus) {
    case BMP_OK:
        return "no error";
    case BMP_BAD_ARGUMENT:
        return "the picture size or a buffer is out of range";
    case BMP_NOT_BMP:
        return "not a BMP file";
    case BMP_UNKNOWN_HEADER:
        return "the BMP header is of an unknown kind";
    case BMP_NOT_24_BITS:
        return "not a 24-bit picture";
    case BMP_COMPRESSED:
        return "the picture is compressed";
    case BMP_BAD_SIZE:
        return "the picture size is 0 or too large";
    case BMP_BAD_OFFSET:
        return "the pixel data offset points into the header";
    case BMP_TRUNCATED:
        return "the file is shorter than its header says";
    case BMP_READ_ERROR:
        return "the file cannot be read";
    }
    // Reached only for a value outside the enum.
    return "unknown error";
}

// Example: width 10, height 2 gives a stride of 32 (30 rounded up to 4), so 54 + 64 = 118 bytes.
std::size_t GetBmpFileSize(int width, int height) {
    if (width < 1 || width > DIB_MAX_SIDE || height < 1 || height > DIB_MAX_SIDE)
        return 0;
    return BMP_HEADERS_SIZE + GetRgb24Stride(width) * static_cast<std::size_t>(height);
}

EBmpStatus EncodeBmp(const std::uint8_t* bits, std::size_t bitsSize, int width, int height,
                     std::uint8_t* out, std::size_t outSize) {
    const std::size_t fileSize = GetBmpFileSize(width, height);
    // A zero fileSize also stands for a side out of range, so the sides need no check of their
    // own.
    if (fileSize == 0 || bits == nullptr || out == nullptr || outSize < fileSize ||
        bitsSize < GetMonoStride(width) * static_cast<std::size_t>(height))
        return BMP_BAD_ARGUMENT;
    // Only the file header is cleared; the reserved bytes 6 to 9 stay 0 because only offsets 0, 2
    // and 10 are written after it.
    std::memset(out, 0, BMP_FILE_HEADER_SIZE);
    WriteLe16(out, BMP_TYPE);
    // At most 54 + 49152 × 16384 bytes, well inside the 32-bit field.
    WriteLe32(out + 2, static_cast<std::uint32_t>(fileSize));
    WriteLe32(out + 10, BMP_HEADERS_SIZE);
    WriteDibHeader(out + BMP_FILE_HEADER_SIZE, width, height);
    // The whole picture is the rectangle, starting at 0,0.
    WriteRgb24RowsBottomUp(bits, width, height, 0, 0, width, height, out + BMP_HEADERS_SIZE);
    return BMP_OK;
}

EBmpStatus GetBmpExtent(const std::uint8_t* data, std::size_t size, std::size_t& extent) {
    // Cleared first so any failure leaves an extent of 0; this call never checks that size reaches
    // the extent.
    extent = 0;
    std::size_t offset = 0;
    CDibHeader header;
    const EBmpStatus nStatus = ReadHeaders(data, size, offset, header);
    if (nStatus != BMP_OK)
        return nStatus;
    // The offset is at most 2^32 - 1 and the rows at most 49152 × 16384 bytes.
    extent = offset + header.GetPixelBytes();
    return BMP_OK;
}

EBmpStatus DecodeBmp(const std::uint8_t* data, std::size_t size, CMonoPicture& picture) {
    // Cleared first so every early return leaves the picture empty.
    picture = {};
    std::size_t offset = 0;
    CDibHeader header;
    const EBmpStatus nStatus = ReadHeaders(data, size, offset, header);
    if (nStatus != BMP_OK)
        return nStatus;
    // Checking offset against size first keeps size - offset from wrapping around.
    if (offset > size || size - offset < header.GetPixelBytes())
        return BMP_TRUNCATED;
    ReadRgb24Picture(data + offset, header.m_nWidth, header.m_nHeight, header.m_bTopDown, picture);
    return BMP_OK;
}
