// The LZW codec: exact bytes for a known frame, round trips over widths that cross byte and
// 16-bit boundaries, table resets, giflib as an independent peer in both directions, and
// corrupt, truncated and random streams that must never read or write out of bounds.
#include "LzwCodec.h"
#include "LzwReference.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture in the frame layout: rows ((width + 15) / 16) × 2 bytes, MSB leftmost, 1 = white.
struct CTestFrame {
    int m_nWidth = 0;
    int m_nHeight = 0;
    Bytes m_bits;

    CTestFrame(int width, int height)
        : m_nWidth(width), m_nHeight(height), m_bits(GetStride() * height, 0) {}

    std::size_t GetStride() const { return (static_cast<std::size_t>(m_nWidth) + 15) / 16 * 2; }
    std::size_t GetPixelCount() const { return static_cast<std::size_t>(m_nWidth) * m_nHeight; }
    bool Get(int x, int y) const { return GetPixel(m_bits, x, y); }
    bool GetPixel(const Bytes& bits, int x, int y) const {
        return (bits[y * GetStride() + x / 8] >> (7 - x % 8)) & 1;
    }
    void Set(int x, int y, bool white) {
        std::uint8_t& byte = m_bits[y * GetStride() + x / 8];
        const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
        byte = static_cast<std::uint8_t>(white ? byte | mask : byte & ~mask);
    }
    // Fills the bits that are no pixels (row ends, pad bytes) with noise.
    void ScribbleOnSpareBits(std::uint32_t seed) {
        std::mt19937 rng(seed);
        for (int y = 0; y < m_nHeight; ++y)
            for (std::size_t bit = m_nWidth; bit < GetStride() * 8; ++bit)
                if (rng() & 1)
                    m_bits[y * GetStride() + bit / 8] ^=
                        static_cast<std::uint8_t>(0x80u >> bit % 8);
    }
};

// The first differing pixel of a decoded buffer against the frame, or "" when all agree.
std::string FindPixelDifference(const CTestFrame& frame, const Bytes& decoded) {
    for (int y = 0; y < frame.m_nHeight; ++y)
        for (int x = 0; x < frame.m_nWidth; ++x)
            if (frame.Get(x, y) != frame.GetPixel(decoded, x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
    return "";
}

enum EPicture { PIC_WHITE, PIC_BLACK, PIC_NOISE, PIC_CHECKER, PIC_LINE_ART };
const char* const PICTURE_NAMES[] = {"white", "black", "noise", "checker", "line art"};

// Pen strokes on paper: a frame border, diagonals and a ring, the kind of picture the
// editor mostly saves.
void DrawLineArt(CTestFrame& frame) {
    const int w = frame.m_nWidth, h = frame.m_nHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = 2 * x - w, dy = 2 * y - h, r = std::min(w, h) / 2;
            const int d2 = dx * dx + dy * dy;
            const bool ink = x == 0 || y == 0 || x == w - 1 || y == h - 1 ||
                             std::abs(x * h - y * w) < std::max(w, h) ||
                             std::abs(d2 - r * r) < 2 * std::max(r, 1) + 2;
            frame.Set(x, y, !ink);
        }
}

CTestFrame MakePicture(EPicture kind, int width, int height, std::uint32_t seed = 1) {
    CTestFrame frame(width, height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            switch (kind) {
            case PIC_WHITE:
                frame.Set(x, y, true);
                break;
            case PIC_BLACK:
                break;
            case PIC_NOISE:
                frame.Set(x, y, rng() & 1);
                break;
            case PIC_CHECKER:
                frame.Set(x, y, (x + y) & 1);
                break;
            case PIC_LINE_ART:
                break;
            }
        }
    if (kind == PIC_LINE_ART)
        DrawLineArt(frame);
    return frame;
}

// Callers give the encoder four times the frame's buffer.
Bytes Encode(CLzwEncoder& encoder, const CTestFrame& frame, int bitsPerPixel = 1) {
    Bytes stream(4 * frame.m_bits.size());
    const CLzwResult result =
        encoder.Encode(frame.m_bits.data(), frame.m_bits.size(), frame.GetPixelCount(),
                       frame.m_nWidth, bitsPerPixel, stream.data(), stream.size());
    EXPECT_EQ(result.m_nStatus, LZW_OK) << GetLzwStatusText(result.m_nStatus);
    EXPECT_EQ(result.m_nPixels, frame.GetPixelCount());
    stream.resize(result.m_nLength);
    return stream;
}

// Decodes into a buffer of exactly the bytes the frame's pixels need, so the sanitizer sees
// any write past it; the input is copied to a buffer of its exact length for the same reason.
CLzwResult Decode(CLzwDecoder& decoder, const Bytes& stream, const CTestFrame& frame,
                  Bytes& decoded, int bitsPerPixel = 1) {
    const Bytes input(stream);
    decoded.assign(GetLzwFrameBytes(frame.GetPixelCount(), frame.m_nWidth), 0x5A);
    return decoder.Decode(input.data(), input.size(), frame.GetPixelCount(), frame.m_nWidth,
                          bitsPerPixel, decoded.data(), decoded.size());
}

// Packs (code, width) pairs least significant bit first, for hand-made streams.
Bytes PackCodes(const std::vector<std::pair<unsigned, unsigned>>& codes) {
    Bytes bytes;
    std::uint32_t acc = 0;
    unsigned bits = 0;
    for (auto [code, width] : codes) {
        acc |= code << bits;
        bits += width;
        for (; bits >= 8; bits -= 8, acc >>= 8)
            bytes.push_back(static_cast<std::uint8_t>(acc));
    }
    if (bits)
        bytes.push_back(static_cast<std::uint8_t>(acc));
    return bytes;
}

// ---- giflib, the independent peer ----

struct CMemoryReader {
    const Bytes* m_pBytes;
    std::size_t m_nPos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int size) {
    auto* reader = static_cast<CMemoryReader*>(gif->UserData);
    const std::size_t n =
        std::min(static_cast<std::size_t>(size), reader->m_pBytes->size() - reader->m_nPos);
    std::memcpy(out, reader->m_pBytes->data() + reader->m_nPos, n);
    reader->m_nPos += n;
    return static_cast<int>(n);
}

int WriteToMemory(GifFileType* gif, const GifByteType* data, int size) {
    auto* bytes = static_cast<Bytes*>(gif->UserData);
    bytes->insert(bytes->end(), data, data + size);
    return size;
}

// A one-image, two-colour GIF around a code stream, in sub-blocks of up to 255 bytes.
Bytes WrapInGif(const Bytes& stream, int width, int height) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&](int v) {
        gif.push_back(static_cast<std::uint8_t>(v));
        gif.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    word(width);
    word(height);
    gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x2C});
    word(0);
    word(0);
    word(width);
    word(height);
    gif.insert(gif.end(), {0x00, 0x02});
    for (std::size_t pos = 0; pos < stream.size(); pos += 255) {
        const std::size_t n = std::min<std::size_t>(255, stream.size() - pos);
        gif.push_back(static_cast<std::uint8_t>(n));
        gif.insert(gif.end(), stream.begin() + pos, stream.begin() + pos + n);
    }
    gif.insert(gif.end(), {0x00, 0x3B});
    return gif;
}

