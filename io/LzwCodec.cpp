// The LZW encoder and decoder for 1-bit frames, and the bounds they check.
#include "LzwCodec.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little, "the bit access assumes little-endian");

namespace {

constexpr std::uint16_t NO_CODE = 0xFFFF;
constexpr unsigned MAX_CODE_WIDTH = 12;
constexpr unsigned TABLE_SIZE = 1u << MAX_CODE_WIDTH; // codes 0..4095
// A string that starts at a root is looked up by its first START_PIXELS pixels at once: the
// table holds, for every root and eleven pixels after it, the longest known string among
// their beginnings and how many pixels past the root it takes. Keys of strings up to that
// long are a leading 1 and their pixels.
constexpr unsigned START_PIXELS = 12;
constexpr unsigned START_ENTRIES = 1u << START_PIXELS;
constexpr unsigned START_CODE_BITS = 12;
constexpr unsigned START_CODE_MASK = (1u << START_CODE_BITS) - 1;
// A code's entry in the decoder's table: the first pixels of its string from the top of the
// word, and in the low byte its length when that is at most SHORT_STRING, LONG_STRING when
// it is longer (the length is kept aside), 0 for a code that is no string (the clear and end
// codes, roots that are no pixel).
constexpr std::uint64_t TOP_PIXEL = std::uint64_t{1} << 63;
constexpr std::uint64_t LENGTH_BITS = 0xFF;
constexpr std::size_t SHORT_STRING = 56;
constexpr std::uint64_t LONG_STRING = SHORT_STRING + 1;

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

// What both directions check first: the arguments, then a frame buffer that holds every pixel.
ELzwStatus CheckCall(const void* frame, std::size_t frameSize, const void* stream,
                     std::size_t streamSize, std::size_t pixelCount, int rowWidth,
                     int bitsPerPixel) {
    if (!IsValidCall(frame, frameSize, stream, streamSize, rowWidth, bitsPerPixel))
        return LZW_BAD_ARGUMENT;
    if (frameSize < GetLzwFrameBytes(pixelCount, rowWidth))
        return LZW_BUFFER_TOO_SMALL;
    return LZW_OK;
}

// The fixed codes of a stream of the given depth.
struct CStreamCodes {
    explicit CStreamCodes(int bitsPerPixel)
        : minCodeSize(GetMinCodeSize(bitsPerPixel)), clearCode(1u << minCodeSize),
          endCode(clearCode + 1), firstFree(clearCode + 2) {}
    unsigned minCodeSize;
    unsigned clearCode;
    unsigned endCode;
    unsigned firstFree;
};

// Packs codes least significant bit first into a bounded buffer: while eight bytes of room
// are left, the pending bits go out as one word after every code and the whole bytes among
// them are passed, with no branch on how many there were. Once the buffer is full further
// bytes are dropped and IsFull() says so.
class CCodeWriter {
public:
    CCodeWriter(std::uint8_t* out, std::size_t outSize) : m_pOut(out), m_nSize(outSize) {}

