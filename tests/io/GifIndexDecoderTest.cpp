// The streaming index decoder: pixels read and passed over in any steps, from code bytes
// that arrive in pieces of any size, are the pixels of one whole decode.
#include "GifIndexDecoder.h"
#include "GifTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace giftest;

namespace {

// The stream handed over in pieces of at most piece bytes, as sub-blocks arrive.
GifCodeInput InPieces(const Bytes& stream, std::size_t piece, std::size_t& pos) {
    return [&stream, piece, &pos](const std::uint8_t*& data, std::size_t& size) {
        if (pos >= stream.size())
            return false;
        data = stream.data() + pos;
        size = std::min(piece, stream.size() - pos);
        pos += size;
        return true;
    };
}

} // namespace

TEST(GifIndexDecoder, ReadsAndSkipsInAnyStepsAsOneWholeDecode) {
    // Strokes make long strings and runs (codes defined and used at once); random ink
    // fills the table, so the stream clears and starts over.
    for (const bool random : {false, true}) {
        const int width = 301;
        const int height = 97;
        const Bytes stream = EncodeStream(MakePicture(width, height, 5, random), width, height);
        ASSERT_FALSE(stream.empty());
        const std::size_t pixels = static_cast<std::size_t>(width) * height;
        Bytes whole(pixels);
        CGifIndexDecoder decoder;
        ASSERT_EQ(decoder.Decode(stream.data(), stream.size(), 2, whole.data(), pixels).m_nPixels,
                  pixels);

        for (const std::size_t step :
             {std::size_t{1}, std::size_t{7}, std::size_t{300}, std::size_t{4097}, pixels}) {
            for (const std::size_t piece : {std::size_t{1}, std::size_t{255}}) {
                SCOPED_TRACE(std::string(random ? "random" : "strokes") + ", step " +
                             std::to_string(step) + ", piece " + std::to_string(piece));
                std::size_t pos = 0;
                decoder.Begin(2, InPieces(stream, piece, pos));
                Bytes part(step);
                std::size_t at = 0;
                for (bool read = true; at < pixels; read = !read) {
                    const std::size_t want = std::min(step, pixels - at);
                    const std::size_t got =
                        read ? decoder.Read(part.data(), want) : decoder.Skip(want);
                    ASSERT_EQ(got, want) << "at " << at;
                    if (read) {
                        ASSERT_TRUE(std::equal(part.begin(), part.begin() + static_cast<long>(got),
                                               whole.begin() + static_cast<long>(at)))
                            << "at " << at;
                    }
                    at += got;
                }
                EXPECT_EQ(decoder.GetStatus(), GIF_INDEX_OK);
                // Past the last pixel comes the end code.
                EXPECT_EQ(decoder.Skip(1), 0u);
                EXPECT_EQ(decoder.GetStatus(), GIF_INDEX_SHORT);
            }
        }
    }
}

// Passing over pixels costs a step a code: a stream of 4095-pixel strings skipped whole
// gives the count its codes stand for, and a damaged code stops it.
TEST(GifIndexDecoder, SkipsLongStringsAndStopsAtADamagedCode) {
    // Codes growing one pixel each (0, 6, 7, ... 4095), then 4095 again and again.
    std::vector<std::pair<unsigned, int>> codes{{4, 3}, {0, 3}};
    std::size_t expected = 1;
    int width = 3;
    for (unsigned next = 6; codes.size() < 6000;) {
        const unsigned code = std::min(next, 4095u);
        codes.push_back({code, width});
        expected += code == next ? next - 4u : 4095u - 4u;
        if (next < 4096) {
            ++next;
            if (next == (1u << width) && width < 12)
                ++width;
        }
    }
    Bytes stream;
    std::uint32_t bits = 0;
    int count = 0;
    for (const auto& [code, size] : codes) {
        bits |= code << count;
        for (count += size; count >= 8; count -= 8, bits >>= 8)
            stream.push_back(static_cast<std::uint8_t>(bits));
    }
    if (count)
        stream.push_back(static_cast<std::uint8_t>(bits));
    std::size_t pos = 0;
    CGifIndexDecoder decoder;
    decoder.Begin(2, InPieces(stream, 255, pos));
    EXPECT_EQ(decoder.Skip(SIZE_MAX), expected);
    EXPECT_EQ(decoder.GetStatus(), GIF_INDEX_SHORT);

    // Code 7 right after the first pixel, when 6 is the next free one.
    const Bytes bad{0xC4, 0x01};
    pos = 0;
    decoder.Begin(2, InPieces(bad, 255, pos));
    EXPECT_EQ(decoder.Skip(100), 1u);
    EXPECT_EQ(decoder.GetStatus(), GIF_INDEX_BAD_CODE);
}