// giflib's reading of our stream: one colour index per pixel, or an empty vector on failure.
Bytes DecodeWithGiflib(const Bytes& stream, int width, int height) {
    const Bytes file = WrapInGif(stream, width, height);
    CMemoryReader reader{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
    if (!gif)
        return {};
    Bytes pixels;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1) {
        const GifByteType* raster = gif->SavedImages[0].RasterBits;
        pixels.assign(raster, raster + static_cast<std::size_t>(width) * height);
    }
    DGifCloseFile(gif, &error);
    return pixels;
}

// giflib's code stream for the frame (sub-blocks joined), to check our decoder against
// another encoder's choices of when to widen and clear.
Bytes EncodeWithGiflib(const CTestFrame& frame) {
    Bytes file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, WriteToMemory, &error);
    if (!gif)
        return {};
    const GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    bool ok =
        EGifPutScreenDesc(gif, frame.m_nWidth, frame.m_nHeight, 1, 0, map) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, frame.m_nWidth, frame.m_nHeight, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(frame.m_nWidth);
    for (int y = 0; ok && y < frame.m_nHeight; ++y) {
        for (int x = 0; x < frame.m_nWidth; ++x)
            line[x] = frame.Get(x, y) ? 1 : 0;
        ok = EGifPutLine(gif, line.data(), frame.m_nWidth) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (!ok)
        return {};
    // Header, screen descriptor, two-colour table, image descriptor, code size byte.
    std::size_t pos = 6 + 7 + 6;
    if (file.size() < pos + 11 || file[pos] != 0x2C || file[pos + 10] != 2)
        return {};
    pos += 11;
    Bytes stream;
    while (pos < file.size() && file[pos] != 0) {
        const std::size_t n = file[pos++];
        if (pos + n > file.size())
            return {};
        stream.insert(stream.end(), file.begin() + pos, file.begin() + pos + n);
        pos += n;
    }
    return stream;
}

} // namespace

TEST(LzwCodec, FourWhitePixelsGiveTheKnownTwoBytes) {
    CTestFrame frame(4, 1);
    frame.m_bits = {0xF0, 0x00};
    CLzwEncoder encoder;
    // Codes 4, 1, 6, 1, 5, all three bits wide.
    EXPECT_EQ(Encode(encoder, frame), (Bytes{0x8C, 0x53}));

    CLzwDecoder decoder;
    Bytes decoded;
    const CLzwResult result = Decode(decoder, {0x8C, 0x53}, frame, decoded);
    EXPECT_EQ(result.m_nStatus, LZW_OK);
    EXPECT_EQ(result.m_nPixels, 4u);
    EXPECT_EQ(result.m_nLength, 2u);
    EXPECT_EQ(decoded, Bytes{0xF0});
}

