// Packed 24-bit DIBs to and from two-colour pictures.
#include "Dib.h"

#include "DibHeader.h"
#include "Rgb24Rows.h"

namespace {

constexpr std::size_t RGBQUAD_SIZE = 4;

// The clipboard's stride formula, 3w + (w mod 4), is the 4-byte rounded stride every
// other 24-bit buffer uses, so one row writer serves both.
constexpr bool StrideFormulasAgree() {
    for (int w = 1; w <= 64; ++w)
        if (GetRgb24Stride(w) != static_cast<std::size_t>(3 * w + w % 4))
            return false;
    return true;
}
static_assert(StrideFormulasAgree());

} // namespace

const char* GetDibMessage(EDibStatus nStatus) {
    switch (nStatus) {
    case DIB_OK:
        return "";
    case DIB_OPEN_FAILED:
        return "Failed to open";
    case DIB_NO_DATA:
        return "Failed to acquire data";
    case DIB_NOT_24_BITS:
        return "This is not a 24 bits DIB";
    case DIB_TOO_LARGE:
        return "The picture is too large to paste: its sides may be at most 16384 pixels.";
    }
    return "Failed to acquire data";
}

std::vector<std::uint8_t> EncodeDib(const std::uint8_t* bits, std::size_t bitsSize, int picWidth,
                                    int picHeight, int left, int top, int width, int height) {
    if (width < 1 || width > DIB_MAX_SIDE || height < 1 || height > DIB_MAX_SIDE ||
        bits == nullptr || picWidth < 1 || picHeight < 1 ||
        bitsSize / GetMonoStride(picWidth) < static_cast<std::size_t>(picHeight))
        return {};
    std::vector<std::uint8_t> block(DIB_HEADER_SIZE +
                                    GetRgb24Stride(width) * static_cast<std::size_t>(height));
    WriteDibHeader(block.data(), width, height);
    WriteRgb24RowsBottomUp(bits, picWidth, picHeight, left, top, width, height,
                           block.data() + DIB_HEADER_SIZE);
    return block;
}

EDibStatus DecodeDib(const std::uint8_t* data, std::size_t size, CMonoPicture& picture) {
    picture = {};
    if (data == nullptr || size == 0)
        return DIB_NO_DATA;
    CDibHeader header;
    switch (ReadDibHeader(data, size, header)) {
    case DIB_HEADER_OK:
        break;
    case DIB_HEADER_SHORT:
        return DIB_NO_DATA;
    case DIB_HEADER_UNKNOWN:
    case DIB_HEADER_NOT_24_BITS:
    case DIB_HEADER_COMPRESSED:
    case DIB_HEADER_BAD_SIZE:
        return DIB_NOT_24_BITS;
    case DIB_HEADER_TOO_LARGE:
        return DIB_TOO_LARGE;
    }
    // A 24-bit DIB may carry a colour table (for palette displays) between header and rows.
    // 64 bits: both counts come from the block.
    const std::uint64_t offset =
        std::uint64_t{header.m_nHeaderSize} + std::uint64_t{header.m_nColoursUsed} * RGBQUAD_SIZE;
    if (offset > size || size - offset < header.GetPixelBytes())
        return DIB_NO_DATA;
    ReadRgb24Picture(data + offset, header.m_nWidth, header.m_nHeight, header.m_bTopDown, picture);
    return DIB_OK;
}
