// The animated GIF writer: head, frame blocks with their sub-blocks, tail, and the output
// buffer in front of the caller's write function.
#include "GifWriter.h"

#include <utility>

namespace {

constexpr std::size_t OUTPUT_BUFFER = 64 * 1024;
constexpr std::size_t MAX_SUB_BLOCK = 255;
constexpr int MAX_FIELD = 0xFFFF;

std::size_t GetStride(int width) {
    return (static_cast<std::size_t>(width) + 15) / 16 * 2;
}

} // namespace

const char* GetGifWriteStatusText(EGifWriteStatus nStatus) {
    switch (nStatus) {
    case GIF_WRITE_OK:
        return "no error";
    case GIF_WRITE_BAD_SIZE:
        return "the picture is larger than a GIF can hold (65535 pixels a side)";
    case GIF_WRITE_BAD_DELAY:
        return "a time exposure is longer than a GIF frame delay can hold (65535)";
    case GIF_WRITE_BAD_FRAME:
        return "a frame's picture is missing or smaller than the animation";
    case GIF_WRITE_FAILED:
        return "the file could not be written";
    case GIF_WRITE_FINISHED:
        return "the GIF file is already complete";
    }
    return "unknown error";
}

CGifWriter::CGifWriter(int width, int height, GifWriteFunction write, const CExportColours& colours)
    : m_nWidth(width), m_nHeight(height), m_colours(colours), m_write(std::move(write)) {
    if (width < 1 || height < 1 || width > MAX_FIELD || height > MAX_FIELD || !m_write) {
        m_nStatus = GIF_WRITE_BAD_SIZE;
        return;
    }
    m_nFrameBytes = GetStride(width) * static_cast<std::size_t>(height);
    m_output.reserve(OUTPUT_BUFFER);
}

// After a failure the bytes are dropped, so nothing piles up while the frame finishes.
bool CGifWriter::Flush() {
    if (m_nStatus == GIF_WRITE_OK && !m_output.empty() &&
        !m_write(m_output.data(), m_output.size()))
        m_nStatus = GIF_WRITE_FAILED;
    m_output.clear();
    return m_nStatus == GIF_WRITE_OK;
}

void CGifWriter::Put(const void* data, std::size_t size) {
    if (m_output.size() + size > OUTPUT_BUFFER)
        Flush();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size >= OUTPUT_BUFFER) {
        if (m_nStatus == GIF_WRITE_OK && !m_write(bytes, size))
            m_nStatus = GIF_WRITE_FAILED;
        return;
    }
    m_output.insert(m_output.end(), bytes, bytes + size);
}

void CGifWriter::PutByte(std::uint8_t value) {
    if (m_output.size() == OUTPUT_BUFFER)
        Flush();
    m_output.push_back(value);
}

void CGifWriter::PutWord(unsigned value) {
    PutByte(static_cast<std::uint8_t>(value & 0xFF));
    PutByte(static_cast<std::uint8_t>(value >> 8));
}

// Full sub-blocks of 255 while more than 255 bytes are left, then one last sub-block of 1
// to 255 bytes: a stream of exactly 255 bytes is one sub-block, and no empty sub-block ever
// comes before the terminator.
void CGifWriter::PutSubBlocks(const std::uint8_t* data, std::size_t size) {
    std::size_t pos = 0;
    while (pos + MAX_SUB_BLOCK < size) {
        PutByte(static_cast<std::uint8_t>(MAX_SUB_BLOCK));
        Put(data + pos, MAX_SUB_BLOCK);
        pos += MAX_SUB_BLOCK;
    }
    if (pos < size) {
        PutByte(static_cast<std::uint8_t>(size - pos));
        Put(data + pos, size - pos);
    }
    PutByte(0x00);
}

bool CGifWriter::WriteHead() {
    if (m_bHeadWritten)
        return true;
    m_bHeadWritten = true;
    Put("GIF89a", 6);
    PutWord(static_cast<unsigned>(m_nWidth));
    PutWord(static_cast<unsigned>(m_nHeight));
    // Global table of two colours, colour resolution 1 bit, not sorted: index 0 is ink.
    const std::uint8_t screenRest[] = {0x80,
                                       0x00,
                                       0x00,
                                       static_cast<std::uint8_t>(m_colours.m_ink >> 16),
                                       static_cast<std::uint8_t>(m_colours.m_ink >> 8),
                                       static_cast<std::uint8_t>(m_colours.m_ink),
                                       static_cast<std::uint8_t>(m_colours.m_paper >> 16),
                                       static_cast<std::uint8_t>(m_colours.m_paper >> 8),
                                       static_cast<std::uint8_t>(m_colours.m_paper)};
    Put(screenRest, sizeof screenRest);
    // Loop for ever.
    static const std::uint8_t LOOP_BLOCK[] = {0x21, 0xFF, 0x0B, 'N',  'E', 'T', 'S',
                                              'C',  'A',  'P',  'E',  '2', '.', '0',
                                              0x03, 0x01, 0x00, 0x00, 0x00};
    Put(LOOP_BLOCK, sizeof LOOP_BLOCK);
    return m_nStatus == GIF_WRITE_OK;
}