TEST(LzwCodec, RoundTripKeepsEveryPixelAcrossByteAndWordBoundaries) {
    // One encoder and one decoder for every frame, as the file readers and writers use them.
    CLzwEncoder encoder;
    CLzwDecoder decoder;
    for (int width : {1, 4, 7, 8, 9, 15, 16, 17, 25, 33, 161, 1024}) {
        const int height = width >= 161 ? 23 : 11;
        for (EPicture kind : {PIC_WHITE, PIC_BLACK, PIC_NOISE, PIC_CHECKER, PIC_LINE_ART}) {
            SCOPED_TRACE(std::string(PICTURE_NAMES[kind]) + ", width " + std::to_string(width));
            const CTestFrame clean = MakePicture(kind, width, height, width);
            CTestFrame dirty = clean;
            dirty.ScribbleOnSpareBits(width);
            const Bytes stream = Encode(encoder, dirty);
            EXPECT_EQ(stream, Encode(encoder, clean)) << "bits past a row's end were encoded";

            Bytes decoded;
            const CLzwResult result = Decode(decoder, stream, clean, decoded);
            ASSERT_EQ(result.m_nStatus, LZW_OK) << GetLzwStatusText(result.m_nStatus);
            EXPECT_EQ(result.m_nPixels, clean.GetPixelCount());
            EXPECT_EQ(result.m_nLength, stream.size());
            EXPECT_EQ(FindPixelDifference(clean, decoded), "");
        }
    }
}

// Runs of one colour of 1 to 40 pixels: whole bytes of one colour at every alignment, runs
// that cross row ends, and strings both long and mixed.
CTestFrame MakeRuns(int width, int height, std::uint32_t seed) {
    CTestFrame frame(width, height);
    std::mt19937 rng(seed);
    bool white = true;
    int left = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (left-- == 0) {
                left = static_cast<int>(rng() % 40);
                white = !white;
            }
            frame.Set(x, y, white);
        }
    return frame;
}

// A 13-pixel motif repeated without regard to bytes or rows: strings grow long, thousands of
// pixels, yet never of one colour, so a string copied from the wrong place shows.
CTestFrame MakePattern(int width, int height) {
    CTestFrame frame(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = static_cast<int>((static_cast<long>(y) * width + x) % 13);
            frame.Set(x, y, (0x1B35 >> i) & 1);
        }
    return frame;
}

// The codec's word-wise paths (runs of whole bytes, strings copied as words, rows laid out
// from a packed buffer) against the plain pixel-at-a-time codec, on frames big enough for
// several table clears, with pixel counts that end inside a row and inside a string.
TEST(LzwCodec, FastPathsMatchThePlainCodec) {
    CLzwEncoder encoder;
    CLzwDecoder decoder;
    for (int width : {1, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 320}) {
        const int height = std::max(2, 60000 / width);
        for (int kind = 0; kind < 5; ++kind) {
            const CTestFrame frame = kind == 0   ? MakeRuns(width, height, width)
                                     : kind == 1 ? MakePicture(PIC_NOISE, width, height, width)
                                     : kind == 2 ? MakePicture(PIC_LINE_ART, width, height)
                                     : kind == 3 ? MakePicture(PIC_WHITE, width, height)
                                                 : MakePattern(width, height);
            const std::size_t full = frame.GetPixelCount();
            for (std::size_t count : {full, full - width / 2 - 1, full / 3 + 5}) {
                SCOPED_TRACE("picture " + std::to_string(kind) + ", width " +
                             std::to_string(width) + ", " + std::to_string(count) + " pixels");
                Bytes stream(4 * frame.m_bits.size());
                const CLzwResult coded =
                    encoder.Encode(frame.m_bits.data(), frame.m_bits.size(), count, width, 1,
                                   stream.data(), stream.size());
                ASSERT_EQ(coded.m_nStatus, LZW_OK);
                stream.resize(coded.m_nLength);
                ASSERT_EQ(stream, lzw_reference::Encode(frame.m_bits, count, width));

                // The whole stream, then cut short inside a string: the pixels that fit.
                for (std::size_t wanted : {count, count - count / 7 - 1}) {
                    Bytes expected(frame.m_bits.size(), 0x5A);
                    lzw_reference::Decode(stream, wanted, width, expected);
                    Bytes decoded(frame.m_bits.size(), 0x5A);
                    const CLzwResult result =
                        decoder.Decode(stream.data(), stream.size(), wanted, width, 1,
                                       decoded.data(), decoded.size());
                    EXPECT_EQ(result.m_nStatus, wanted == count ? LZW_OK : LZW_TOO_MANY_PIXELS);
                    EXPECT_EQ(result.m_nPixels, wanted);
                    ASSERT_EQ(decoded, expected) << "decoding " << wanted << " pixels";
                }
            }
        }
    }
}

