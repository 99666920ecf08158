// Clipboard DIBs: the block copy and cut write (header, stride, row order, the copied
// rectangle), the pictures paste accepts from other programs, and the three refusals with
// the messages the user sees.
#include "Dib.h"
#include "Rgb24TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace rgb24test;

namespace {

// An empty block reaches the reader as a null pointer with size zero, which is the path the "no
// block" case below takes.
EDibStatus Decode(const Bytes& block, CMonoPicture& picture) {
    const Bytes exact(block.begin(), block.end()); // a read past it is an ASan error
    return DecodeDib(exact.empty() ? nullptr : exact.data(), exact.size(), picture);
}

// Passes the whole bit buffer together with its size, so the writer can compare that size with the
// width and height. The empty-rectangle test shows a buffer one byte short yields no block.
Bytes EncodeRect(const CPicture& picture, int left, int top, int width, int height) {
    return EncodeDib(picture.m_bits.data(), picture.m_bits.size(), picture.m_nWidth,
                     picture.m_nHeight, left, top, width, height);
}

// Builds a block as another program might leave it: the header, then `gap` filler bytes standing
// for a colour table (two four-byte entries take 8), then the pixel rows.
Bytes MakeDib(const CHeaderFields& fields, const Bytes& rows, std::size_t gap = 0) {
    Bytes block = MakeInfoHeader(fields);
    block.insert(block.end(), gap, 0x5A);
    block.insert(block.end(), rows.begin(), rows.end());
    return block;
}

} // namespace

TEST(DibWriter, WholeFramesHaveTheClipboardLayout) {
    // 160 wide: stride 480; 161 wide: stride 484.
    for (const int width : {160, 161}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const CPicture picture =
            CPicture::MakeRandom(width, 120, static_cast<std::uint32_t>(width));
        const Bytes block = EncodeRect(picture, 0, 0, width, 120);
        const Bytes expected = [&] {
            Bytes out = MakeInfoHeader({.m_nWidth = width, .m_nHeight = 120});
            // The writer puts rows bottom-up (false), the same order MakeRows uses for the
            // reader's bottom-up case.
            const Bytes rows = MakeRows(width, 120, false, ColoursOf(picture));
            out.insert(out.end(), rows.begin(), rows.end());
            return out;
        }();
        // A 40-byte header plus 120 padded rows; for width 160 that is 40 + 480 × 120 = 57640
        // bytes, and 161 × 3 = 483 rounds up to a stride of 484.
        EXPECT_EQ(block.size(), 40u + (width == 160 ? 480u : 484u) * 120u);
        EXPECT_EQ(block, expected);
    }
}

TEST(DibWriter, CopiesTheRectangleAndWhiteOutsideThePicture) {
    const CPicture picture = CPicture::MakeRandom(37, 11, 5);
    struct Case {
        int left, top, width, height;
    };
    // Inside at byte and non-byte columns, and reaching out of the picture on every side.
    for (const Case c :
         {Case{0, 0, 37, 11}, Case{3, 2, 10, 4}, Case{9, 1, 28, 10}, Case{8, 0, 17, 3},
          Case{-5, -2, 12, 6}, Case{30, 8, 20, 9}, Case{-3, -3, 45, 17}, Case{40, 0, 5, 5}}) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top) + " " +
                     std::to_string(c.width) + "x" + std::to_string(c.height));
        // Maps a rectangle pixel back into the picture; anything off the picture is white. So
        // Case{40,0,5,5}, wholly outside, comes out all white, and in Case{-5,-2,12,6} the first
        // five columns and first two rows are white.
        auto colour = [&](int x, int y) {
            const int px = c.left + x, py = c.top + y;
            const bool inside = px >= 0 && px < 37 && py >= 0 && py < 11;
            return !inside || picture.IsWhite(px, py) ? 0xFFFFFFu : 0u;
        };
        Bytes expected = MakeInfoHeader({.m_nWidth = c.width, .m_nHeight = c.height});
        const Bytes rows = MakeRows(c.width, c.height, false, colour);
        expected.insert(expected.end(), rows.begin(), rows.end());
        EXPECT_EQ(EncodeRect(picture, c.left, c.top, c.width, c.height), expected);
    }
}

