// BMP files: the exported layout byte for byte, reading back what we write, reading what
// other programs write (top-down rows, longer headers, pixels elsewhere), and refusing
// broken or hostile files without reading outside them.
#include "BmpCodec.h"
#include "BmpFileReader.h"
#include "Rgb24TestFiles.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

using namespace rgb24test;

namespace {

// The exported file as its layout describes it, built field by field.
Bytes MakeExportedFile(const CPicture& picture) {
    const int w = picture.m_nWidth, h = picture.m_nHeight;
    // For 5 × 2 this is 16 × 2 = 32 bytes, giving the 86-byte file the first test expects; 160 ×
    // 120 gives 480 × 120 = 57600 bytes and a 57654-byte file.
    const std::size_t pixelBytes = RowBytes(w) * h;
    Bytes out{'B', 'M'};
    PutLe32(out, static_cast<std::uint32_t>(54 + pixelBytes));
    PutLe16(out, 0);
    PutLe16(out, 0);
    // The pixel data offset is 14 + 40, right after the two headers, followed by the info header's
    // own size.
    PutLe32(out, 54);
    PutLe32(out, 40);
    PutLe32(out, static_cast<std::uint32_t>(w));
    PutLe32(out, static_cast<std::uint32_t>(h));
    // One plane and 24 bits per pixel, then compression 0 and the size of the pixel data.
    PutLe16(out, 1);
    PutLe16(out, 24);
    PutLe32(out, 0);
    PutLe32(out, static_cast<std::uint32_t>(pixelBytes));
    PutLe32(out, 3780);
    PutLe32(out, 3780);
    // No colour table entries are used or marked important.
    PutLe32(out, 0);
    PutLe32(out, 0);
    // false asks for bottom-up rows; the top-down case below passes true along with a negative
    // height.
    const Bytes rows = MakeRows(w, h, false, ColoursOf(picture));
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

// Into a buffer full of junk, as a reused one would be, so every byte must be written.
Bytes Encode(const CPicture& picture) {
    Bytes out(GetBmpFileSize(picture.m_nWidth, picture.m_nHeight), 0xCD);
    // A failure is recorded here, but the buffer is still returned for the caller's comparison.
    EXPECT_EQ(EncodeBmp(picture.m_bits.data(), picture.m_bits.size(), picture.m_nWidth,
                        picture.m_nHeight, out.data(), out.size()),
              BMP_OK);
    return out;
}

// Decodes from a buffer of exactly the file's size, so a read past it is an ASan error.
EBmpStatus Decode(const Bytes& file, CMonoPicture& picture) {
    const Bytes exact(file.begin(), file.end());
    // An empty file is passed as a null pointer with size 0, so the reader's empty case gets no
    // buffer at all.
    return DecodeBmp(exact.empty() ? nullptr : exact.data(), exact.size(), picture);
}

} // namespace

TEST(BmpWriter, WritesTheWorkedFilesByteForByte) {
    // 160 × 120: rows of 480 bytes with no filler; 5 × 2: rows of 15 pixel bytes and one
    // filler byte. The top-left pixel is black, so the last stored row starts 00 00 00.
    struct Case {
        int width, height;
        std::size_t fileSize;
    };
    for (const Case c : {Case{160, 120, 57654}, Case{5, 2, 86}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CPicture picture(c.width, c.height);
        picture.Set(0, 0, false);
        picture.Set(c.width - 1, c.height - 1, false);
        EXPECT_EQ(GetBmpFileSize(c.width, c.height), c.fileSize);
        const Bytes file = Encode(picture);
        ASSERT_EQ(file.size(), c.fileSize);
        EXPECT_EQ(file, MakeExportedFile(picture));

        // Rows are stored bottom-up, so the last stored row is picture row 0; for 5 × 2 it starts
        // at 54 + 16 = 70, with the black pixel there and the white next pixel at 73.
        const std::size_t lastRow = 54 + RowBytes(c.width) * (c.height - 1);
        EXPECT_EQ(file[lastRow], 0x00);
        EXPECT_EQ(file[lastRow + 3], 0xFF);
        // Offset 54 is the first pixel of the first stored row, (0, h − 1); only the far end of
        // that row is black.
        EXPECT_EQ(file[54], 0xFF); // bottom-left is white
    }
}

TEST(BmpWriter, EveryWidthKeepsItsRowsAndNoStrayBits) {
    // Widths around byte and 16-bit boundaries, and 100 and 161 whose rows end inside a
    // byte; random pixels with noise in the spare bits of each row.
    for (const int width : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 100, 161}) {
        SCOPED_TRACE("width " + std::to_string(width));
        // Seeded by the width, so each width gets the same picture on every run.
        const CPicture picture = CPicture::MakeRandom(width, 7, static_cast<std::uint32_t>(width));
        const Bytes file = Encode(picture);
        EXPECT_EQ(file, MakeExportedFile(picture));

        CMonoPicture back;
        ASSERT_EQ(Decode(file, back), BMP_OK);
        EXPECT_EQ(back.m_nWidth, width);
        EXPECT_EQ(back.m_nHeight, 7);
        EXPECT_EQ(FindDifference(picture, back.m_bits), -1);
    }
}

TEST(BmpWriter, RefusesWhatItCannotWrite) {
    CPicture picture(16, 2);
    Bytes out(GetBmpFileSize(16, 2));
    // One byte too little room for the file, then one byte too few source bits; each is refused.
    EXPECT_EQ(
        EncodeBmp(picture.m_bits.data(), picture.m_bits.size(), 16, 2, out.data(), out.size() - 1),
        BMP_BAD_ARGUMENT);
    EXPECT_EQ(
        EncodeBmp(picture.m_bits.data(), picture.m_bits.size() - 1, 16, 2, out.data(), out.size()),
        BMP_BAD_ARGUMENT);
    // A size of 0 marks a picture the writer refuses: a zero side, or a side past 16384, the
    // largest the reader accepts below.
    EXPECT_EQ(GetBmpFileSize(0, 5), 0u);
    EXPECT_EQ(GetBmpFileSize(16385, 1), 0u);
}

TEST(BmpReader, OnlyPureBlackStaysBlack) {
    // Only x 0 is pure black; even a single low bit in any channel makes a pixel white.
    const std::uint32_t colours[] = {0x000000, 0x000001, 0x010000, 0x000100, 0x010101, 0xFFFFFF};
    const Bytes file = MakeBmpFile(MakeInfoHeader({.m_nWidth = 6, .m_nHeight = 1}),
                                   MakeRows(6, 1, false, [&](int x, int) { return colours[x]; }));
    CMonoPicture picture;
    ASSERT_EQ(Decode(file, picture), BMP_OK);
    ASSERT_EQ(picture.m_bits.size(), 2u);
    // The first pixel is the top bit: x 0 is black as 0, x 1 to 5 are white as 1, and the last two
    // bits are padding; a 6-pixel row takes 2 bytes.
    EXPECT_EQ(picture.m_bits[0], 0b0111'1100);
}

TEST(BmpReader, ReadsTheLayoutsOtherProgramsWrite) {
    // 5 × 3, a width whose rows carry a filler byte; the top-left pixel is black so an
    // upside-down read shows.
    CPicture expected(5, 3);
    expected.Set(0, 0, false);
    expected.Set(4, 1, false);
    const auto colours = ColoursOf(expected);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"bottom-up, junk in the fill bytes",
         MakeBmpFile(MakeInfoHeader({.m_nWidth = 5, .m_nHeight = 3}),
                     MakeRows(5, 3, false, colours, 0xEE))},
        {"top-down (negative height)", MakeBmpFile(MakeInfoHeader({.m_nWidth = 5, .m_nHeight = -3}),
                                                   MakeRows(5, 3, true, colours))},
        {"124-byte header",
         MakeBmpFile(MakeInfoHeader({.m_nSize = 124, .m_nWidth = 5, .m_nHeight = 3}),
                     MakeRows(5, 3, false, colours))},
        {"colour table before the pixels",
         MakeBmpFile(MakeInfoHeader({.m_nWidth = 5, .m_nHeight = 3, .m_nColoursUsed = 4}),
                     MakeRows(5, 3, false, colours), 16)},
        {"file and image size fields 0",
         [&] {
             Bytes file = MakeBmpFile(MakeInfoHeader({.m_nWidth = 5, .m_nHeight = 3}),
                                      MakeRows(5, 3, false, colours), 0, 0);
             // Bytes 2 to 5 hold the file size and bytes 34 to 37 the image size, where
             // MakeExportedFile writes them; with zero in both the file must still decode.
             std::fill(file.begin() + 2, file.begin() + 6, 0);
             std::fill(file.begin() + 34, file.begin() + 38, 0);
             return file;
         }()},
        {"bytes after the pixels",
         [&] {
             Bytes file = MakeBmpFile(MakeInfoHeader({.m_nWidth = 5, .m_nHeight = 3}),
                                      MakeRows(5, 3, false, colours));
             // Trailing bytes after the last row must be ignored.
             file.insert(file.end(), 100, 0);
             return file;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMonoPicture picture;
        ASSERT_EQ(Decode(c.file, picture), BMP_OK);
        EXPECT_EQ(picture.m_nWidth, 5);
        EXPECT_EQ(picture.m_nHeight, 3);
        EXPECT_EQ(FindDifference(expected, picture.m_bits), -1);
    }
}

TEST(BmpReader, RefusesBrokenAndHostileFiles) {
    const Bytes rows = MakeRows(4, 2, false, [](int, int) { return 0u; });
    auto withHeader = [&](const CHeaderFields& fields) {
        return MakeBmpFile(MakeInfoHeader(fields), rows);
    };
    // Overwrites the four bytes at `at` with value, lowest byte first.
    auto patched = [](Bytes file, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return file;
    };
    const Bytes good = withHeader({.m_nWidth = 4, .m_nHeight = 2});
    struct Case {
        const char* name;
        Bytes file;
        EBmpStatus status;
    };
    // Offset 10 holds the pixel offset and 14 the info header size. An offset of 40 points inside
    // the headers, 55 needs one byte past the end of the pixels, and a header size of 41 ends at
    // 55, past the pixel offset of 54. INT_MIN has no positive int of the same size, and 16384 ×
    // 16384 is within the size limit but comes with far too few bytes.
    const Case cases[] = {
        {"empty", {}, BMP_NOT_BMP},
        {"not BM", patched(good, 0, 0x4D43), BMP_NOT_BMP},
        {"file header only", Bytes(good.begin(), good.begin() + 14), BMP_TRUNCATED},
        {"info header cut", Bytes(good.begin(), good.begin() + 53), BMP_TRUNCATED},
        {"core header", withHeader({.m_nSize = 12, .m_nWidth = 4, .m_nHeight = 2}),
         BMP_UNKNOWN_HEADER},
        {"8 bits", withHeader({.m_nWidth = 4, .m_nHeight = 2, .m_nBitCount = 8}), BMP_NOT_24_BITS},
        {"32 bits", withHeader({.m_nWidth = 4, .m_nHeight = 2, .m_nBitCount = 32}),
         BMP_NOT_24_BITS},
        {"run lengths", withHeader({.m_nWidth = 4, .m_nHeight = 2, .m_nCompression = 1}),
         BMP_COMPRESSED},
        {"bit fields", withHeader({.m_nWidth = 4, .m_nHeight = 2, .m_nCompression = 3}),
         BMP_COMPRESSED},
        {"width 0", withHeader({.m_nWidth = 0, .m_nHeight = 2}), BMP_BAD_SIZE},
        {"height 0", withHeader({.m_nWidth = 4, .m_nHeight = 0}), BMP_BAD_SIZE},
        {"negative width", withHeader({.m_nWidth = -4, .m_nHeight = 2}), BMP_BAD_SIZE},
        {"width 16385", withHeader({.m_nWidth = 16385, .m_nHeight = 2}), BMP_BAD_SIZE},
        {"height -16385", withHeader({.m_nWidth = 4, .m_nHeight = -16385}), BMP_BAD_SIZE},
        {"most negative height", withHeader({.m_nWidth = 4, .m_nHeight = INT_MIN}), BMP_BAD_SIZE},
        {"huge size, few bytes", withHeader({.m_nWidth = 16384, .m_nHeight = 16384}),
         BMP_TRUNCATED},
        {"offset into the header", patched(good, 10, 40), BMP_BAD_OFFSET},
        {"offset past the end", patched(good, 10, 0xFFFFFFF0), BMP_TRUNCATED},
        {"offset one too far", patched(good, 10, 55), BMP_TRUNCATED},
        {"header size past the offset", patched(good, 14, 41), BMP_BAD_OFFSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMonoPicture picture;
        // A non-empty start shows that a refused file leaves the picture emptied and not merely
        // untouched.
        picture.m_nWidth = 1; // must come back empty
        EXPECT_EQ(Decode(c.file, picture), c.status);
        EXPECT_TRUE(picture.IsEmpty());
        EXPECT_TRUE(picture.m_bits.empty());
        // Every status here has some text to show.
        EXPECT_NE(std::string(GetBmpStatusText(c.status)), "");
    }
}

TEST(BmpReader, EveryShortenedFileIsRefused) {
    // The whole promised pixel data must be there, fill bytes of the last row included.
    const Bytes file = Encode(CPicture::MakeRandom(5, 3, 7));
    for (std::size_t length = 0; length < file.size(); ++length) {
        CMonoPicture picture;
        const EBmpStatus status = Decode(Bytes(file.begin(), file.begin() + length), picture);
        // Two bytes are enough to hold the signature, so from length 2 on every prefix is a
        // truncated BMP and not a file of another kind.
        EXPECT_EQ(status, length < 2 ? BMP_NOT_BMP : BMP_TRUNCATED) << length << " bytes";
    }
}

TEST(BmpReader, LargestSideIsAccepted) {
    const Bytes file =
        MakeBmpFile(MakeInfoHeader({.m_nWidth = 16384, .m_nHeight = -1}),
                    MakeRows(16384, 1, true, [](int x, int) { return x % 2 * 0xFFFFFFu; }));
    CMonoPicture picture;
    ASSERT_EQ(Decode(file, picture), BMP_OK);
    EXPECT_EQ(picture.m_nWidth, 16384);
    EXPECT_EQ(picture.m_bits.size(), 2048u);
    EXPECT_EQ(picture.m_bits[2047], 0x55);
}

class BmpFile : public ::testing::Test {
protected:
    std::filesystem::path Write(const char* name, const Bytes& bytes) {
        const std::filesystem::path path = m_dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    CScratchFolder m_scratch{"tvm-bmp-"};
    // Declared after m_scratch, so it is bound to the folder's path only once the folder has been
    // made.
    const std::filesystem::path& m_dir = m_scratch.GetPath();
};

TEST_F(BmpFile, ReadsAPictureFromDisk) {
    const CPicture expected = CPicture::MakeRandom(50, 30, 3);
    Bytes file = Encode(expected);
    // Data past the pixels must not change the result.
    file.insert(file.end(), 1000, 0x11); // never read
    CMonoPicture picture;
    ASSERT_EQ(ReadBmpFile(Write("in.bmp", file), picture), BMP_OK);
    EXPECT_EQ(picture.m_nWidth, 50);
    EXPECT_EQ(picture.m_nHeight, 30);
    EXPECT_EQ(FindDifference(expected, picture.m_bits), -1);
}

TEST_F(BmpFile, RefusesMissingShortAndForeignFiles) {
    const Bytes file = Encode(CPicture(8, 8));
    struct Case {
        std::filesystem::path path;
        EBmpStatus status;
    };
    const Case cases[] = {
        {m_dir / "missing.bmp", BMP_READ_ERROR},
        {m_dir, BMP_READ_ERROR},
        {Write("short.bmp", Bytes(file.begin(), file.end() - 1)), BMP_TRUNCATED},
        {Write("headers.bmp", Bytes(file.begin(), file.begin() + 20)), BMP_TRUNCATED},
        {Write("empty.bmp", {}), BMP_NOT_BMP},
        {Write("text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'}), BMP_NOT_BMP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        CMonoPicture picture;
        EXPECT_EQ(ReadBmpFile(c.path, picture), c.status);
        // A refused file leaves no pixels behind.
        EXPECT_TRUE(picture.m_bits.empty());
    }
}