TEST(LzwCodec, EveryMinimumCodeSizeRoundTrips) {
    const CTestFrame frame = MakePicture(PIC_NOISE, 61, 40);
    CLzwEncoder encoder;
    CLzwDecoder decoder;
    for (int bitsPerPixel = 1; bitsPerPixel <= 8; ++bitsPerPixel) {
        SCOPED_TRACE("bits per pixel " + std::to_string(bitsPerPixel));
        const Bytes stream = Encode(encoder, frame, bitsPerPixel);
        Bytes decoded;
        EXPECT_EQ(Decode(decoder, stream, frame, decoded, bitsPerPixel).m_nStatus, LZW_OK);
        EXPECT_EQ(FindPixelDifference(frame, decoded), "");
    }
}

// The end code goes out at the width of the last data code, but the decoder has just widened
// to the next width. When the stream ends on a byte boundary that extra bit lies past the
// stream, in bytes the encoder's buffer still holds from a longer frame.
TEST(LzwCodec, EndCodeOnAByteBoundaryDecodesWhateverFollowsTheStream) {
    CLzwEncoder encoder;
    CLzwDecoder decoder;
    const CTestFrame longer = MakePicture(PIC_NOISE, 64, 64);
    const CTestFrame small = MakePicture(PIC_WHITE, 8, 8);

    Bytes buffer(4 * longer.m_bits.size());
    CLzwResult result = encoder.Encode(longer.m_bits.data(), longer.m_bits.size(),
                                       longer.GetPixelCount(), 64, 1, buffer.data(), buffer.size());
    ASSERT_EQ(result.m_nStatus, LZW_OK);
    result = encoder.Encode(small.m_bits.data(), small.m_bits.size(), small.GetPixelCount(), 8, 1,
                            buffer.data(), buffer.size());
    ASSERT_EQ(result.m_nStatus, LZW_OK);
    const std::size_t length = result.m_nLength;
    ASSERT_LT(length, buffer.size());

    // The fixture sits on the edge: one set bit after the stream turns the end code into
    // something else.
    Bytes oneMore(buffer.begin(), buffer.begin() + length + 1);
    oneMore.back() = 0xFF;
    Bytes decoded;
    EXPECT_NE(Decode(decoder, oneMore, small, decoded).m_nStatus, LZW_OK);

    // With the leftovers of the longer frame behind it, and on its own in a buffer of its
    // exact length (where a read past it is a sanitizer error).
    decoded.assign(small.m_bits.size(), 0);
    result = decoder.Decode(buffer.data(), length, small.GetPixelCount(), 8, 1, decoded.data(),
                            decoded.size());
    EXPECT_EQ(result.m_nStatus, LZW_OK) << GetLzwStatusText(result.m_nStatus);
    EXPECT_EQ(FindPixelDifference(small, decoded), "");

    const Bytes exact(buffer.begin(), buffer.begin() + length);
    result = Decode(decoder, exact, small, decoded);
    EXPECT_EQ(result.m_nStatus, LZW_OK) << GetLzwStatusText(result.m_nStatus);
    EXPECT_EQ(FindPixelDifference(small, decoded), "");
}

// Frames big and busy enough to fill the 4096-code table, so the encoder sends clear codes
// mid-stream; giflib must read the same pixels from our stream, and we from giflib's.
TEST(LzwCodec, FullTablesClearAndAgreeWithGiflib) {
    struct Case {
        EPicture m_kind;
        int m_nWidth;
        int m_nHeight;
    };
    CLzwEncoder encoder;
    CLzwDecoder decoder;
    for (Case c : {Case{PIC_NOISE, 320, 240},
                   {PIC_NOISE, 1024, 300},
                   {PIC_LINE_ART, 1024, 1024},
                   {PIC_CHECKER, 160, 120},
                   {PIC_WHITE, 160, 120},
                   {PIC_LINE_ART, 161, 90},
                   {PIC_NOISE, 17, 400}}) {
        SCOPED_TRACE(std::string(PICTURE_NAMES[c.m_kind]) + " " + std::to_string(c.m_nWidth) + "x" +
                     std::to_string(c.m_nHeight));
        const CTestFrame frame = MakePicture(c.m_kind, c.m_nWidth, c.m_nHeight);
        const Bytes ours = Encode(encoder, frame);
        const Bytes peerPixels = DecodeWithGiflib(ours, c.m_nWidth, c.m_nHeight);
        ASSERT_EQ(peerPixels.size(), frame.GetPixelCount()) << "giflib could not read our stream";
        std::size_t mismatches = 0;
        for (int y = 0; y < c.m_nHeight; ++y)
            for (int x = 0; x < c.m_nWidth; ++x)
                mismatches += peerPixels[y * c.m_nWidth + x] != (frame.Get(x, y) ? 1 : 0);
        EXPECT_EQ(mismatches, 0u);

        const Bytes theirs = EncodeWithGiflib(frame);
        ASSERT_FALSE(theirs.empty()) << "giflib could not encode the frame";
        Bytes decoded;
        const CLzwResult result = Decode(decoder, theirs, frame, decoded);
        EXPECT_EQ(result.m_nStatus, LZW_OK) << GetLzwStatusText(result.m_nStatus);
        EXPECT_EQ(FindPixelDifference(frame, decoded), "");
    }
}

