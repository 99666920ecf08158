// Fuzzes the BMP reader. Beyond not crashing: the extent judged from the headers alone
// must agree with what the full read accepts, and a picture read must survive our writer
// and reader unchanged.
#include "BmpCodec.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMonoPicture picture;
    const EBmpStatus nStatus = DecodeBmp(data, size, picture);

    std::size_t extent = 0;
    const EBmpStatus nExtent = GetBmpExtent(data, std::min(size, BMP_HEADERS_SIZE), extent);
    if (nStatus == BMP_OK && (nExtent != BMP_OK || extent > size))
        std::abort();
    if (nStatus != BMP_OK) {
        if (!picture.IsEmpty() || !picture.m_bits.empty())
            std::abort();
        return 0;
    }

    std::vector<std::uint8_t> file(GetBmpFileSize(picture.m_nWidth, picture.m_nHeight));
    if (EncodeBmp(picture.m_bits.data(), picture.m_bits.size(), picture.m_nWidth, picture.m_nHeight,
                  file.data(), file.size()) != BMP_OK)
        std::abort();
    CMonoPicture again;
    if (DecodeBmp(file.data(), file.size(), again) != BMP_OK ||
        again.m_nWidth != picture.m_nWidth || again.m_nHeight != picture.m_nHeight ||
        again.m_bits != picture.m_bits)
        std::abort();
    return 0;
}