    void PutCode(unsigned code, unsigned width) {
        m_nAcc |= static_cast<std::uint64_t>(code) << m_nBits;
        m_nBits += width;
        if (m_nSize - m_nPos >= 8) [[likely]] {
            std::memcpy(m_pOut + m_nPos, &m_nAcc, 8);
            const unsigned bytes = m_nBits >> 3;
            m_nPos += bytes;
            m_nAcc >>= bytes * 8;
            m_nBits &= 7;
        } else {
            for (; m_nBits >= 8; m_nBits -= 8) {
                PutByte(static_cast<std::uint8_t>(m_nAcc));
                m_nAcc >>= 8;
            }
        }
    }
    // The last, partly filled byte counts as a whole one.
    void Finish() {
        for (; m_nBits > 0; m_nBits -= std::min(m_nBits, 8u)) {
            PutByte(static_cast<std::uint8_t>(m_nAcc));
            m_nAcc >>= 8;
        }
        m_nAcc = 0;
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
    std::uint64_t m_nAcc = 0; // at most 7 + 12 bits pending
    unsigned m_nBits = 0;
    bool m_bFull = false;
};

// count entries of the start table from first (count a power of two, first a multiple of
// it) become value. Up to four lie in one aligned word of four, which is blended whole:
// noise defines such strings all the time, in counts no branch could foresee.
inline void SetStartEntries(std::uint16_t* table, unsigned first, unsigned count,
                            std::uint16_t value) {
    if (count > 8) {
        std::fill_n(table + first, count, value);
        return;
    }
    const std::uint64_t four = value * std::uint64_t{0x0001000100010001};
    if (count == 8) {
        std::memcpy(table + first, &four, 8);
        std::memcpy(table + first + 4, &four, 8);
        return;
    }
    std::uint16_t* word = table + (first & ~3u);
    const std::uint64_t inside = (~std::uint64_t{0} >> (64 - 16 * count)) << 16 * (first & 3u);
    std::uint64_t entries;
    std::memcpy(&entries, word, 8);
    entries = (entries & ~inside) | (four & inside);
    std::memcpy(word, &entries, 8);
}

std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
    std::uint64_t value;
    std::memcpy(&value, p, 8);
    return __builtin_bswap64(value);
}

void StoreBigEndian64(std::uint8_t* p, std::uint64_t value) {
    value = __builtin_bswap64(value);
    std::memcpy(p, &value, 8);
}

// Eight bytes of pixels from byte at, the first one at the top; bytes past size read as 0.
std::uint64_t LoadPixels(const std::uint8_t* bits, std::size_t size, std::size_t at) {
    if (size - at >= 8)
        return LoadBigEndian64(bits + at);
    std::uint8_t tail[8] = {};
    std::memcpy(tail, bits + at, size - at);
    return LoadBigEndian64(tail);
}

// Appends pixels, most significant bit first, to a buffer with 8 spare bytes at its end. The
// pending bits are stored after every append, so everything appended can be read back at
// once. At most 56 bits an append.
class CPixelAppender {
public:
    explicit CPixelAppender(std::uint8_t* out) : m_pOut(out) {}

    // count bits at the top of bits, the rest 0.
    void Put(std::uint64_t bits, unsigned count) {
        m_nAcc |= bits >> m_nBits;
        m_nBits += count;
        StoreBigEndian64(m_pOut + m_nByte, m_nAcc);
        const unsigned bytes = m_nBits >> 3;
        m_nByte += bytes;
        m_nAcc <<= bytes * 8;
        m_nBits &= 7;
    }
    // Appends count earlier pixels starting at pixel position from; from + count is at most
    // the current position.
    void Copy(std::size_t from, std::size_t count) {
        constexpr unsigned CHUNK = 56;
        for (; count > CHUNK; count -= CHUNK, from += CHUNK)
            Put(Read(from) & ~(~std::uint64_t{0} >> CHUNK), CHUNK);
        Put(Read(from) & ~(~std::uint64_t{0} >> count), static_cast<unsigned>(count));
    }
    std::size_t GetPosition() const { return m_nByte * 8 + m_nBits; }

private:
    // At least 57 pixels from position at the top.
    std::uint64_t Read(std::size_t at) const {
        return LoadBigEndian64(m_pOut + (at >> 3)) << (at & 7);
    }

    std::uint8_t* m_pOut;
    std::size_t m_nByte = 0;
    std::uint64_t m_nAcc = 0; // the bits of the byte at m_nByte, from the top
    unsigned m_nBits = 0;
};

// Lays pixels that follow one another out as rows of the frame layout: only each row's
// pixel bytes are written, a row's spare bits come out 0 and its pad byte stays as it was.
void SpreadIntoRows(const std::uint8_t* pixels, std::size_t count, std::size_t width,
                    std::size_t stride, std::uint8_t* out) {
    if (width % 16 == 0) {
        // No spare bits or pad bytes: the rows already lie one after another.
        std::memcpy(out, pixels, (count + 7) / 8);
        return;
    }
    for (std::size_t first = 0; first < count; first += width, out += stride) {
        const std::size_t n = std::min(width, count - first);
        const std::size_t bytes = (n + 7) / 8;
        const std::uint8_t* from = pixels + first / 8;
        const unsigned shift = first % 8;
        if (shift == 0) {
            std::memcpy(out, from, bytes);
        } else {
            for (std::size_t i = 0; i < bytes; ++i)
                out[i] =
                    static_cast<std::uint8_t>((from[i] << shift) | (from[i + 1] >> (8 - shift)));
        }
        if (n % 8)
            out[bytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - n % 8));
    }
}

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