// One colour throughout makes every code one pixel longer than the last, so the longest
// strings (about 4090 pixels) come out just before the table fills and clears.
TEST(LzwCodec, LongestStringsOfASingleColourFrame) {
    CLzwEncoder encoder;
    CLzwDecoder decoder;
    for (EPicture kind : {PIC_WHITE, PIC_BLACK}) {
        const CTestFrame frame = MakePicture(kind, 1024, 8300);
        const Bytes stream = Encode(encoder, frame);
        Bytes decoded;
        EXPECT_EQ(Decode(decoder, stream, frame, decoded).m_nStatus, LZW_OK);
        EXPECT_EQ(FindPixelDifference(frame, decoded), "") << PICTURE_NAMES[kind];
    }
}

TEST(LzwCodec, HandMadeStreamsDecodeOrFailAsDocumented) {
    struct Case {
        const char* m_pszName;
        std::vector<std::pair<unsigned, unsigned>> m_codes;
        int m_nWidth; // one row
        ELzwStatus m_nStatus;
        std::size_t m_nPixels;
    };
    const Case cases[] = {
        {"a clear resets the width to 3 bits", // 4-bit clear, then 3-bit codes again
         {{4, 3}, {1, 3}, {6, 3}, {1, 3}, {4, 4}, {1, 3}, {6, 3}, {5, 3}},
         7,
         LZW_OK,
         7},
        {"code above the next free code", {{4, 3}, {1, 3}, {7, 3}, {5, 3}}, 4, LZW_BAD_CODE, 1},
        {"string code right after a clear", {{4, 3}, {6, 3}, {5, 3}}, 4, LZW_BAD_CODE, 0},
        {"string code with no clear before it", {{6, 3}, {5, 3}}, 4, LZW_BAD_CODE, 0},
        {"root code 2 is no 1-bit pixel", {{4, 3}, {1, 3}, {2, 3}, {5, 3}}, 4, LZW_BAD_PIXEL, 1},
        {"end code before the last pixel", {{4, 3}, {1, 3}, {5, 3}}, 4, LZW_TOO_FEW_PIXELS, 1},
        {"more pixels than the frame",
         {{4, 3}, {1, 3}, {6, 3}, {1, 3}, {1, 4}, {5, 4}},
         4,
         LZW_TOO_MANY_PIXELS,
         4},
        {"no end code, ending on a byte boundary",
         {{4, 3}, {1, 3}, {1, 3}, {4, 3}, {1, 3}, {1, 3}, {4, 3}, {1, 3}},
         8,
         LZW_NO_END_CODE,
         5},
        {"empty stream", {}, 4, LZW_NO_END_CODE, 0},
    };
    CLzwDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        const CTestFrame frame(c.m_nWidth, 1);
        Bytes decoded;
        const CLzwResult result = Decode(decoder, PackCodes(c.m_codes), frame, decoded);
        EXPECT_EQ(result.m_nStatus, c.m_nStatus) << GetLzwStatusText(result.m_nStatus);
        EXPECT_EQ(result.m_nPixels, c.m_nPixels);
    }

    // Too many pixels still leaves a complete frame: 4 white pixels, the fifth dropped.
    Bytes decoded;
    Decode(decoder, PackCodes({{4, 3}, {1, 3}, {6, 3}, {1, 3}, {1, 4}, {5, 4}}), CTestFrame(4, 1),
           decoded);
    EXPECT_EQ(decoded, Bytes{0xF0});
}

// Another encoder may keep sending codes once the table is full instead of clearing it. The
// decoder goes on at 12 bits and defines nothing past 4095.
TEST(LzwCodec, FullTableWithoutAClearKeepsDecoding) {
    // Single-pixel codes alternating black and white; the width grows as a decoder expects.
    std::vector<std::pair<unsigned, unsigned>> codes = {{4, 3}};
    unsigned width = 3, nextCode = 6;
    const int pixelCount = 6000;
    CTestFrame frame(pixelCount, 1);
    for (int i = 0; i < pixelCount; ++i) {
        const unsigned pixel = i % 3 == 0;
        frame.Set(i, 0, pixel);
        codes.push_back({pixel, width});
        if (i > 0 && nextCode < 4096)
            ++nextCode;
        if (nextCode == (1u << width) && width < 12)
            ++width;
    }
    // A code defined just before the table filled is still good after it.
    codes.push_back({4000, 12});
    codes.push_back({5, 12});
    CLzwDecoder decoder;
    Bytes decoded;
    const CLzwResult result = Decode(decoder, PackCodes(codes), frame, decoded);
    EXPECT_EQ(result.m_nStatus, LZW_TOO_MANY_PIXELS) << GetLzwStatusText(result.m_nStatus);
    EXPECT_EQ(result.m_nPixels, frame.GetPixelCount());
    EXPECT_EQ(FindPixelDifference(frame, decoded), "");
}

