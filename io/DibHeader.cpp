// Reading and writing the BITMAPINFOHEADER of 24-bit pictures.
#include "DibHeader.h"

#include "MonoPicture.h"

#include <cstring>

namespace {

constexpr std::uint32_t BI_RGB = 0;

} // namespace

// Assembles the four bytes low first, so bytes 28 00 00 00 give 40; the top byte is widened before
// its shift so that a byte of 0x80 or more is not shifted into the sign bit of an int.
std::uint32_t ReadLe32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t ReadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Stores value low byte first, the inverse of ReadLe32; WriteLe16 does the same for two bytes.
void WriteLe32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

void WriteLe16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

// The stride from GetRgb24Stride times the row count; m_nHeight already holds the height's
// magnitude, so a top-down picture has the same size as a bottom-up one.
std::size_t CDibHeader::GetPixelBytes() const {
    return GetRgb24Stride(m_nWidth) * static_cast<std::size_t>(m_nHeight);
}

EDibHeaderStatus ReadDibHeader(const std::uint8_t* data, std::size_t size, CDibHeader& header) {
    // Reset first, so a refused header leaves zeroed fields rather than whatever was read before
    // the check failed.
    header = {};
    if (size < DIB_HEADER_SIZE)
        return DIB_HEADER_SHORT;
    header.m_nHeaderSize = ReadLe32(data);
    if (header.m_nHeaderSize < DIB_HEADER_SIZE)
        return DIB_HEADER_UNKNOWN;
    // Offset 14 is the bit count and offset 16 the compression; offset 12, the planes, is never
    // checked.
    if (ReadLe16(data + 14) != 24)
        return DIB_HEADER_NOT_24_BITS;
    if (ReadLe32(data + 16) != BI_RGB)
        return DIB_HEADER_COMPRESSED;
    // Signed fields; 64 bits so that the most negative height has a magnitude.
    const std::int64_t width = static_cast<std::int32_t>(ReadLe32(data + 4));
    const std::int64_t height = static_cast<std::int32_t>(ReadLe32(data + 8));
    // A stored height of -3 gives 3 rows with m_bTopDown set; a negative width is not folded this
    // way and is refused just below.
    const std::int64_t rows = height < 0 ? -height : height;
    if (width < 1 || rows < 1)
        return DIB_HEADER_BAD_SIZE;
    if (width > DIB_MAX_SIDE || rows > DIB_MAX_SIDE)
        return DIB_HEADER_TOO_LARGE;
    header.m_nWidth = static_cast<int>(width);
    header.m_nHeight = static_cast<int>(rows);
    header.m_bTopDown = height < 0;
    // Read as it stands and not checked: a 24-bit picture without compression is accepted whatever
    // this field says.
    header.m_nColoursUsed = ReadLe32(data + 32);
    return DIB_HEADER_OK;
}

// out must have room for DIB_HEADER_SIZE bytes; the height is written positive, which marks the
// rows as stored bottom-up.
void WriteDibHeader(std::uint8_t* out, int width, int height) {
    std::memset(out, 0, DIB_HEADER_SIZE);
    WriteLe32(out, DIB_HEADER_SIZE);
    WriteLe32(out + 4, static_cast<std::uint32_t>(width));
    WriteLe32(out + 8, static_cast<std::uint32_t>(height));
    WriteLe16(out + 12, 1);  // planes
    WriteLe16(out + 14, 24); // bits per pixel
    WriteLe32(out + 16, BI_RGB);
    // The pixel byte count is computed the same way as GetPixelBytes, from the caller's width and
    // height.
    WriteLe32(out + 20,
              static_cast<std::uint32_t>(GetRgb24Stride(width) * static_cast<std::size_t>(height)));
    WriteLe32(out + 24, DIB_PELS_PER_METRE);
    WriteLe32(out + 28, DIB_PELS_PER_METRE);
    // Colours used and important colours stay 0.
}
