// The LZW encoder and decoder for 1-bit frames, and the bounds they check.
#include "LzwCodec.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr std::uint16_t NO_CODE = 0xFFFF;
constexpr unsigned MAX_CODE_WIDTH = 12;
constexpr unsigned TABLE_SIZE = 1u << MAX_CODE_WIDTH; // codes 0..4095
// A code's prefix is always a smaller code, so no string is longer than the table.
constexpr std::size_t STACK_SIZE = TABLE_SIZE;

std::size_t GetRowStride(int rowWidth) {
    return (static_cast<std::size_t>(rowWidth) + 15) / 16 * 2;
}

bool IsValidCall(const void* frame, std::size_t frameSize, const void* stream,
                 std::size_t streamSize, int rowWidth, int bitsPerPixel) {
    return rowWidth >= 1 && bitsPerPixel >= 1 && bitsPerPixel <= 8 && (frame || !frameSize) &&
           (stream || !streamSize);
}

// Every caller passes 1 bit per pixel; GIF has no code size below 2.
unsigned GetMinCodeSize(int bitsPerPixel) {
    return bitsPerPixel == 1 ? 2u : static_cast<unsigned>(bitsPerPixel);
}

// Packs codes least significant bit first into a bounded buffer. Once the buffer is full
// further bytes are dropped and IsFull() says so.
class CCodeWriter {
public:
    CCodeWriter(std::uint8_t* out, std::size_t outSize) : m_pOut(out), m_nSize(outSize) {}

    void PutCode(unsigned code, unsigned width) {
        m_nAcc |= code << m_nBits;
        m_nBits += width;
        while (m_nBits >= 8) {
            PutByte(static_cast<std::uint8_t>(m_nAcc));
            m_nAcc >>= 8;
            m_nBits -= 8;
        }
    }
    // The last, partly filled byte counts as a whole one.
    void Finish() {
        if (m_nBits > 0)
            PutByte(static_cast<std::uint8_t>(m_nAcc));
        m_nAcc = 0;
        m_nBits = 0;
    }
    bool IsFull() const { return m_bFull; }
    std::size_t GetLength() const { return m_nPos; }

private:
    void PutByte(std::uint8_t byte) {
        if (m_nPos < m_nSize)
            m_pOut[m_nPos++] = byte;
        else
            m_bFull = true;
    }

    std::uint8_t* m_pOut;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
    std::uint32_t m_nAcc = 0; // at most 7 + 12 bits pending
    unsigned m_nBits = 0;
    bool m_bFull = false;
};

} // namespace

const char* GetLzwStatusText(ELzwStatus nStatus) {
    switch (nStatus) {
    case LZW_OK:
        return "no error";
    case LZW_BAD_ARGUMENT:
        return "invalid frame width, pixel depth or buffer";
    case LZW_BUFFER_TOO_SMALL:
        return "the frame buffer is too small for the picture";
    case LZW_OUTPUT_FULL:
        return "the compressed picture does not fit its buffer";
    case LZW_BAD_CODE:
        return "the compressed picture holds an undefined code";
    case LZW_BAD_PIXEL:
        return "the compressed picture holds a colour other than black and white";
    case LZW_TOO_MANY_PIXELS:
        return "the compressed picture holds more pixels than the frame";
    case LZW_TOO_FEW_PIXELS:
        return "the compressed picture holds fewer pixels than the frame";
    case LZW_NO_END_CODE:
        return "the compressed picture is cut short";
    }
    return "unknown error";
}

std::size_t GetLzwFrameBytes(std::size_t pixelCount, int rowWidth) {
    constexpr std::size_t TOO_BIG = std::numeric_limits<std::size_t>::max();
    if (rowWidth < 1)
        return TOO_BIG;
    if (pixelCount == 0)
        return 0;
    const std::size_t width = static_cast<std::size_t>(rowWidth);
    const std::size_t stride = GetRowStride(rowWidth);
    const std::size_t rest = pixelCount % width;
    const std::size_t rowsBefore = rest ? pixelCount / width : pixelCount / width - 1;
    const std::size_t lastRowBytes = ((rest ? rest : width) + 7) / 8;
    if (rowsBefore > (TOO_BIG - lastRowBytes) / stride)
        return TOO_BIG;
    return rowsBefore * stride + lastRowBytes;
}