// Width 0, height -1, width 16385 past the 16384 limit, and a buffer one byte smaller than 16 × 16
// needs each yield an empty block.
TEST(DibWriter, WritesNothingForAnEmptyOrImpossibleRectangle) {
    const CPicture picture(16, 16);
    EXPECT_TRUE(EncodeRect(picture, 0, 0, 0, 5).empty());
    EXPECT_TRUE(EncodeRect(picture, 0, 0, 5, -1).empty());
    EXPECT_TRUE(EncodeRect(picture, 0, 0, 16385, 1).empty());
    EXPECT_TRUE(
        EncodeDib(picture.m_bits.data(), picture.m_bits.size() - 1, 16, 16, 0, 0, 4, 4).empty());
    // A rectangle far off the picture is still written: a 40-byte header plus one 3-byte pixel
    // padded to a 4-byte row.
    EXPECT_EQ(EncodeRect(picture, INT_MAX, INT_MIN, 1, 1).size(), 44u); // one white pixel
}

TEST(DibReader, ReadsWhatWeWriteForEveryWidth) {
    // Widths on either side of 4, 8 and 16 change how many fill bytes end each row.
    for (const int width : {1, 3, 4, 7, 8, 9, 15, 16, 17, 100, 161}) {
        SCOPED_TRACE("width " + std::to_string(width));
        const CPicture picture = CPicture::MakeRandom(width, 5, static_cast<std::uint32_t>(width));
        CMonoPicture back;
        ASSERT_EQ(Decode(EncodeRect(picture, 0, 0, width, 5), back), DIB_OK);
        EXPECT_EQ(back.m_nWidth, width);
        EXPECT_EQ(back.m_nHeight, 5);
        // -1 means no pixel differs from the source picture.
        EXPECT_EQ(FindDifference(picture, back.m_bits), -1);
    }
}