EGifWriteStatus CGifWriter::AddFrame(const std::uint8_t* bits, std::size_t bitsSize, int delay) {
    // Nothing is encoded for a frame that would be refused anyway.
    if (m_nStatus != GIF_WRITE_OK || m_bFinished || delay < 0 || delay > MAX_FIELD)
        m_code.m_nStatus = GIF_WRITE_OK;
    else
        EncodeFrame(m_encoder, bits, bitsSize, m_code);
    return AddEncodedFrame(m_code, delay);
}

void CGifWriter::EncodeFrame(CLzwEncoder& encoder, const std::uint8_t* bits, std::size_t bitsSize,
                             CGifFrameCode& code) const {
    code.m_nLength = 0;
    code.m_place = CGifImagePlace{};
    // m_nStatus may change on the writing thread meanwhile; the size alone says the writer
    // was made with a usable one.
    if (m_nFrameBytes == 0) {
        code.m_nStatus = GIF_WRITE_BAD_SIZE;
        return;
    }
    if (!bits || bitsSize < m_nFrameBytes) {
        code.m_nStatus = GIF_WRITE_BAD_FRAME;
        return;
    }
    // Four times the frame's bytes always holds its code stream; it grows should the
    // encoder ever say otherwise.
    if (code.m_stream.size() < 4 * m_nFrameBytes)
        code.m_stream.resize(4 * m_nFrameBytes);
    const std::size_t pixels = static_cast<std::size_t>(m_nWidth) * m_nHeight;
    CLzwResult coded;
    for (;;) {
        coded = encoder.Encode(bits, bitsSize, pixels, m_nWidth, 1, code.m_stream.data(),
                               code.m_stream.size());
        if (coded.m_nStatus != LZW_OUTPUT_FULL)
            break;
        code.m_stream.resize(code.m_stream.size() * 2);
    }
    code.m_nStatus = coded.IsOk() ? GIF_WRITE_OK : GIF_WRITE_BAD_FRAME;
    code.m_nLength = coded.m_nLength;
}

EGifWriteStatus CGifWriter::AddEncodedFrame(const CGifFrameCode& code, int delay) {
    if (m_nStatus != GIF_WRITE_OK)
        return m_nStatus;
    if (m_bFinished)
        return GIF_WRITE_FINISHED;
    if (delay < 0 || delay > MAX_FIELD)
        return m_nStatus = GIF_WRITE_BAD_DELAY;
    if (code.m_nStatus != GIF_WRITE_OK)
        return m_nStatus = code.m_nStatus;
    if (!WriteHead())
        return m_nStatus;

    // Graphic control: the disposal (2, restore to background, for a full frame), the delay,
    // the transparent index if any.
    const CGifImagePlace& place = code.m_place;
    const bool bTransparent = place.m_nTransparent >= 0;
    PutByte(0x21);
    PutByte(0xF9);
    PutByte(0x04);
    PutByte(static_cast<std::uint8_t>((place.m_nDisposal & 7) << 2 | (bTransparent ? 1 : 0)));
    PutWord(static_cast<unsigned>(delay));
    PutByte(static_cast<std::uint8_t>(bTransparent ? place.m_nTransparent : 0));
    PutByte(0x00);
    // No local table, not interlaced.
    PutByte(0x2C);
    PutWord(static_cast<unsigned>(place.m_nLeft));
    PutWord(static_cast<unsigned>(place.m_nTop));
    PutWord(static_cast<unsigned>(place.m_nWidth > 0 ? place.m_nWidth : m_nWidth));
    PutWord(static_cast<unsigned>(place.m_nHeight > 0 ? place.m_nHeight : m_nHeight));
    PutByte(0x00);
    PutByte(0x02); // minimum code size
    PutSubBlocks(code.m_stream.data(), code.m_nLength);
    return m_nStatus;
}

EGifWriteStatus CGifWriter::Finish() {
    if (m_nStatus != GIF_WRITE_OK)
        return m_nStatus;
    if (m_bFinished)
        return GIF_WRITE_FINISHED;
    if (!WriteHead())
        return m_nStatus;
    m_bFinished = true;
    const std::size_t length = sizeof GIF_COMMENT - 1;
    PutByte(0x21);
    PutByte(0xFE);
    PutByte(static_cast<std::uint8_t>(length));
    Put(GIF_COMMENT, length);
    PutByte(0x00);
    PutByte(0x3B);
    Flush();
    return m_nStatus;
}
