// The block walk of any GIF, and the canvas its images are drawn on.
#include "GifCompositor.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t EXTENSION = 0x21;
constexpr std::uint8_t GRAPHIC_CONTROL = 0xF9;
constexpr std::uint8_t IMAGE = 0x2C;
constexpr std::uint8_t TRAILER = 0x3B;
constexpr unsigned TABLE_PRESENT = 0x80;
constexpr unsigned INTERLACED = 0x40;
constexpr std::uint8_t WHITE[3] = {0xFF, 0xFF, 0xFF};
constexpr std::uint8_t BLACK[3] = {0, 0, 0};

unsigned Word(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}

// The most pixels a code stream of size bytes can give: codes are at least minCodeSize + 1
// bits, and each code's string is at most one pixel longer than the longest before it and
// never longer than the table's 4096 codes allow.
std::size_t GetMostPixelsOfStream(std::size_t size, int minCodeSize) {
    const std::size_t codes = size * 8 / static_cast<std::size_t>(minCodeSize + 1);
    const std::size_t growing = std::min<std::size_t>(codes, 4096);
    return growing * (growing + 1) / 2 + (codes - growing) * 4096;
}

// The sub-block at pos: its length (0 ends the run of sub-blocks), pos moved to its data.
// False when the data ends inside it.
bool NextSubBlock(const std::uint8_t* data, std::size_t size, std::size_t& pos,
                  std::size_t& length) {
    if (pos >= size)
        return false;
    length = data[pos++];
    return size - pos >= length;
}

unsigned GetLightness(const std::uint8_t* rgb) {
    return 299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2];
}

void FillWhite(CRgbPicture& picture) {
    std::fill(picture.m_rgb.begin(), picture.m_rgb.end(), 0xFF);
}

} // namespace

EGifReadStatus CGifCompositor::ReadTable(const std::uint8_t* data, std::size_t size,
                                         std::size_t& pos, unsigned packed, CTable& table) {
    table.m_nCount = 2 << (packed & 7);
    const std::size_t bytes = static_cast<std::size_t>(table.m_nCount) * 3;
    if (size - pos < bytes)
        return GIF_READ_TRUNCATED;
    std::memcpy(table.m_rgb.data(), data + pos, bytes);
    pos += bytes;
    if (table.m_nCount > 2)
        m_bTwoColour = false;
    return GIF_READ_OK;
}

EGifReadStatus CGifCompositor::Scan(const std::uint8_t* data, std::size_t size) {
    m_nWidth = m_nHeight = 0;
    m_bTwoColour = true;
    m_global = {};
    m_tables.clear();
    m_images.clear();
    m_nNext = 0;
    if (!data)
        size = 0;
    std::size_t pos = 0;
    // Signature and version, width, height, packed byte, background, aspect ratio.
    if (size < 13)
        return GIF_READ_TRUNCATED;
    m_nWidth = static_cast<int>(Word(data + 6));
    m_nHeight = static_cast<int>(Word(data + 8));
    const unsigned screenPacked = data[10];
    pos = 13;
    if (m_nWidth < 1 || m_nHeight < 1 || m_nWidth > MAX_SIDE || m_nHeight > MAX_SIDE)
        return GIF_READ_BAD_SCREEN;
    if (screenPacked & TABLE_PRESENT) {
        const EGifReadStatus status = ReadTable(data, size, pos, screenPacked, m_global);
        if (status != GIF_READ_OK)
            return status;
    }

    // What the last graphic control extension said, for the next image only.
    int delay = 0;
    int disposal = 0;
    int transparent = -1;
    for (;;) {
        if (pos >= size)
            return GIF_READ_TRUNCATED;
        const std::uint8_t block = data[pos++];
        if (block == TRAILER)
            break;
        if (block == EXTENSION) {
            if (pos >= size)
                return GIF_READ_TRUNCATED;
            const std::uint8_t label = data[pos++];
            for (bool first = true;; first = false) {
                std::size_t length = 0;
                if (!NextSubBlock(data, size, pos, length))
                    return GIF_READ_TRUNCATED;
                if (length == 0)
                    break;
                if (first && label == GRAPHIC_CONTROL && length >= 4) {
                    const unsigned packed = data[pos];
                    delay = static_cast<int>(Word(data + pos + 1));
                    disposal = static_cast<int>((packed >> 2) & 7);
                    transparent = (packed & 1) ? data[pos + 3] : -1;
                }
                pos += length;
            }
            continue;
        }
        if (block != IMAGE)
            continue; // stray bytes between blocks are passed over

        if (size - pos < 9)
            return GIF_READ_TRUNCATED;
        if (m_images.size() == MAX_IMAGES)
            return GIF_READ_TOO_MANY_IMAGES;
        CImage image;
        image.m_nLeft = static_cast<int>(Word(data + pos));
        image.m_nTop = static_cast<int>(Word(data + pos + 2));
        image.m_nWidth = static_cast<int>(Word(data + pos + 4));
        image.m_nHeight = static_cast<int>(Word(data + pos + 6));
        const unsigned packed = data[pos + 8];
        pos += 9;
        if (packed & TABLE_PRESENT) {
            CTable table;
            const EGifReadStatus status = ReadTable(data, size, pos, packed, table);
            if (status != GIF_READ_OK)
                return status;
            image.m_nTable = static_cast<int>(m_tables.size());
            m_tables.push_back(table);
        }
        if (pos >= size)
            return GIF_READ_TRUNCATED;
        image.m_nMinCodeSize = data[pos++];
        if (image.m_nMinCodeSize < 2 || image.m_nMinCodeSize > 8)
            return GIF_READ_BAD_CODE_STREAM;
        for (;;) {
            std::size_t length = 0;
            if (!NextSubBlock(data, size, pos, length))
                return GIF_READ_TRUNCATED;
            if (length == 0)
                break;
            image.m_code.insert(image.m_code.end(), data + pos, data + pos + length);
            pos += length;
        }
        image.m_bInterlaced = (packed & INTERLACED) != 0;
        image.m_nDelay = delay;
        image.m_nDisposal = disposal;
        image.m_nTransparent = transparent;
        // A graphic control extension holds for one image; the delay, as our own files
        // have always been read, until the next one.
        disposal = 0;
        transparent = -1;
        m_images.push_back(std::move(image));
    }
    Rewind();
    return GIF_READ_OK;
}

