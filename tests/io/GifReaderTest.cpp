// The GIF reader: our own files back pixel for pixel, the two-colour test, files other
// programs write (interlaced, without the loop block, with other extensions, other tables),
// and damaged files refused without reading past the end.
#include "GifTestSupport.h"

#include <gtest/gtest.h>

using namespace giftest;

namespace {

// Offsets in a file our writer made: the logical screen's packed byte, and the first
// frame's image descriptor (after the 38-byte head and the 8-byte control extension).
constexpr std::size_t SCREEN_PACKED = 10;
constexpr std::size_t FIRST_IMAGE = 46;

Bytes OurFile(int width, int height, int frames) {
    std::vector<CTestFrame> list;
    for (int f = 0; f < frames; ++f)
        list.push_back({MakePicture(width, height, static_cast<unsigned>(f), false), 10 + f});
    return WriteWithOurWriter(width, height, list);
}

void PutWord(Bytes& file, std::size_t at, unsigned value) {
    file[at] = static_cast<std::uint8_t>(value & 0xFF);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A picture given as indices, with a pattern that differs on every row and column.
Bytes PatternIndices(int width, int height, int seed) {
    Bytes indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back((x * 3 + y * 5 + seed) % 7 < 3 ? 0 : 1);
    return indices;
}

} // namespace

TEST(GifReader, ReadsOurOwnFilesBackPixelForPixelWithTheirDelays) {
    struct Case {
        int width, height;
        bool random;
    };
    for (const Case& c : {Case{1, 1, false}, Case{17, 9, true}, Case{100, 37, false},
                          Case{160, 120, false}, Case{1024, 1024, true}}) {
        std::vector<CTestFrame> frames;
        for (int delay : {0, 1, 65535})
            frames.push_back(
                {MakePicture(c.width, c.height, static_cast<unsigned>(delay), c.random), delay});
        const COurRead read = ReadWithOurReader(WriteWithOurWriter(c.width, c.height, frames));
        EXPECT_EQ(read.m_nStatus, GIF_READ_END);
        EXPECT_EQ(read.m_nWidth, c.width);
        EXPECT_EQ(read.m_nHeight, c.height);
        ASSERT_EQ(read.m_frames.size(), frames.size());
        for (std::size_t f = 0; f < frames.size(); ++f) {
            EXPECT_EQ(read.m_frames[f].m_nDelay, frames[f].m_nDelay);
            EXPECT_EQ(ToIndices(read.m_frames[f].m_bits, c.width, c.height),
                      ToIndices(frames[f].m_bits, c.width, c.height))
                << c.width << "x" << c.height << " frame " << f;
        }
    }
}

// Only the declared table size counts: more than two colours is refused whatever the colour
// resolution. Without a global table the size field means nothing (giflib writes 7).
TEST(GifReader, AcceptsOnlyTwoColourScreens) {
    struct Case {
        std::uint8_t packed;
        EGifReadStatus status;
    };
    for (const Case& c :
         {Case{0x80, GIF_READ_END}, Case{0xF0, GIF_READ_END}, Case{0x81, GIF_READ_TOO_MANY_COLOURS},
          Case{0x87, GIF_READ_TOO_MANY_COLOURS}, Case{0xF1, GIF_READ_TOO_MANY_COLOURS},
          Case{0x07, GIF_READ_END}, Case{0x00, GIF_READ_END}}) {
        Bytes file = OurFile(16, 4, 1);
        file[SCREEN_PACKED] = c.packed;
        const COurRead read = ReadWithOurReader(file);
        EXPECT_EQ(read.m_nStatus, c.status) << std::hex << int{c.packed};
        EXPECT_EQ(read.m_frames.size(), c.status == GIF_READ_END ? 1u : 0u);
    }

    // giflib writes a two-colour screen with colour resolution 8: packed byte 0xF0.
    CPeerGifLayout layout{8, 2, 2, 8, false, "", false, {}};
    layout.m_images.push_back({PatternIndices(8, 2, 0)});
    const Bytes file = EncodeWithGiflib(layout);
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(file[SCREEN_PACKED], 0xF0);
    EXPECT_EQ(ReadWithOurReader(file).m_nStatus, GIF_READ_END);
}

TEST(GifReader, ReadsFilesShapedLikeOtherProgramsWriteThem) {
    struct Case {
        const char* name;
        CPeerGifLayout layout;
        std::vector<int> delays; // what our reader must give each image
    };
    auto images = [](int width, int height, std::vector<int> delays, bool interlaced,
                     int localColours) {
        std::vector<CPeerImageSpec> list;
        for (std::size_t i = 0; i < delays.size(); ++i)
            list.push_back({PatternIndices(width, height, static_cast<int>(i)), delays[i],
                            interlaced, localColours});
        return list;
    };
    Case cases[] = {
        {"interlaced", {9, 13, 2, 8, false, "", true, images(9, 13, {4, 6}, true, 0)}, {4, 6}},
        {"interlaced, one row", {5, 1, 2, 8, false, "", false, images(5, 1, {2}, true, 0)}, {2}},
        {"comment instead of loop block",
         {20, 6, 2, 8, false, "made elsewhere", false, images(20, 6, {7, 8, 9}, false, 0)},
         {7, 8, 9}},
        {"comment before loop block",
         {20, 6, 2, 8, false, "first", true, images(20, 6, {3}, false, 0)},
         {3}},
        // The delay holds until the next control extension; before the first one it is 0.
        {"no control extensions",
         {12, 3, 2, 8, false, "", false, images(12, 3, {-1, -1}, false, 0)},
         {0, 0}},
        {"one control extension",
         {12, 3, 2, 8, false, "", true, images(12, 3, {25, -1}, false, 0)},
         {25, 25}},
        // The darker colour of the table in force is black, wherever the table lists it.
        {"white listed first", {16, 4, 2, 8, true, "", true, images(16, 4, {5}, false, 0)}, {5}},
        {"white listed first in local tables, odd width",
         {13, 4, 0, 8, true, "", false, images(13, 4, {5, 6}, false, 2)},
         {5, 6}},
        {"no global table",
         {16, 4, 0, 8, false, "", false, images(16, 4, {5, 6}, false, 2)},
         {5, 6}},
        // An eight-colour local table makes the code size 3; only indices 0 and 1 are used.
        {"eight-colour local table",
         {33, 7, 2, 8, false, "", true, images(33, 7, {1, 2}, false, 8)},
         {1, 2}},
    };
    for (const Case& c : cases) {
        const Bytes file = EncodeWithGiflib(c.layout);
        ASSERT_FALSE(file.empty()) << c.name;
        const COurRead read = ReadWithOurReader(file);
        EXPECT_EQ(read.m_nStatus, GIF_READ_END) << c.name;
        ASSERT_EQ(read.m_frames.size(), c.layout.m_images.size()) << c.name;
        for (std::size_t i = 0; i < read.m_frames.size(); ++i) {
            EXPECT_EQ(read.m_frames[i].m_nDelay, c.delays[i]) << c.name << " image " << i;
            // Our bits say 1 for white; a table that lists white first calls white 0.
            Bytes drawn = c.layout.m_images[i].m_indices;
            if (c.layout.m_bWhiteFirst)
                for (std::uint8_t& index : drawn)
                    index ^= 1;
            EXPECT_EQ(ToIndices(read.m_frames[i].m_bits, c.layout.m_nWidth, c.layout.m_nHeight),
                      drawn)
                << c.name << " image " << i;
            const int width = c.layout.m_nWidth;
            for (int y = 0; y < c.layout.m_nHeight && width % 8; ++y)
                EXPECT_EQ(read.m_frames[i].m_bits[static_cast<std::size_t>(y) * StrideOf(width) +
                                                  static_cast<std::size_t>(width / 8)] &
                              (0xFF >> (width % 8)),
                          0)
                    << c.name << ": spare bits of row " << y;
        }
    }
}

// Extensions are walked by their sub-blocks whatever the label, so block bytes inside them
// (0x2C, 0x3B, 0x21) are never taken for blocks; stray bytes between blocks and anything
// after the trailer are passed over.
TEST(GifReader, WalksUnknownExtensionsAndSkipsStrayBytes) {
    const Bytes picture = MakePicture(24, 5, 1, false);
    const Bytes stream = EncodeStream(picture, 24, 5);
    CByteBuilder b;
    b.Screen(24, 5);
    b.Byte(0x21).Byte(0xFF).SubBlocks({'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P'});
    b.Byte(0x21).Byte(0x01).SubBlocks(Bytes(40, 0x2C), 13); // plain text, full of separators
    b.Byte(0x21).Byte(0xF9).Byte(4).Byte(0).Word(33).Byte(0).Byte(2).Byte(0x3B).Byte(0x21).Byte(0);
    b.Image(24, 5, stream);
    b.Byte(0x00).Byte(0x00).Byte(0x17); // stray bytes
    b.Byte(0x21).Byte(0xFE).SubBlocks({0x3B, 0x2C, 0x3B});
    b.Control(44).Image(24, 5, stream);
    b.Byte(0x3B).Text("trailing garbage").Byte(0x2C);

    const COurRead read = ReadWithOurReader(b.m_bytes);
    EXPECT_EQ(read.m_nStatus, GIF_READ_END);
    ASSERT_EQ(read.m_frames.size(), 2u);
    EXPECT_EQ(read.m_frames[0].m_nDelay, 33);
    EXPECT_EQ(read.m_frames[1].m_nDelay, 44);
    for (const CTestFrame& frame : read.m_frames)
        EXPECT_EQ(ToIndices(frame.m_bits, 24, 5), ToIndices(picture, 24, 5));
}

TEST(GifReader, RefusesDamagedOrUnfittingFiles) {
    const Bytes good = OurFile(16, 16, 2);
    const Bytes white = EncodeStream(Bytes(32, 0xFF), 16, 16);
    struct Case {
        const char* name;
        Bytes file;
        EGifReadStatus status;
    };
    std::vector<Case> cases;
    auto patched = [&good](std::size_t at, unsigned value) {
        Bytes file = good;
        PutWord(file, at, value);
        return file;
    };
    cases.push_back({"screen width 0", patched(6, 0), GIF_READ_BAD_SCREEN});
    cases.push_back({"screen width 1025", patched(6, 1025), GIF_READ_BAD_SCREEN});
    cases.push_back({"screen height 0", patched(8, 0), GIF_READ_BAD_SCREEN});
    cases.push_back({"screen height 65535", patched(8, 65535), GIF_READ_BAD_SCREEN});
    cases.push_back({"image left 1", patched(FIRST_IMAGE + 1, 1), GIF_READ_BAD_IMAGE_PLACE});
    cases.push_back({"image top 1", patched(FIRST_IMAGE + 3, 1), GIF_READ_BAD_IMAGE_PLACE});
    cases.push_back({"image narrower", patched(FIRST_IMAGE + 5, 15), GIF_READ_BAD_IMAGE_PLACE});
    cases.push_back({"image taller", patched(FIRST_IMAGE + 7, 17), GIF_READ_BAD_IMAGE_PLACE});
    {
        Bytes file = good;
        file[FIRST_IMAGE + 10] = 1;
        cases.push_back({"code size 1", file, GIF_READ_BAD_CODE_STREAM});
        file[FIRST_IMAGE + 10] = 9;
        cases.push_back({"code size 9", file, GIF_READ_BAD_CODE_STREAM});
    }
    // Clear code, then code 7, which nothing has defined yet.
    cases.push_back({"undefined code",
                     CByteBuilder().Screen(16, 16).Image(16, 16, {0x3C, 0x00}).Byte(0x3B).m_bytes,
                     GIF_READ_BAD_CODE_STREAM});
    // Clear, one white pixel, end: 255 pixels short.
    cases.push_back({"too few pixels",
                     CByteBuilder().Screen(16, 16).Image(16, 16, {0x4C, 0x01}).Byte(0x3B).m_bytes,
                     GIF_READ_BAD_CODE_STREAM});
    // Clear, then pixel 2 with a code size of 3 (codes 4 bits wide).
    cases.push_back(
        {"pixel 2", CByteBuilder().Screen(16, 16).Image(16, 16, {0x28, 0x09}, 3).Byte(0x3B).m_bytes,
         GIF_READ_BAD_PIXEL});
    {
        // The compressed buffer holds four times the frame block (16 × 2 bytes): 128 bytes.
        Bytes padded = white;
        padded.resize(128, 0);
        cases.push_back({"128 bytes of data",
                         CByteBuilder().Screen(16, 16).Image(16, 16, padded).Byte(0x3B).m_bytes,
                         GIF_READ_END});
        padded.push_back(0);
        cases.push_back({"129 bytes of data",
                         CByteBuilder().Screen(16, 16).Image(16, 16, padded).Byte(0x3B).m_bytes,
                         GIF_READ_DATA_TOO_LARGE});
    }
    {
        Bytes file = good;
        file.pop_back();
        cases.push_back({"no trailer", file, GIF_READ_TRUNCATED});
        file = CByteBuilder()
                   .Screen(16, 16)
                   .Control(1)
                   .Byte(0x2C)
                   .Word(0)
                   .Word(0)
                   .Word(16)
                   .Word(16)
                   .Byte(0)
                   .Byte(2)
                   .Byte(200)
                   .Append(white)
                   .m_bytes;
        cases.push_back({"sub-block longer than the file", file, GIF_READ_TRUNCATED});
        file = CByteBuilder().Screen(16, 16).Byte(0x21).Byte(0xFE).Byte(5).Text("abc").m_bytes;
        cases.push_back({"extension cut short", file, GIF_READ_TRUNCATED});
        file = CByteBuilder().Screen(16, 16, 0x80).m_bytes;
        file.resize(15);
        cases.push_back({"colour table cut short", file, GIF_READ_TRUNCATED});
    }
    {
        // Index 2 in an image whose local table has four colours.
        CPeerGifLayout layout{8, 2, 2, 8, false, "", false, {}};
        Bytes indices = PatternIndices(8, 2, 0);
        indices[9] = 2;
        layout.m_images.push_back({indices, 5, false, 4});
        cases.push_back({"index 2 from giflib", EncodeWithGiflib(layout), GIF_READ_BAD_PIXEL});
    }

    for (const Case& c : cases) {
        ASSERT_FALSE(c.file.empty()) << c.name;
        EXPECT_EQ(ReadWithOurReader(c.file).m_nStatus, c.status) << c.name;
    }
}

// Every cut of a valid file ends as a cut file; the sanitiser watches for reads past it.
TEST(GifReader, EveryTruncationIsReportedAsSuch) {
    const Bytes file = OurFile(17, 5, 2);
    for (std::size_t length = 0; length < file.size(); ++length) {
        const Bytes cut(file.begin(), file.begin() + static_cast<long>(length));
        EXPECT_EQ(ReadWithOurReader(cut).m_nStatus, GIF_READ_TRUNCATED) << length;
    }
}

TEST(GifReader, KeepsItsStatusAndChecksTheCallersBuffer) {
    const Bytes file = OurFile(17, 5, 1);
    CGifReader reader(file.data(), file.size());
    Bytes bits(StrideOf(17) * 5);
    int delay = -1;
    EXPECT_EQ(reader.ReadFrame(bits.data(), bits.size(), delay), GIF_READ_BAD_ARGUMENT)
        << "no screen read yet";
    ASSERT_EQ(reader.ReadScreen(), GIF_READ_OK);
    EXPECT_EQ(reader.GetFrameBytes(), bits.size());
    EXPECT_EQ(reader.ReadFrame(bits.data(), bits.size() - 1, delay), GIF_READ_BAD_ARGUMENT);
    EXPECT_EQ(reader.ReadFrame(bits.data(), bits.size(), delay), GIF_READ_OK);
    EXPECT_EQ(delay, 10);
    EXPECT_EQ(reader.ReadFrame(bits.data(), bits.size(), delay), GIF_READ_END);
    EXPECT_EQ(reader.ReadFrame(bits.data(), bits.size(), delay), GIF_READ_END);

    CGifReader empty(nullptr, 100);
    EXPECT_EQ(empty.ReadScreen(), GIF_READ_TRUNCATED);
}

// Stray bytes between blocks: as many as writers leave are passed over; a longer run (a
// header followed by zeros, say) is a damaged file, refused without reading it all.
TEST(GifReader, RefusesARunOfStrayBytesLongerThanWritersLeave) {
    const Bytes stream = EncodeStream(MakePicture(8, 2, 1, false), 8, 2);
    for (const std::size_t stray : {GIF_MAX_STRAY_BYTES, GIF_MAX_STRAY_BYTES + 1}) {
        CByteBuilder b;
        b.Screen(8, 2);
        b.m_bytes.insert(b.m_bytes.end(), stray, 0);
        b.Image(8, 2, stream);
        b.Byte(0x3B);
        const COurRead read = ReadWithOurReader(b.m_bytes);
        EXPECT_EQ(read.m_nStatus, stray > GIF_MAX_STRAY_BYTES ? GIF_READ_DAMAGED : GIF_READ_END)
            << stray;
        EXPECT_EQ(read.m_frames.size(), stray > GIF_MAX_STRAY_BYTES ? 0u : 1u);
    }
}