TEST(LzwCodec, TruncatedStreamsFailOrDecodeExactly) {
    const CTestFrame frame = MakePicture(PIC_LINE_ART, 47, 31);
    CLzwEncoder encoder;
    CLzwDecoder decoder;
    const Bytes stream = Encode(encoder, frame);
    for (std::size_t cut = 0; cut < stream.size(); ++cut) {
        SCOPED_TRACE("cut to " + std::to_string(cut) + " of " + std::to_string(stream.size()));
        Bytes decoded;
        const CLzwResult result =
            Decode(decoder, Bytes(stream.begin(), stream.begin() + cut), frame, decoded);
        EXPECT_LE(result.m_nLength, cut);
        // Zero bits after the cut can complete an end code whose lost bits were zero; then
        // every pixel must still be there.
        if (result.IsOk()) {
            EXPECT_EQ(FindPixelDifference(frame, decoded), "");
        }
    }
}

// Random bytes, and encoder output with a few bits flipped, must never make the decoder read
// or write outside its buffers. Fixed seed, so a failure repeats.
TEST(LzwCodec, RandomAndDamagedStreamsStayInsideTheirBuffers) {
    std::mt19937 rng(20240611);
    CLzwEncoder encoder;
    CLzwDecoder decoder;
    const std::uint8_t guard = 0xC3;
    int statusSeen[LZW_NO_END_CODE + 1] = {};
    for (int round = 0; round < 6000; ++round) {
        const int width = 1 + static_cast<int>(rng() % 40);
        const int height = 1 + static_cast<int>(rng() % 12);
        const CTestFrame frame =
            MakePicture(static_cast<EPicture>(rng() % 5), width, height, rng());
        Bytes stream;
        if (round % 2) {
            stream = Encode(encoder, frame);
            for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips)
                stream[rng() % stream.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        } else {
            stream.resize(rng() % 64);
            for (std::uint8_t& byte : stream)
                byte = static_cast<std::uint8_t>(rng());
        }
        const std::size_t frameBytes = GetLzwFrameBytes(frame.GetPixelCount(), width);
        Bytes out(frameBytes + 16, guard);
        const Bytes input(stream);
        const CLzwResult result = decoder.Decode(input.data(), input.size(), frame.GetPixelCount(),
                                                 width, 1, out.data(), frameBytes);
        ASSERT_LE(result.m_nPixels, frame.GetPixelCount());
        ASSERT_LE(result.m_nLength, input.size());
        ASSERT_TRUE(std::all_of(out.begin() + frameBytes, out.end(),
                                [&](std::uint8_t b) { return b == guard; }))
            << "wrote past the output in round " << round;
        ++statusSeen[result.m_nStatus];
    }
    // The rounds reached every way a stream can go wrong, not just the first check.
    for (ELzwStatus status :
         {LZW_BAD_CODE, LZW_BAD_PIXEL, LZW_TOO_MANY_PIXELS, LZW_TOO_FEW_PIXELS, LZW_NO_END_CODE})
        EXPECT_GT(statusSeen[status], 0) << GetLzwStatusText(status);
}

TEST(LzwCodec, EncoderStopsAtTheEndOfItsOutput) {
    const CTestFrame frame = MakePicture(PIC_NOISE, 64, 64);
    CLzwEncoder encoder;
    const Bytes full = Encode(encoder, frame);
    const std::uint8_t guard = 0xC3;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, full.size() / 2, full.size() - 1}) {
        Bytes out(size + 16, guard);
        const CLzwResult result = encoder.Encode(frame.m_bits.data(), frame.m_bits.size(),
                                                 frame.GetPixelCount(), 64, 1, out.data(), size);
        EXPECT_EQ(result.m_nStatus, LZW_OUTPUT_FULL) << "room for " << size;
        EXPECT_LE(result.m_nLength, size);
        EXPECT_TRUE(
            std::all_of(out.begin() + size, out.end(), [&](std::uint8_t b) { return b == guard; }))
            << "wrote past the output with room for " << size;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + size, full.begin()));
    }
}