void CGifCompositor::Rewind() {
    m_nNext = 0;
    m_nStatus = GIF_READ_OK;
    m_canvas.Create(m_nWidth, m_nHeight);
    FillWhite(m_canvas);
}

EGifReadStatus CGifCompositor::ComposeNext(CRgbPicture& picture, bool bTwoTone) {
    if (m_nStatus != GIF_READ_OK)
        return m_nStatus;
    if (m_nNext >= GetFrameCount())
        return GIF_READ_END;
    const CImage& image = m_images[static_cast<std::size_t>(m_nNext)];
    if (m_nNext > 0)
        Dispose(m_images[static_cast<std::size_t>(m_nNext - 1)]);
    if (image.m_nDisposal == 3)
        m_saved = m_canvas;

    Draw(image, bTwoTone);
    ++m_nNext;
    if (m_nStatus != GIF_READ_OK)
        return m_nStatus;
    picture = m_canvas;
    return GIF_READ_OK;
}

void CGifCompositor::Draw(const CImage& image, bool bTwoTone) {
    // The stream's rows in the order they are sent; interlaced images send every 8th row
    // from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
    m_rows.clear();
    if (image.m_bInterlaced) {
        static const int START[4] = {0, 4, 2, 1};
        static const int STEP[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = START[pass]; y < image.m_nHeight; y += STEP[pass])
                m_rows.push_back(y);
    } else {
        for (int y = 0; y < image.m_nHeight; ++y)
            m_rows.push_back(y);
    }
    // An image may say it is far larger than the screen: only the pixels up to its last one
    // on the screen are decoded, and no more than the stream's codes can hold, so a few
    // bytes cannot ask for gigabytes.
    std::size_t rowsSeen = 0;
    if (image.m_nLeft < m_nWidth)
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (image.m_nTop + m_rows[i] < m_nHeight)
                rowsSeen = i + 1;
    const std::size_t pixels =
        std::min(rowsSeen * static_cast<std::size_t>(image.m_nWidth),
                 GetMostPixelsOfStream(image.m_code.size(), image.m_nMinCodeSize));
    m_indices.resize(pixels);
    const CGifIndexResult result = m_decoder.Decode(image.m_code.data(), image.m_code.size(),
                                                    image.m_nMinCodeSize, m_indices.data(), pixels);
    if (result.m_nStatus != GIF_INDEX_OK && result.m_nStatus != GIF_INDEX_SHORT) {
        m_nStatus = GIF_READ_BAD_CODE_STREAM;
        return;
    }
    const CTable& table =
        image.m_nTable >= 0 ? m_tables[static_cast<std::size_t>(image.m_nTable)] : m_global;
    // Two tones: the darker of the table's first two colours is black.
    const int dark = table.m_nCount >= 2 &&
                             GetLightness(table.m_rgb.data()) > GetLightness(table.m_rgb.data() + 3)
                         ? 1
                         : 0;

    const int width = image.m_nWidth;
    for (std::size_t p = 0; p < result.m_nPixels; ++p) {
        const int x = image.m_nLeft + static_cast<int>(p % static_cast<std::size_t>(width));
        const int y = image.m_nTop + m_rows[p / static_cast<std::size_t>(width)];
        const int index = m_indices[p];
        if (x >= m_nWidth || y >= m_nHeight || index == image.m_nTransparent)
            continue;
        const std::uint8_t* colour = BLACK;
        if (table.m_nCount == 0)
            colour = index == 0 ? BLACK : WHITE;
        else if (bTwoTone)
            colour = index == dark || index >= 2 ? BLACK : WHITE;
        else if (index < table.m_nCount)
            colour = table.m_rgb.data() + static_cast<std::size_t>(index) * 3;
        std::memcpy(m_canvas.GetPixel(x, y), colour, 3);
    }
}

void CGifCompositor::Dispose(const CImage& image) {
    if (image.m_nDisposal == 3) {
        m_canvas = m_saved;
        return;
    }
    if (image.m_nDisposal != 2)
        return;
    const int right = std::min(m_nWidth, image.m_nLeft + image.m_nWidth);
    const int bottom = std::min(m_nHeight, image.m_nTop + image.m_nHeight);
    for (int y = image.m_nTop; y < bottom; ++y)
        for (int x = image.m_nLeft; x < right; ++x)
            std::memcpy(m_canvas.GetPixel(x, y), WHITE, 3);
}
