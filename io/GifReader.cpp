// The GIF block walker: logical screen, extensions, image descriptors and image data, each
// read only after the bytes it needs are known to be there.
#include "GifReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t EXTENSION = 0x21;
constexpr std::uint8_t GRAPHIC_CONTROL = 0xF9;
constexpr std::uint8_t IMAGE = 0x2C;
constexpr std::uint8_t TRAILER = 0x3B;
constexpr std::uint8_t TABLE_PRESENT = 0x80;
constexpr std::uint8_t INTERLACED = 0x40;

// Bytes of a colour table whose packed size field is n.
std::size_t GetTableBytes(unsigned packed) {
    // Example: a size field of 0 gives 3 << 1 = 6 bytes (two colours); 7 gives 3 << 8 = 768 bytes.
    return std::size_t{3} << ((packed & 7) + 1);
}

// Perceived lightness of a table entry, in thousandths.
unsigned GetLightness(const std::uint8_t* rgb) {
    return 299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2];
}

// The block in which a whole frame travels; an image's data may be four times as large.
std::size_t GetBlockBytes(int width, int height) {
    // Example: width 20 and height 10 give 20 / 8 + 2 = 4 bytes a row, 40 in all, so an image may
    // carry 160 bytes of data. Width 16 gives exactly 2 bytes a row.
    return static_cast<std::size_t>(height) *
           static_cast<std::size_t>(width / 8 + (width % 16 != 0 ? 2 : 0));
}

} // namespace

const char* GetGifReadStatusText(EGifReadStatus nStatus) {
    switch (nStatus) {
    case GIF_READ_OK:
        return "no error";
    case GIF_READ_END:
        return "end of the GIF file";
    case GIF_READ_TRUNCATED:
        return "the GIF file is cut short";
    case GIF_READ_TOO_MANY_COLOURS:
        return "the GIF file has more than two colours";
    case GIF_READ_BAD_SCREEN:
        return "the GIF picture is not 1 to 1024 pixels on each side";
    case GIF_READ_BAD_IMAGE_PLACE:
        return "a GIF image does not cover the whole picture";
    case GIF_READ_DATA_TOO_LARGE:
        return "a GIF image holds more data than a picture of its size can need";
    case GIF_READ_BAD_PIXEL:
        return "a GIF image has a colour other than black and white";
    case GIF_READ_BAD_CODE_STREAM:
        return "a GIF image's compressed data is damaged";
    case GIF_READ_TOO_MANY_IMAGES:
        return "the GIF file has more than 65535 images";
    case GIF_READ_DAMAGED:
        return "the GIF file is damaged between its blocks";
    case GIF_READ_BAD_ARGUMENT:
        return "the frame buffer is missing or too small";
    }
    // Reached only for a value outside the enumerators.
    return "unknown error";
}

CGifReader::CGifReader(const std::uint8_t* data, std::size_t size) {
    m_bytes.Reset(data, size);
}

CGifReader::CGifReader(GifInput input, bool keep, std::size_t expected) {
    m_bytes.Reset(std::move(input), keep, expected);
}

// Only the first two entries are compared; the whole table must be present, or false is returned.
// inverted is changed only when the table is there.
bool CGifReader::SkipTable(unsigned packed, bool& inverted) {
    const std::size_t bytes = GetTableBytes(packed);
    if (!m_bytes.Has(bytes))
        return false;
    // Example: white then black gives 255000 > 0, so index 0 is white and pixels will be flipped.
    inverted = GetLightness(m_bytes.Peek()) > GetLightness(m_bytes.Peek() + 3);
    m_bytes.Advance(bytes);
    return true;
}