TEST(LzwCodec, RefusesBuffersAndArgumentsItCannotServe) {
    CLzwEncoder encoder;
    CLzwDecoder decoder;
    const CTestFrame frame = MakePicture(PIC_NOISE, 17, 3);
    Bytes out(256, 0x77);
    const std::uint8_t* bits = frame.m_bits.data();
    const std::size_t size = frame.m_bits.size();
    const std::size_t pixels = frame.GetPixelCount();

    // The last row needs only its first three bytes, not the whole stride.
    EXPECT_EQ(GetLzwFrameBytes(pixels, 17), 2 * 4 + 3u);
    EXPECT_EQ(encoder.Encode(bits, 2 * 4 + 3, pixels, 17, 1, out.data(), out.size()).m_nStatus,
              LZW_OK);
    EXPECT_EQ(encoder.Encode(bits, 2 * 4 + 2, pixels, 17, 1, out.data(), out.size()).m_nStatus,
              LZW_BUFFER_TOO_SMALL);
    EXPECT_EQ(encoder.Encode(bits, size, 1000, 17, 1, out.data(), out.size()).m_nStatus,
              LZW_BUFFER_TOO_SMALL);
    EXPECT_EQ(encoder.Encode(bits, size, static_cast<std::size_t>(-1), 1, 1, out.data(), out.size())
                  .m_nStatus,
              LZW_BUFFER_TOO_SMALL);
    for (auto [width, bitsPerPixel] : {std::pair{0, 1}, {-5, 1}, {17, 0}, {17, 9}}) {
        EXPECT_EQ(encoder.Encode(bits, size, pixels, width, bitsPerPixel, out.data(), out.size())
                      .m_nStatus,
                  LZW_BAD_ARGUMENT);
        EXPECT_EQ(decoder.Decode(out.data(), 8, pixels, width, bitsPerPixel, out.data() + 8, 64)
                      .m_nStatus,
                  LZW_BAD_ARGUMENT);
    }
    EXPECT_EQ(encoder.Encode(nullptr, size, pixels, 17, 1, out.data(), out.size()).m_nStatus,
              LZW_BAD_ARGUMENT);
    EXPECT_EQ(decoder.Decode(nullptr, 3, pixels, 17, 1, out.data(), out.size()).m_nStatus,
              LZW_BAD_ARGUMENT);

    // A decoder given too small a frame writes nothing at all.
    const Bytes stream = Encode(encoder, frame);
    Bytes small(2 * 4 + 2, 0x77);
    EXPECT_EQ(
        decoder.Decode(stream.data(), stream.size(), pixels, 17, 1, small.data(), small.size())
            .m_nStatus,
        LZW_BUFFER_TOO_SMALL);
    EXPECT_EQ(small, Bytes(small.size(), 0x77));

    // An empty picture is a clear and an end code, and decodes as such.
    const CLzwResult empty = encoder.Encode(nullptr, 0, 0, 8, 1, out.data(), out.size());
    ASSERT_EQ(empty.m_nStatus, LZW_OK);
    EXPECT_EQ(empty.m_nLength, 1u);
    EXPECT_EQ(decoder.Decode(out.data(), empty.m_nLength, 0, 8, 1, nullptr, 0).m_nStatus, LZW_OK);
}

