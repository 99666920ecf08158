// Fuzzes the LZW decoder with any stream and row width: it must stay inside its buffers and,
// when it reports a complete frame, that frame must survive the encoder and decoder unchanged.
#include "LzwCodec.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const int width = 1 + (data[0] | (data[1] & 0x03) << 8);
    const int height = 1 + data[2] % 64;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    const std::size_t bytes = GetLzwFrameBytes(pixels, width);
    std::vector<std::uint8_t> frame(bytes);
    CLzwDecoder decoder;
    const CLzwResult result =
        decoder.Decode(data + 3, size - 3, pixels, width, 1, frame.data(), frame.size());
    if (result.m_nPixels > pixels || result.m_nLength > size - 3)
        std::abort();
    if (!result.IsOk())
        return 0;
    std::vector<std::uint8_t> code(bytes * 4 + 16);
    CLzwEncoder encoder;
    const CLzwResult encoded =
        encoder.Encode(frame.data(), frame.size(), pixels, width, 1, code.data(), code.size());
    std::vector<std::uint8_t> back(bytes);
    if (!encoded.IsOk() ||
        !decoder.Decode(code.data(), encoded.m_nLength, pixels, width, 1, back.data(), back.size())
             .IsOk())
        std::abort();
    // Bits past a row's last pixel carry nothing; compare pixels only.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * ((width + 15) / 16 * 2) + x / 8;
            const int bit = 7 - x % 8;
            if (((frame[at] >> bit) & 1) != ((back[at] >> bit) & 1))
                std::abort();
        }
    return 0;
}