EGifReadStatus CGifReader::ReadScreen() {
    // Once the screen has been read, or anything has failed, calling again changes nothing and
    // returns the kept status.
    if (m_bScreenRead || m_nStatus != GIF_READ_OK)
        return m_nStatus;
    // Signature and version (6), width, height, packed byte.
    if (!m_bytes.Has(11))
        return Fail(GIF_READ_TRUNCATED);
    m_bytes.Advance(6);
    m_nWidth = static_cast<int>(m_bytes.TakeWord());
    m_nHeight = static_cast<int>(m_bytes.TakeWord());
    // Bit 7 says a table follows; the low 3 bits give its size, and 0 means two entries.
    const unsigned packed = m_bytes.TakeByte();
    // The declared table size decides. Without a table the field means nothing (giflib
    // writes 7 there); the pixel values are checked image by image anyway.
    if ((packed & TABLE_PRESENT) && (packed & 7) != 0)
        return Fail(GIF_READ_TOO_MANY_COLOURS);
    if (m_nWidth < 1 || m_nHeight < 1 || m_nWidth > MAX_SIDE || m_nHeight > MAX_SIDE)
        return Fail(GIF_READ_BAD_SCREEN);
    // Background index and aspect ratio: read past, not used.
    if (!m_bytes.Has(2))
        return Fail(GIF_READ_TRUNCATED);
    m_bytes.Advance(2);
    if ((packed & TABLE_PRESENT) && !SkipTable(packed, m_bGlobalInverted))
        return Fail(GIF_READ_TRUNCATED);

    // Rows are padded to a multiple of 16 pixels, 2 bytes per 16. Example: width 20 gives 4 bytes
    // a row. This is the same size CGifFrameDecoder computes for its frame.
    m_nFrameBytes =
        (static_cast<std::size_t>(m_nWidth) + 15) / 16 * 2 * static_cast<std::size_t>(m_nHeight);
    // The cap on one image's gathered data, checked sub-block by sub-block in WalkImage.
    m_nMaxCode = 4 * GetBlockBytes(m_nWidth, m_nHeight);
    // One decoder per screen, reused by every ReadFrame so that its buffers are kept.
    m_decoder.emplace(m_nWidth, m_nHeight);
    m_bScreenRead = true;
    return GIF_READ_OK;
}

EGifReadStatus CGifReader::ReadFrame(std::uint8_t* bits, std::size_t bitsSize, int& delay) {
    if (m_nStatus != GIF_READ_OK)
        return m_nStatus;
    // Returned without Fail, so a caller can retry with a larger buffer; decode failures below are
    // passed to Fail.
    if (!m_bScreenRead || !bits || bitsSize < m_nFrameBytes)
        return GIF_READ_BAD_ARGUMENT;
    // m_image is reused across frames, so its code buffer keeps its capacity.
    const EGifReadStatus status = WalkImage(m_image, true);
    if (status != GIF_READ_OK)
        return status;
    const EGifReadStatus decoded = m_decoder->Decode(m_image, bits, bitsSize);
    if (decoded != GIF_READ_OK)
        return Fail(decoded);
    // delay is written only when the frame decoded.
    delay = m_image.m_nDelay;
    return GIF_READ_OK;
}

EGifReadStatus CGifReader::ReadImage(CGifImage& image) {
    return WalkImage(image, true);
}

// The data is walked past and counted, not copied.
EGifReadStatus CGifReader::SkipImage() {
    CGifImage image;
    return WalkImage(image, false);
}

EGifReadStatus CGifReader::FindImage(CGifImageExtent& extent) {
    CGifImage image;
    std::uint64_t offset = 0;
    // WalkImage stores the offset just after the minimum code size byte, which is where the first
    // sub-block's length byte lies.
    const EGifReadStatus status = WalkImage(image, false, &offset);
    if (status != GIF_READ_OK)
        return status;
    extent.m_nOffset = static_cast<std::size_t>(offset);
    extent.m_nCodeBytes = m_nLastCodeBytes;
    extent.m_nDelay = image.m_nDelay;
    extent.m_nMinCodeSize = image.m_nMinCodeSize;
    extent.m_bInterlaced = image.m_bInterlaced;
    extent.m_bInverted = image.m_bInverted;
    return GIF_READ_OK;
}

// The sub-blocks are walked again in a buffer holding the whole file, and nothing of the reader is
// used, so frames found by FindImage can be gathered apart from it.
bool GatherGifImage(const std::uint8_t* data, std::size_t size, const CGifImageExtent& extent,
                    CGifImage& image) {
    image.m_code.resize(extent.m_nCodeBytes);
    std::size_t at = extent.m_nOffset;
    std::size_t gathered = 0;
    for (;;) {
        if (at >= size)
            return false;
        const std::size_t length = data[at++];
        if (length == 0)
            break;
        // Comparing against what is left avoids overflow; gathered never passes m_nCodeBytes, so
        // the subtraction cannot wrap, and memcpy stays inside the resized buffer.
        if (length > size - at || length > extent.m_nCodeBytes - gathered)
            return false;
        std::memcpy(image.m_code.data() + gathered, data + at, length);
        gathered += length;
        at += length;
    }
    image.m_nDelay = extent.m_nDelay;
    image.m_nMinCodeSize = extent.m_nMinCodeSize;
    image.m_bInterlaced = extent.m_bInterlaced;
    image.m_bInverted = extent.m_bInverted;
    // A stream that ends short of the recorded byte count fails here, after its fields have
    // already been copied.
    return gathered == extent.m_nCodeBytes;
}