namespace {

struct CDecoded {
    ELzwStatus m_nStatus = LZW_OK;
    std::size_t m_nPixels = 0;
    std::size_t m_nLength = 0;
    Bytes m_out;
};

// What Decode must give, found the slow way: each code's string unwound through its
// prefixes and laid down one pixel at a time, every check in the order the format implies.
CDecoded DecodeSlowly(const Bytes& in, std::size_t pixelCount, int width, int bitsPerPixel,
                      Bytes out) {
    const unsigned clear = 1u << (bitsPerPixel == 1 ? 2 : bitsPerPixel), end = clear + 1;
    constexpr unsigned NONE = 0xFFFF;
    std::vector<unsigned> prefixOf(4096, NONE), suffixOf(4096);
    for (unsigned root = 0; root < clear; ++root)
        suffixOf[root] = root;
    const unsigned firstCodeWidth = bitsPerPixel == 1 ? 3 : bitsPerPixel + 1;
    unsigned codeWidth = firstCodeWidth, next = clear + 2, prev = NONE;
    std::size_t bitPos = 0;
    CDecoded result;
    auto unwind = [&](unsigned code) {
        std::vector<unsigned> string;
        for (; code != NONE; code = prefixOf[code])
            string.push_back(suffixOf[code]);
        std::reverse(string.begin(), string.end());
        return string;
    };
    for (;;) {
        if (bitPos / 8 >= in.size()) {
            result.m_nStatus = LZW_NO_END_CODE;
            break;
        }
        unsigned code = 0;
        for (unsigned i = 0; i < codeWidth; ++i, ++bitPos)
            if (bitPos / 8 < in.size())
                code |= ((in[bitPos / 8] >> (bitPos % 8)) & 1u) << i;
        if (code == end) {
            result.m_nStatus = result.m_nPixels == pixelCount ? LZW_OK : LZW_TOO_FEW_PIXELS;
            break;
        }
        if (code == clear) {
            codeWidth = firstCodeWidth;
            next = clear + 2;
            prev = NONE;
            continue;
        }
        std::vector<unsigned> string;
        if (code < next) {
            if (code < clear && code > 1) {
                result.m_nStatus = LZW_BAD_PIXEL;
                break;
            }
            string = unwind(code);
        } else if (code == next && prev != NONE) {
            string = unwind(prev);
            string.push_back(string.front());
        } else {
            result.m_nStatus = LZW_BAD_CODE;
            break;
        }
        for (unsigned pixel : string) {
            if (result.m_nPixels == pixelCount) {
                result.m_nStatus = LZW_TOO_MANY_PIXELS;
                break;
            }
            const std::size_t x = result.m_nPixels % width, y = result.m_nPixels / width;
            std::uint8_t& byte = out[y * lzw_reference::GetStride(width) + x / 8];
            if (x % 8 == 0)
                byte = 0;
            byte |= static_cast<std::uint8_t>(pixel << (7 - x % 8));
            ++result.m_nPixels;
        }
        if (result.m_nStatus == LZW_TOO_MANY_PIXELS)
            break;
        if (prev != NONE && next < 4096) {
            prefixOf[next] = prev;
            suffixOf[next] = string.front();
            ++next;
        }
        prev = code;
        if (next == (1u << codeWidth) && codeWidth < 12)
            ++codeWidth;
    }
    result.m_nLength = std::min(in.size(), (bitPos + 7) / 8);
    result.m_out = std::move(out);
    return result;
}

// One stream for both decoders: how it was made, and the frame it is decoded into.
struct CStreamCase {
    std::string m_strName;
    Bytes m_stream;
    int m_nWidth;
    std::size_t m_nPixels;
    int m_nBitsPerPixel = 1;
};

// Single-colour runs of every length make strings of every length, across the short and
// long kinds; the stream is also cut, bit-flipped and decoded into frames too small and too
// large for it.
std::vector<CStreamCase> MakeStreamCases() {
    std::vector<CStreamCase> cases;
    std::mt19937 rng(7);
    CLzwEncoder encoder;
    auto add = [&](const std::string& name, const CTestFrame& frame) {
        const Bytes stream = Encode(encoder, frame);
        const std::size_t pixels = frame.GetPixelCount();
        const int width = frame.m_nWidth;
        cases.push_back({name, stream, width, pixels});
        cases.push_back({name + ", frame one pixel short", stream, width, pixels - 1});
        cases.push_back({name + ", frame a row short", stream, width, pixels - width});
        cases.push_back({name + ", frame a row longer", stream, width, pixels + width});
        for (int cut = 0; cut < 6; ++cut) {
            const std::size_t at = rng() % stream.size();
            cases.push_back({name + ", cut to " + std::to_string(at),
                             Bytes(stream.begin(), stream.begin() + at), width, pixels});
        }
        for (int flip = 0; flip < 6; ++flip) {
            Bytes damaged = stream;
            damaged[rng() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            cases.push_back({name + ", a bit flipped", damaged, width, pixels});
        }
    };
    for (int width : {7, 64, 320, 1024}) {
        const int height = std::max(3, 80000 / width);
        add("noise " + std::to_string(width), MakePicture(PIC_NOISE, width, height, width));
        add("runs " + std::to_string(width), MakeRuns(width, height, width));
        add("pattern " + std::to_string(width), MakePattern(width, height));
        add("white " + std::to_string(width), MakePicture(PIC_WHITE, width, height));
        add("line art " + std::to_string(width), MakePicture(PIC_LINE_ART, width, height));
    }
    // Random bytes: mostly bad codes early, now and then long runs of good ones.
    for (int i = 0; i < 300; ++i) {
        Bytes stream(1 + rng() % 300);
        for (std::uint8_t& byte : stream)
            byte = static_cast<std::uint8_t>(rng() & rng());
        const int width = 1 + static_cast<int>(rng() % 70);
        cases.push_back({"random bytes " + std::to_string(i), stream, width,
                         static_cast<std::size_t>(width) * (1 + rng() % 40),
                         i % 10 == 0 ? 1 + static_cast<int>(rng() % 8) : 1});
    }
    // Strings that end in their own first pixel, code after code (the code being defined
    // is sent each time), up to the full table and past it without a clear.
    std::vector<std::pair<unsigned, unsigned>> kwkwk = {{4, 3}, {1, 3}};
    unsigned width = 3;
    for (unsigned next = 6; next < 4200; ++next) {
        kwkwk.push_back({std::min(next, 4095u), width});
        if (next + 1 == (1u << width) && width < 12)
            ++width;
    }
    const Bytes longStream = PackCodes(kwkwk);
    cases.push_back({"strings ending in their first pixel", longStream, 1000, 3000000});
    cases.push_back({"the same, overflowing the frame", longStream, 1000, 1000000});
    return cases;
}

} // namespace

// The decoder's fast loops against the slow decoding above: status, pixels, bytes read and
// every output byte, a pad byte's old value included, for encoder output, damaged and cut
// streams, frames that are too small or too large, and random bytes.
TEST(LzwCodec, DecoderMatchesTheSlowDecodingOfAnyStream) {
    CLzwDecoder decoder;
    for (const CStreamCase& c : MakeStreamCases()) {
        SCOPED_TRACE(c.m_strName);
        const std::size_t bytes = GetLzwFrameBytes(c.m_nPixels, c.m_nWidth);
        const Bytes start(bytes, 0x5A);
        const CDecoded expected =
            DecodeSlowly(c.m_stream, c.m_nPixels, c.m_nWidth, c.m_nBitsPerPixel, start);
        Bytes out(start);
        const Bytes input(c.m_stream);
        const CLzwResult result =
            decoder.Decode(input.data(), input.size(), c.m_nPixels, c.m_nWidth, c.m_nBitsPerPixel,
                           out.data(), out.size());
        EXPECT_EQ(result.m_nStatus, expected.m_nStatus) << GetLzwStatusText(result.m_nStatus);
        EXPECT_EQ(result.m_nPixels, expected.m_nPixels);
        EXPECT_EQ(result.m_nLength, expected.m_nLength);
        EXPECT_TRUE(out == expected.m_out) << "the decoded bytes differ";
    }
}