CLzwEncoder::CLzwEncoder()
    : m_childTable(2 * TABLE_SIZE, NO_CODE), m_runTable(2 * TABLE_SIZE, NO_CODE),
      // Code 4096 is defined for a moment before the clear that follows at once.
      m_pairTable(4 * TABLE_SIZE, NO_CODE), m_prefixOf(TABLE_SIZE + 1, NO_CODE),
      m_lastPixelOf(TABLE_SIZE + 1, 0), m_startTable(START_ENTRIES, 0), m_keyOf(TABLE_SIZE + 1, 0) {
}

// No string longer than its root is known: every entry is the root it starts with.
void CLzwEncoder::ResetStartTable() {
    for (unsigned i = 0; i < START_ENTRIES; ++i)
        m_startTable[i] = static_cast<std::uint16_t>(i >> (START_PIXELS - 1));
}

CLzwResult CLzwEncoder::Encode(const std::uint8_t* bits, std::size_t bitsSize,
                               std::size_t pixelCount, int rowWidth, int bitsPerPixel,
                               std::uint8_t* out, std::size_t outSize) {
    CLzwResult result;
    result.m_nStatus = CheckCall(bits, bitsSize, out, outSize, pixelCount, rowWidth, bitsPerPixel);
    if (!result.IsOk())
        return result;

    const CStreamCodes codes(bitsPerPixel);
    unsigned codeWidth = codes.minCodeSize + 1;
    unsigned nextCode = codes.firstFree;
    std::uint16_t* child = m_childTable.data();
    std::uint16_t* run = m_runTable.data();
    std::uint16_t* pair = m_pairTable.data();
    std::uint16_t* start = m_startTable.data();
    std::uint16_t* prefixOf = m_prefixOf.data();
    std::uint8_t* lastPixelOf = m_lastPixelOf.data();
    std::uint16_t* keyOf = m_keyOf.data();
    std::fill(m_childTable.begin(), m_childTable.end(), NO_CODE);
    std::fill(m_runTable.begin(), m_runTable.end(), NO_CODE);
    std::fill(m_pairTable.begin(), m_pairTable.end(), NO_CODE);
    ResetStartTable();
    // Roots have no prefix, so no pair leads to them; their keys are 1 and the pixel.
    std::fill(prefixOf, prefixOf + codes.firstFree, NO_CODE);
    keyOf[0] = 2;
    keyOf[1] = 3;

    CCodeWriter writer(out, outSize);
    writer.PutCode(codes.clearCode, codeWidth);
    if (pixelCount > 0) {
        const std::size_t width = static_cast<std::size_t>(rowWidth);
        const std::size_t stride = GetRowStride(rowWidth);
        unsigned prefix = bits[0] >> 7;
        // The string in prefix goes out and (prefix, pixel) is defined: the pixel starts the
        // next string. Inlined, so that the table's state stays in registers rather than
        // going through memory at every code.
        auto define = [&](unsigned pixel) __attribute__((always_inline)) {
            writer.PutCode(prefix, codeWidth);
            child[prefix * 2 + pixel] = static_cast<std::uint16_t>(nextCode);
            prefixOf[nextCode] = static_cast<std::uint16_t>(prefix);
            lastPixelOf[nextCode] = static_cast<std::uint8_t>(pixel);
            if (prefixOf[prefix] != NO_CODE)
                pair[prefixOf[prefix] * 4 + lastPixelOf[prefix] * 2 + pixel] =
                    static_cast<std::uint16_t>(nextCode);
            const unsigned key = keyOf[prefix] ? keyOf[prefix] * 2 + pixel : 0;
            if (key != 0 && key < 2 * START_ENTRIES) {
                // Every entry that begins with the new string had its prefix as the longest
                // known: it is this one now.
                const unsigned length = static_cast<unsigned>(std::bit_width(key)) - 1;
                const unsigned spare = START_PIXELS - length;
                SetStartEntries(
                    start, (key - (1u << length)) << spare, 1u << spare,
                    static_cast<std::uint16_t>(nextCode | (length - 1) << START_CODE_BITS));
                keyOf[nextCode] = static_cast<std::uint16_t>(key);
            } else {
                keyOf[nextCode] = 0;
            }
            ++nextCode;
            if (nextCode > (1u << codeWidth)) {
                if (codeWidth < MAX_CODE_WIDTH) {
                    ++codeWidth;
                } else {
                    // Code 4096 would be next: start a fresh table instead.
                    writer.PutCode(codes.clearCode, codeWidth);
                    nextCode = codes.firstFree;
                    codeWidth = codes.minCodeSize + 1;
                    std::fill(m_childTable.begin(), m_childTable.end(), NO_CODE);
                    std::fill(m_runTable.begin(), m_runTable.end(), NO_CODE);
                    std::fill(m_pairTable.begin(), m_pairTable.end(), NO_CODE);
                    ResetStartTable();
                }
            }
            prefix = pixel;
        };
        std::size_t left = pixelCount;
        for (std::size_t row = 0; left > 0 && !writer.IsFull(); ++row) {
            const std::size_t rowStart = row * stride;
            const std::size_t count = std::min(width, left);
            std::size_t x = row == 0 ? 1 : 0;
            // The row's pixels pass through a window of up to 56 at the top of a word, taken
            // at any bit, so that a step of two or nine pixels can start wherever a string
            // stands.
            while (x < count) {
                const std::size_t avail = std::min<std::size_t>(count - x, 56);
                // Inside the row every step fits until 45; the row's last window goes to its
                // end, each step checked.
                const std::size_t end = count - x > 56 ? 57 - START_PIXELS : avail;
                std::uint64_t window = LoadPixels(bits, bitsSize, rowStart + x / 8) << (x & 7);
                std::size_t k = 0;
                // Pixels taken into the string, or out with it.
                auto pass = [&](unsigned n) {
                    window <<= n;
                    k += n;
                };
                while (k < end) {
                    const unsigned top = static_cast<unsigned>(window >> 56);
                    if (prefix < 2 && k + START_PIXELS - 1 <= avail) {
                        // A string that starts here: as far as it is known within the next
                        // eleven pixels in one step, and ended there unless it took them all.
                        const unsigned entry =
                            start[prefix << (START_PIXELS - 1) |
                                  static_cast<unsigned>(window >> (65 - START_PIXELS))];
                        const unsigned taken = entry >> START_CODE_BITS;
                        prefix = entry & START_CODE_MASK;
                        if (taken < START_PIXELS - 1) {
                            define(static_cast<unsigned>(window >> (63 - taken)) & 1);
                            pass(taken + 1);
                        } else {
                            pass(taken);
                        }
                        continue;
                    }
                    if ((top == 0x00 || top == 0xFF) && k + 8 <= avail) {
                        // Eight pixels of one colour: known as a whole, or walked while every
                        // step is a known string, which makes them known.
                        const unsigned pixel = top & 1;
                        const unsigned index = prefix * 2 + pixel;
                        if (run[index] != NO_CODE) {
                            prefix = run[index];
                            pass(8);
                            continue;
                        }
                        unsigned walk = prefix;
                        unsigned steps = 0;
                        while (steps < 8 && child[walk * 2 + pixel] != NO_CODE) {
                            walk = child[walk * 2 + pixel];
                            ++steps;
                        }
                        prefix = walk;
                        if (steps == 8) {
                            run[index] = static_cast<std::uint16_t>(walk);
                        } else {
                            define(pixel);
                            ++steps;
                        }
                        pass(steps);
                        continue;
                    }
                    if (k + 2 <= avail) {
                        const unsigned two = static_cast<unsigned>(window >> 62);
                        const unsigned known = pair[prefix * 4 + two];
                        if (known != NO_CODE) {
                            prefix = known;
                            pass(2);
                            continue;
                        }
                        // (prefix, first, second) is unknown: either the first pixel ends the
                        // string, or it extends it and the second one does.
                        const unsigned longer = child[prefix * 2 + (two >> 1)];
                        if (longer == NO_CODE) {
                            define(two >> 1);
                            pass(1);
                        } else {
                            prefix = longer;
                            define(two & 1);
                            pass(2);
                        }
                        continue;
                    }
                    const unsigned pixel = static_cast<unsigned>(window >> 63);
                    if (child[prefix * 2 + pixel] != NO_CODE)
                        prefix = child[prefix * 2 + pixel];
                    else
                        define(pixel);
                    pass(1);
                }
                x += k;
            }
            left -= count;
            result.m_nPixels += count;
        }
        writer.PutCode(prefix, codeWidth);
    }
    writer.PutCode(codes.endCode, codeWidth);
    writer.Finish();

    result.m_nLength = writer.GetLength();
    if (writer.IsFull())
        result.m_nStatus = LZW_OUTPUT_FULL;
    return result;
}