EGifReadStatus CGifReader::WalkImage(CGifImage& image, bool keepCode, std::uint64_t* offset) {
    if (m_nStatus != GIF_READ_OK)
        return m_nStatus;
    if (!m_bScreenRead)
        return GIF_READ_BAD_ARGUMENT;
    // Counts bytes since the last extension that are neither a block introducer nor an extension.
    // More than GIF_MAX_STRAY_BYTES of them in a row fails as damaged.
    std::size_t stray = 0;
    for (;;) {
        if (!m_bytes.Has(1))
            return Fail(GIF_READ_TRUNCATED);
        const std::uint8_t block = m_bytes.TakeByte();
        // END is stored in m_nStatus, so every later walk returns END at once.
        if (block == TRAILER)
            return m_nStatus = GIF_READ_END;
        if (block == IMAGE)
            break;
        if (block == EXTENSION) {
            if (ReadExtension() != GIF_READ_OK)
                return m_nStatus;
            stray = 0;
        } else if (++stray > GIF_MAX_STRAY_BYTES) {
            return Fail(GIF_READ_DAMAGED);
        }
    }

    // Left, top, width, height, packed byte.
    if (!m_bytes.Has(9))
        return Fail(GIF_READ_TRUNCATED);
    const unsigned left = m_bytes.TakeWord();
    const unsigned top = m_bytes.TakeWord();
    const unsigned width = m_bytes.TakeWord();
    const unsigned height = m_bytes.TakeWord();
    const unsigned packed = m_bytes.TakeByte();
    // Every frame has the animation's size: an image that covers less, or lies elsewhere,
    // has no place in it.
    if (left != 0 || top != 0 || width != static_cast<unsigned>(m_nWidth) ||
        height != static_cast<unsigned>(m_nHeight))
        return Fail(GIF_READ_BAD_IMAGE_PLACE);
    // The global table's orientation holds unless the image brings its own table, which SkipTable
    // then reads.
    image.m_bInverted = m_bGlobalInverted;
    if ((packed & TABLE_PRESENT) && !SkipTable(packed, image.m_bInverted))
        return Fail(GIF_READ_TRUNCATED);
    if (!m_bytes.Has(1))
        return Fail(GIF_READ_TRUNCATED);
    const unsigned minCodeSize = m_bytes.TakeByte();
    // GIF allows 2..8; a stream of another size cannot be decoded as written.
    if (minCodeSize < 2 || minCodeSize > 8)
        return Fail(GIF_READ_BAD_CODE_STREAM);

    // Cleared even when the code is not kept, so a skipped image leaves no earlier code behind.
    image.m_code.clear();
    if (offset)
        *offset = m_bytes.GetBytesRead();
    std::size_t codeBytes = 0;
    for (;;) {
        if (!m_bytes.Has(1))
            return Fail(GIF_READ_TRUNCATED);
        const std::size_t length = m_bytes.TakeByte();
        if (length == 0)
            break;
        if (!m_bytes.Has(length))
            return Fail(GIF_READ_TRUNCATED);
        // Checked against what is left of the cap before anything is kept, so codeBytes can never
        // pass m_nMaxCode or overflow.
        if (length > m_nMaxCode - codeBytes)
            return Fail(GIF_READ_DATA_TOO_LARGE);
        if (keepCode)
            image.m_code.insert(image.m_code.end(), m_bytes.Peek(), m_bytes.Peek() + length);
        codeBytes += length;
        m_bytes.Advance(length);
    }
    // Read by FindImage as the extent's byte count.
    m_nLastCodeBytes = codeBytes;
    // m_nDelay is set only by a graphic control extension, so an image without its own keeps the
    // last delay seen.
    image.m_nDelay = m_nDelay;
    image.m_nMinCodeSize = static_cast<int>(minCodeSize);
    image.m_bInterlaced = (packed & INTERLACED) != 0;
    return GIF_READ_OK;
}

// Any extension: a label, then sub-blocks up to a zero length. Only a graphic control
// extension means anything to us: bytes 1 and 2 of its first sub-block are the delay.
EGifReadStatus CGifReader::ReadExtension() {
    if (!m_bytes.Has(1))
        return Fail(GIF_READ_TRUNCATED);
    const std::uint8_t label = m_bytes.TakeByte();
    bool first = true;
    for (;;) {
        if (!m_bytes.Has(1))
            return Fail(GIF_READ_TRUNCATED);
        const std::size_t length = m_bytes.TakeByte();
        if (length == 0)
            return GIF_READ_OK;
        if (!m_bytes.Has(length))
            return Fail(GIF_READ_TRUNCATED);
        // Example: a sub-block of 0x04, 0x0A, 0x00, 0x00 gives a delay of 10, in hundredths of a
        // second.
        if (first && label == GRAPHIC_CONTROL && length >= 3)
            m_nDelay = m_bytes.Peek()[1] | (m_bytes.Peek()[2] << 8);
        // Later sub-blocks, and those of any other label, are skipped unread.
        first = false;
        m_bytes.Advance(length);
    }
}
