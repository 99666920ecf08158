// Reading a BMP file: headers, extent check against the file's size, then the promised bytes.
#include "BmpFileReader.h"

#include <cstdint>
#include <fstream>
#include <vector>

EBmpStatus ReadBmpFile(const std::filesystem::path& path, CMonoPicture& picture) {
    picture = {};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return BMP_READ_ERROR;
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec)
        return BMP_READ_ERROR;

    std::vector<std::uint8_t> bytes(BMP_HEADERS_SIZE);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (file.bad())
        return BMP_READ_ERROR;
    bytes.resize(static_cast<std::size_t>(file.gcount()));

    std::size_t extent = 0;
    const EBmpStatus nStatus = GetBmpExtent(bytes.data(), bytes.size(), extent);
    if (nStatus != BMP_OK)
        return nStatus;
    // Refused before anything is allocated for the pixels.
    if (fileSize < extent)
        return BMP_TRUNCATED;

    const std::size_t have = bytes.size();
    bytes.resize(extent);
    file.read(reinterpret_cast<char*>(bytes.data() + have),
              static_cast<std::streamsize>(extent - have));
    if (file.bad())
        return BMP_READ_ERROR;
    // The file shrank after its size was taken.
    if (static_cast<std::size_t>(file.gcount()) != extent - have)
        return BMP_TRUNCATED;
    return DecodeBmp(bytes.data(), bytes.size(), picture);
}