namespace {

// Where a decoding stands between codes.
struct CDecodeState {
    std::size_t m_nBitPos = 0;
    unsigned m_nCodeWidth = 0;
    unsigned m_nNextCode = 0;
    // The previous code's entry and length; a length of 0 while there is none (at the start
    // and after a clear), when the next code must be a root.
    std::uint64_t m_nPrevEntry = 0;
    std::size_t m_nPrevLength = 0;
};

// The tables of a decoder, by code.
struct CDecodeTables {
    std::uint64_t* m_pEntry;
    std::uint32_t* m_pOffset; // of a long string
    std::uint16_t* m_pLength; // of a long string
};

// The next code's entry: the previous string and the first pixel of the one that follows
// it, which starts at start, right after the previous one. A long string's length and place
// are kept aside. Once the table is full, decoding goes on without defining codes.
inline void DefineCode(CDecodeState& state, const CDecodeTables& tables, std::uint64_t firstPixel,
                       std::size_t start) {
    const unsigned code = state.m_nNextCode;
    if (code >= TABLE_SIZE)
        return;
    const std::size_t prevLength = state.m_nPrevLength;
    if (prevLength < SHORT_STRING) {
        tables.m_pEntry[code] = (state.m_nPrevEntry | firstPixel >> prevLength) + 1;
    } else {
        tables.m_pEntry[code] = (state.m_nPrevEntry & ~LENGTH_BITS) | LONG_STRING;
        tables.m_pLength[code] = static_cast<std::uint16_t>(prevLength + 1);
        tables.m_pOffset[code] = static_cast<std::uint32_t>(start - prevLength);
    }
    state.m_nNextCode = code + 1;
    if (code + 1 == (1u << state.m_nCodeWidth) && state.m_nCodeWidth < MAX_CODE_WIDTH)
        ++state.m_nCodeWidth;
}

// Decodes at most count codes of short strings already known, all of one width, while the
// table grows by one code each (kDefine) or stays full; returns how many were left when a
// code of another kind came. The caller makes sure that the input holds eight bytes at every
// code's place, that the frame has room for count short strings and that no code in between
// changes the width. The width is a constant here, so that the whole state stays in
// registers.
template <unsigned WIDTH, bool kDefine>
std::size_t DecodeShortCodes(const std::uint8_t* in, std::uint64_t* entryOf, std::size_t count,
                             CPixelAppender& output, CDecodeState& saved) {
    std::size_t bitPos = saved.m_nBitPos;
    unsigned nextCode = saved.m_nNextCode;
    std::uint64_t prevEntry = saved.m_nPrevEntry;
    std::size_t prevLength = saved.m_nPrevLength;
    CPixelAppender pixels = output;
    for (; count > 0; --count) {
        std::uint64_t word;
        std::memcpy(&word, in + (bitPos >> 3), 8);
        const unsigned code = static_cast<unsigned>(word >> (bitPos & 7)) & ((1u << WIDTH) - 1);
        if (code >= nextCode)
            break;
        const std::uint64_t entry = entryOf[code];
        // Only strings shorter than SHORT_STRING: the next code's entry can extend them.
        const std::size_t length = entry & LENGTH_BITS;
        if (length - 1 >= SHORT_STRING - 1)
            break;
        // Every previous string is as short: the run starts after one and stops before a
        // longer one.
        if (kDefine)
            entryOf[nextCode++] = (prevEntry | (entry & TOP_PIXEL) >> prevLength) + 1;
        pixels.Put(entry & ~LENGTH_BITS, static_cast<unsigned>(length));
        bitPos += WIDTH;
        prevEntry = entry;
        prevLength = length;
    }
    saved.m_nBitPos = bitPos;
    saved.m_nNextCode = nextCode;
    saved.m_nPrevEntry = prevEntry;
    saved.m_nPrevLength = prevLength;
    output = pixels;
    return count;
}

template <unsigned WIDTH>
std::size_t DecodeShortCodesOfWidth(const std::uint8_t* in, std::uint64_t* entryOf,
                                    std::size_t count, CPixelAppender& output,
                                    CDecodeState& state) {
    if (state.m_nNextCode < TABLE_SIZE)
        return DecodeShortCodes<WIDTH, true>(in, entryOf, count, output, state);
    return DecodeShortCodes<WIDTH, false>(in, entryOf, count, output, state);
}

using ShortCodeDecoder = std::size_t (*)(const std::uint8_t*, std::uint64_t*, std::size_t,
                                         CPixelAppender&, CDecodeState&);
// By code width, 3 to 12.
constexpr ShortCodeDecoder SHORT_CODE_DECODERS[] = {
    DecodeShortCodesOfWidth<3>, DecodeShortCodesOfWidth<4>,  DecodeShortCodesOfWidth<5>,
    DecodeShortCodesOfWidth<6>, DecodeShortCodesOfWidth<7>,  DecodeShortCodesOfWidth<8>,
    DecodeShortCodesOfWidth<9>, DecodeShortCodesOfWidth<10>, DecodeShortCodesOfWidth<11>,
    DecodeShortCodesOfWidth<12>};

// Decodes codes of strings already known while eight bytes of input can be read at once and
// the string fits the frame: short strings in runs of one width, a long one on its own. It
// stops at any other code, which the careful step takes.
void DecodeKnownCodes(const std::uint8_t* in, std::size_t fastBits, std::size_t pixelCount,
                      const CDecodeTables& tables, CPixelAppender& pixels, CDecodeState& state) {
    while (state.m_nPrevLength != 0 && state.m_nBitPos < fastBits) {
        // After a short string, a run of them; after a long one, one code at a time.
        if (state.m_nPrevLength < SHORT_STRING) {
            // Codes that certainly find eight bytes of input, room for a short string, and
            // no change of width before them.
            std::size_t count =
                std::min((fastBits - state.m_nBitPos + MAX_CODE_WIDTH - 1) / MAX_CODE_WIDTH,
                         (pixelCount - pixels.GetPosition()) / SHORT_STRING);
            if (state.m_nNextCode < TABLE_SIZE)
                count =
                    std::min<std::size_t>(count, (1u << state.m_nCodeWidth) - state.m_nNextCode);
            if (count > 0) {
                const std::size_t left = SHORT_CODE_DECODERS[state.m_nCodeWidth - 3](
                    in, tables.m_pEntry, count, pixels, state);
                if (state.m_nNextCode == (1u << state.m_nCodeWidth) &&
                    state.m_nCodeWidth < MAX_CODE_WIDTH)
                    ++state.m_nCodeWidth;
                if (left == 0)
                    continue;
            }
        }
        // The code that stopped the run, or one after a long string, or one where a run cannot
        // start: any known string that fits is taken here.
        std::uint64_t word;
        std::memcpy(&word, in + (state.m_nBitPos >> 3), 8);
        const unsigned code =
            static_cast<unsigned>(word >> (state.m_nBitPos & 7)) & ((1u << state.m_nCodeWidth) - 1);
        if (code >= state.m_nNextCode)
            return;
        const std::uint64_t entry = tables.m_pEntry[code];
        const std::size_t position = pixels.GetPosition();
        std::size_t length = entry & LENGTH_BITS;
        if (length == 0)
            return;
        if (length == LONG_STRING)
            length = tables.m_pLength[code];
        if (length > pixelCount - position)
            return;
        if (length <= SHORT_STRING)
            pixels.Put(entry & ~LENGTH_BITS, static_cast<unsigned>(length));
        else
            pixels.Copy(tables.m_pOffset[code], length);
        state.m_nBitPos += state.m_nCodeWidth;
        DefineCode(state, tables, entry & TOP_PIXEL, position);
        state.m_nPrevEntry = entry;
        state.m_nPrevLength = length;
    }
}

} // namespace