CLzwEncoder::CLzwEncoder() : m_childTable(2 * TABLE_SIZE, NO_CODE) {}

CLzwResult CLzwEncoder::Encode(const std::uint8_t* bits, std::size_t bitsSize,
                               std::size_t pixelCount, int rowWidth, int bitsPerPixel,
                               std::uint8_t* out, std::size_t outSize) {
    CLzwResult result;
    if (!IsValidCall(bits, bitsSize, out, outSize, rowWidth, bitsPerPixel)) {
        result.m_nStatus = LZW_BAD_ARGUMENT;
        return result;
    }
    if (bitsSize < GetLzwFrameBytes(pixelCount, rowWidth)) {
        result.m_nStatus = LZW_BUFFER_TOO_SMALL;
        return result;
    }

    const unsigned minCodeSize = GetMinCodeSize(bitsPerPixel);
    const unsigned clearCode = 1u << minCodeSize;
    const unsigned endCode = clearCode + 1;
    const unsigned firstFree = endCode + 1;
    unsigned codeWidth = minCodeSize + 1;
    unsigned nextCode = firstFree;
    std::uint16_t* child = m_childTable.data();
    std::fill(m_childTable.begin(), m_childTable.end(), NO_CODE);

    CCodeWriter writer(out, outSize);
    writer.PutCode(clearCode, codeWidth);
    if (pixelCount > 0) {
        const std::size_t width = static_cast<std::size_t>(rowWidth);
        const std::size_t stride = GetRowStride(rowWidth);
        unsigned prefix = bits[0] >> 7;
        std::size_t left = pixelCount;
        for (std::size_t row = 0; left > 0 && !writer.IsFull(); ++row) {
            const std::uint8_t* pRow = bits + row * stride;
            const std::size_t count = std::min(width, left);
            std::size_t x = row == 0 ? 1 : 0;
            while (x < count) {
                const unsigned byte = pRow[x >> 3];
                const std::size_t byteEnd = std::min(count, (x | 7) + 1);
                for (; x < byteEnd; ++x) {
                    const unsigned pixel = (byte >> (7 - (x & 7))) & 1u;
                    const unsigned index = prefix * 2 + pixel;
                    if (child[index] != NO_CODE) {
                        prefix = child[index];
                        continue;
                    }
                    writer.PutCode(prefix, codeWidth);
                    child[index] = static_cast<std::uint16_t>(nextCode++);
                    if (nextCode > (1u << codeWidth)) {
                        if (codeWidth < MAX_CODE_WIDTH) {
                            ++codeWidth;
                        } else {
                            // Code 4096 would be next: start a fresh table instead.
                            writer.PutCode(clearCode, codeWidth);
                            nextCode = firstFree;
                            codeWidth = minCodeSize + 1;
                            std::fill(m_childTable.begin(), m_childTable.end(), NO_CODE);
                        }
                    }
                    prefix = pixel;
                }
            }
            left -= count;
            result.m_nPixels += count;
        }
        writer.PutCode(prefix, codeWidth);
    }
    writer.PutCode(endCode, codeWidth);
    writer.Finish();

    result.m_nLength = writer.GetLength();
    if (writer.IsFull())
        result.m_nStatus = LZW_OUTPUT_FULL;
    return result;
}

CLzwDecoder::CLzwDecoder()
    : m_prefixTable(TABLE_SIZE, NO_CODE), m_suffixTable(TABLE_SIZE, 0), m_stack(STACK_SIZE, 0) {}