TEST(DibReader, ReadsTheLayoutsOtherProgramsWrite) {
    CPicture expected(5, 3);
    expected.Set(0, 0, false);
    expected.Set(3, 2, false);
    // Dark grey and near-blacks are white: only 00 00 00 stays black.
    auto colours = [&](int x, int y) {
        // Odd columns get 010101 and even ones 000001, so both near-black forms fall on pixels
        // that must read as white.
        return expected.IsWhite(x, y) ? (x % 2 ? 0x010101u : 0x000001u) : 0u;
    };
    struct Case {
        const char* name;
        Bytes block;
    };
    // Width 5 gives 15 pixel bytes in a 16-byte row, so each row has one fill byte that carries
    // the 0xEE junk.
    const Case cases[] = {
        {"bottom-up, junk in the fill bytes",
         MakeDib({.m_nWidth = 5, .m_nHeight = 3}, MakeRows(5, 3, false, colours, 0xEE))},
        {"top-down (negative height)",
         MakeDib({.m_nWidth = 5, .m_nHeight = -3}, MakeRows(5, 3, true, colours))},
        {"56-byte header",
         MakeDib({.m_nSize = 56, .m_nWidth = 5, .m_nHeight = 3}, MakeRows(5, 3, false, colours))},
        {"124-byte header, top-down",
         MakeDib({.m_nSize = 124, .m_nWidth = 5, .m_nHeight = -3}, MakeRows(5, 3, true, colours))},
        {"colour table of two entries",
         MakeDib({.m_nWidth = 5, .m_nHeight = 3, .m_nColoursUsed = 2},
                 MakeRows(5, 3, false, colours), 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMonoPicture picture;
        ASSERT_EQ(Decode(c.block, picture), DIB_OK);
        EXPECT_EQ(picture.m_nWidth, 5);
        EXPECT_EQ(picture.m_nHeight, 3);
        EXPECT_EQ(FindDifference(expected, picture.m_bits), -1);
    }
}

TEST(DibReader, RefusesWithTheUsersMessages) {
    const Bytes rows = MakeRows(4, 2, false, [](int, int) { return 0u; });
    const Bytes good = MakeDib({.m_nWidth = 4, .m_nHeight = 2}, rows);
    const char* noData = "Failed to acquire data";
    const char* not24 = "This is not a 24 bits DIB";
    const char* tooLarge =
        "The picture is too large to paste: its sides may be at most 16384 pixels.";
    struct Case {
        const char* name;
        Bytes block;
        const char* message;
    };
    // Rows hold 4 × 3 = 12 bytes, so the good block is 40 + 24 = 64 bytes. Cutting it to 39 or 63
    // bytes leaves the header or the last pixel short. Sides of exactly 16384 pass the size check
    // and fail only for lack of bytes, while the most negative height is refused as too large.
    const Case cases[] = {
        {"no block", {}, noData},
        {"header cut", Bytes(good.begin(), good.begin() + 39), noData},
        {"last pixel cut", Bytes(good.begin(), good.end() - 1), noData},
        {"longer header than the block",
         MakeDib({.m_nSize = 200, .m_nWidth = 4, .m_nHeight = 2}, {}), noData},
        {"colour table past the block",
         MakeDib({.m_nWidth = 4, .m_nHeight = 2, .m_nColoursUsed = 0xFFFFFFFF}, rows), noData},
        {"huge size, few bytes", MakeDib({.m_nWidth = 16384, .m_nHeight = -16384}, rows), noData},
        {"8 bits", MakeDib({.m_nWidth = 4, .m_nHeight = 2, .m_nBitCount = 8}, rows), not24},
        {"32 bits", MakeDib({.m_nWidth = 4, .m_nHeight = 2, .m_nBitCount = 32}, rows), not24},
        {"compressed", MakeDib({.m_nWidth = 4, .m_nHeight = 2, .m_nCompression = 1}, rows), not24},
        {"core header", MakeDib({.m_nSize = 12, .m_nWidth = 4, .m_nHeight = 2}, rows), not24},
        {"width 0", MakeDib({.m_nWidth = 0, .m_nHeight = 2}, rows), not24},
        {"height 0", MakeDib({.m_nWidth = 4, .m_nHeight = 0}, rows), not24},
        {"width 16385", MakeDib({.m_nWidth = 16385, .m_nHeight = 2}, rows), tooLarge},
        {"height -16385", MakeDib({.m_nWidth = 4, .m_nHeight = -16385}, rows), tooLarge},
        {"most negative height", MakeDib({.m_nWidth = 4, .m_nHeight = INT_MIN}, rows), tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMonoPicture picture;
        const EDibStatus status = Decode(c.block, picture);
        EXPECT_NE(status, DIB_OK);
        EXPECT_STREQ(GetDibMessage(status), c.message);
        // A refused block leaves the picture without bits.
        EXPECT_TRUE(picture.m_bits.empty());
    }
    // No block here produces this status, so its message is checked directly.
    EXPECT_STREQ(GetDibMessage(DIB_OPEN_FAILED), "Failed to open");
}

TEST(DibReader, EveryShortenedBlockIsRefused) {
    const CPicture picture = CPicture::MakeRandom(7, 4, 9);
    // Seven pixels take 21 bytes padded to 24, so the block is 40 + 4 × 24 = 136 bytes, and each
    // of its 136 shorter prefixes must be refused as missing data.
    const Bytes block = EncodeRect(picture, 0, 0, 7, 4);
    for (std::size_t length = 0; length < block.size(); ++length) {
        CMonoPicture back;
        EXPECT_EQ(Decode(Bytes(block.begin(), block.begin() + length), back), DIB_NO_DATA)
            << length << " bytes";
    }
}