CLzwDecoder::CLzwDecoder()
    : m_entryTable(TABLE_SIZE, 0), m_offsetTable(TABLE_SIZE, 0), m_lengthTable(TABLE_SIZE, 0) {}

CLzwResult CLzwDecoder::Decode(const std::uint8_t* in, std::size_t inSize, std::size_t pixelCount,
                               int rowWidth, int bitsPerPixel, std::uint8_t* out,
                               std::size_t outSize) {
    CLzwResult result;
    // Pixel positions are kept in 32 bits.
    result.m_nStatus =
        pixelCount > std::numeric_limits<std::uint32_t>::max() - TABLE_SIZE
            ? LZW_BAD_ARGUMENT
            : CheckCall(out, outSize, in, inSize, pixelCount, rowWidth, bitsPerPixel);
    if (!result.IsOk())
        return result;

    const CStreamCodes codes(bitsPerPixel);
    const CDecodeTables tables{m_entryTable.data(), m_offsetTable.data(), m_lengthTable.data()};
    std::uint64_t* entryOf = tables.m_pEntry;
    for (unsigned code = 0; code < codes.firstFree; ++code)
        entryOf[code] = code == 0 ? 1 : code == 1 ? TOP_PIXEL | 1 : 0;
    CDecodeState state;
    state.m_nCodeWidth = codes.minCodeSize + 1;
    state.m_nNextCode = codes.firstFree;

    // Whole-word reads and writes may reach 8 bytes past the last pixel.
    const std::size_t pixelBytes = (pixelCount + 7) / 8 + 16;
    if (m_pixels.size() < pixelBytes)
        m_pixels.resize(pixelBytes);
    CPixelAppender pixels(m_pixels.data());

    const std::size_t fastBits = inSize >= 8 ? (inSize - 7) * 8 : 0;
    ELzwStatus status = LZW_OK;
    for (;;) {
        DecodeKnownCodes(in, fastBits, pixelCount, tables, pixels, state);

        // The careful step: one code of any kind, the input's end and the frame's checked.
        const std::size_t bytePos = state.m_nBitPos >> 3;
        if (bytePos >= inSize) {
            status = LZW_NO_END_CODE;
            break;
        }
        // A code spans at most three bytes; bits past the end of the input read as 0.
        std::uint32_t window;
        if (inSize - bytePos >= 4) {
            std::memcpy(&window, in + bytePos, 4);
        } else {
            window = in[bytePos];
            if (bytePos + 1 < inSize)
                window |= static_cast<std::uint32_t>(in[bytePos + 1]) << 8;
            if (bytePos + 2 < inSize)
                window |= static_cast<std::uint32_t>(in[bytePos + 2]) << 16;
        }
        const unsigned code = (window >> (state.m_nBitPos & 7)) & ((1u << state.m_nCodeWidth) - 1);
        state.m_nBitPos += state.m_nCodeWidth;

        if (code == codes.endCode) {
            status = pixels.GetPosition() == pixelCount ? LZW_OK : LZW_TOO_FEW_PIXELS;
            break;
        }
        if (code == codes.clearCode) {
            state.m_nNextCode = codes.firstFree;
            state.m_nCodeWidth = codes.minCodeSize + 1;
            state.m_nPrevLength = 0;
            continue;
        }

        // The string: a root pixel, a known code, or the code this very step defines (the
        // previous string and its own first pixel).
        std::uint64_t entry = 0;
        std::size_t length;
        std::uint64_t firstPixel;
        if (code < state.m_nNextCode) {
            if (code < codes.clearCode && code > 1) {
                status = LZW_BAD_PIXEL;
                break;
            }
            entry = entryOf[code];
            length =
                (entry & LENGTH_BITS) == LONG_STRING ? tables.m_pLength[code] : entry & LENGTH_BITS;
            firstPixel = entry & TOP_PIXEL;
        } else if (code == state.m_nNextCode && state.m_nPrevLength != 0) {
            length = state.m_nPrevLength + 1;
            firstPixel = state.m_nPrevEntry & TOP_PIXEL;
        } else {
            status = LZW_BAD_CODE;
            break;
        }

        const std::size_t start = pixels.GetPosition();
        const std::size_t take = std::min(length, pixelCount - start);
        if (take > 0 && code >= state.m_nNextCode) {
            // The previous string lies just before this one.
            pixels.Copy(start - state.m_nPrevLength, std::min(take, length - 1));
            if (take == length)
                pixels.Put(firstPixel, 1);
        } else if (take > 0 && length <= SHORT_STRING) {
            pixels.Put(entry & ~(~std::uint64_t{0} >> take), static_cast<unsigned>(take));
        } else if (take > 0) {
            pixels.Copy(tables.m_pOffset[code], take);
        }
        if (take < length) {
            status = LZW_TOO_MANY_PIXELS;
            break;
        }
        if (state.m_nPrevLength != 0)
            DefineCode(state, tables, firstPixel, start);
        // A code new in this step has just been defined.
        state.m_nPrevEntry = entryOf[code];
        state.m_nPrevLength = length;
    }
    const std::size_t decoded = pixels.GetPosition();
    SpreadIntoRows(m_pixels.data(), decoded, static_cast<std::size_t>(rowWidth),
                   GetRowStride(rowWidth), out);

    result.m_nStatus = status;
    result.m_nPixels = decoded;
    result.m_nLength = std::min(inSize, (state.m_nBitPos + 7) / 8);
    return result;
}