CLzwResult CLzwDecoder::Decode(const std::uint8_t* in, std::size_t inSize, std::size_t pixelCount,
                               int rowWidth, int bitsPerPixel, std::uint8_t* out,
                               std::size_t outSize) {
    CLzwResult result;
    if (!IsValidCall(out, outSize, in, inSize, rowWidth, bitsPerPixel)) {
        result.m_nStatus = LZW_BAD_ARGUMENT;
        return result;
    }
    if (outSize < GetLzwFrameBytes(pixelCount, rowWidth)) {
        result.m_nStatus = LZW_BUFFER_TOO_SMALL;
        return result;
    }

    const unsigned minCodeSize = GetMinCodeSize(bitsPerPixel);
    const unsigned clearCode = 1u << minCodeSize;
    const unsigned endCode = clearCode + 1;
    const unsigned firstFree = endCode + 1;
    unsigned codeWidth = minCodeSize + 1;
    unsigned nextCode = firstFree;
    std::uint16_t* prefixOf = m_prefixTable.data();
    std::uint8_t* suffixOf = m_suffixTable.data();
    std::uint8_t* stack = m_stack.data();
    for (unsigned code = 0; code <= endCode; ++code) {
        prefixOf[code] = NO_CODE;
        suffixOf[code] = static_cast<std::uint8_t>(code);
    }
    unsigned prevCode = NO_CODE;
    unsigned prevFirstPixel = 0;

    // Output: pixels gather in a byte that is stored when full or when its row ends, so the
    // spare bits of a row's last byte come out 0 and a row's pad byte is never touched.
    const std::size_t width = static_cast<std::size_t>(rowWidth);
    const std::size_t stride = GetRowStride(rowWidth);
    std::size_t rowStart = 0;
    std::size_t x = 0;
    unsigned pending = 0;
    std::size_t pixels = 0;

    std::size_t bitPos = 0;
    ELzwStatus status = LZW_OK;
    for (;;) {
        if ((bitPos >> 3) >= inSize) {
            status = LZW_NO_END_CODE;
            break;
        }
        // A code spans at most three bytes; bits past the end of the input read as 0.
        const std::size_t bytePos = bitPos >> 3;
        std::uint32_t window = in[bytePos];
        if (bytePos + 1 < inSize)
            window |= static_cast<std::uint32_t>(in[bytePos + 1]) << 8;
        if (bytePos + 2 < inSize)
            window |= static_cast<std::uint32_t>(in[bytePos + 2]) << 16;
        const unsigned code = (window >> (bitPos & 7)) & ((1u << codeWidth) - 1);
        bitPos += codeWidth;

        if (code == endCode) {
            status = pixels == pixelCount ? LZW_OK : LZW_TOO_FEW_PIXELS;
            break;
        }
        if (code == clearCode) {
            nextCode = firstFree;
            codeWidth = minCodeSize + 1;
            prevCode = NO_CODE;
            continue;
        }

        // Unwind the code's string onto the stack, last pixel first.
        std::size_t length = 0;
        unsigned walk;
        if (code < nextCode) {
            if (code < clearCode && code > 1) {
                status = LZW_BAD_PIXEL;
                break;
            }
            walk = code;
        } else if (code == nextCode && prevCode != NO_CODE) {
            // The string this very step defines: the previous string and its first pixel.
            stack[length++] = static_cast<std::uint8_t>(prevFirstPixel);
            walk = prevCode;
        } else {
            status = LZW_BAD_CODE;
            break;
        }
        while (walk >= firstFree) {
            stack[length++] = suffixOf[walk];
            walk = prefixOf[walk];
        }
        stack[length++] = static_cast<std::uint8_t>(walk);
        const unsigned firstPixel = walk;

        // Once the table is full, decoding goes on without defining codes.
        if (prevCode != NO_CODE && nextCode < TABLE_SIZE) {
            prefixOf[nextCode] = static_cast<std::uint16_t>(prevCode);
            suffixOf[nextCode] = static_cast<std::uint8_t>(firstPixel);
            ++nextCode;
        }
        prevCode = code;
        prevFirstPixel = firstPixel;
        if (nextCode == (1u << codeWidth) && codeWidth < MAX_CODE_WIDTH)
            ++codeWidth;

        const std::size_t take = std::min(length, pixelCount - pixels);
        for (std::size_t i = length; i > length - take; --i) {
            pending = (pending << 1) | stack[i - 1];
            ++x;
            if ((x & 7) == 0) {
                out[rowStart + (x >> 3) - 1] = static_cast<std::uint8_t>(pending);
                pending = 0;
            }
            if (x == width) {
                if (x & 7)
                    out[rowStart + (x >> 3)] = static_cast<std::uint8_t>(pending << (8 - (x & 7)));
                pending = 0;
                x = 0;
                rowStart += stride;
            }
        }
        pixels += take;
        if (take < length) {
            status = LZW_TOO_MANY_PIXELS;
            break;
        }
    }
    if (x & 7)
        out[rowStart + (x >> 3)] = static_cast<std::uint8_t>(pending << (8 - (x & 7)));

    result.m_nStatus = status;
    result.m_nPixels = pixels;
    result.m_nLength = std::min(inSize, (bitPos + 7) / 8);
    return result;
}
