// The compositor: any GIF drawn into full frames. Partial images, the four disposal
// methods, transparency, local and global tables, interlace, files giflib compresses, and
// damaged files refused without reading past the end.
#include "GifCompositor.h"
#include "ColourGifBuilder.h"
#include "GifTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace colourgif;

namespace {

Rgb At(const CRgbPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.GetPixel(x, y);
    return {p[0], p[1], p[2]};
}

std::vector<CRgbPicture> ComposeAll(CGifCompositor& compositor, bool bTwoTone = false) {
    std::vector<CRgbPicture> frames;
    CRgbPicture picture;
    while (compositor.ComposeNext(picture, bTwoTone) == GIF_READ_OK)
        frames.push_back(picture);
    return frames;
}

} // namespace

TEST(GifCompositor, DrawsPartialImagesWithTheirDisposalsTablesAndTransparency) {
    // 6 x 4, four colours; then a 2 x 2 patch with its own table and a transparent index,
    // cleared afterwards (2); a strip running off the right edge, put back afterwards (3);
    // one blue pixel.
    Bytes full;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            full.push_back(static_cast<std::uint8_t>((x + y) % 4));
    const std::vector<Rgb> global{BLACK, WHITE, RED, BLUE};
    const Bytes file = BuildGif(
        6, 4, global,
        {CImageSpec{0, 0, 6, 4, full, 1, -1, {}, false, 5},
         CImageSpec{1, 1, 2, 2, {0, 3, 1, 0}, 2, 3, {GREEN, YELLOW, BLACK, BLACK}, false, 7},
         CImageSpec{4, 3, 3, 1, {2, 2, 2}, 3, -1, {}, false, 9},
         CImageSpec{0, 0, 1, 1, {3}, 0, -1, {}, false, 11}});

    CGifCompositor compositor;
    ASSERT_EQ(compositor.Scan(file.data(), file.size()), GIF_READ_OK);
    EXPECT_EQ(compositor.GetWidth(), 6);
    EXPECT_EQ(compositor.GetHeight(), 4);
    EXPECT_FALSE(compositor.IsTwoColour());
    const std::vector<CRgbPicture> frames = ComposeAll(compositor);
    ASSERT_EQ(frames.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frames[static_cast<std::size_t>(i)].m_nWidth, 6);
        EXPECT_EQ(compositor.GetDelay(i), 5 + 2 * i);
    }

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(frames[0], x, y), global[static_cast<std::size_t>((x + y) % 4)]);
    // The patch in its own colours; its transparent pixel shows the frame below.
    EXPECT_EQ(At(frames[1], 1, 1), GREEN);
    EXPECT_EQ(At(frames[1], 2, 1), global[3]);
    EXPECT_EQ(At(frames[1], 1, 2), YELLOW);
    EXPECT_EQ(At(frames[1], 0, 0), BLACK);
    // Disposal 2: the patch's rectangle is paper; the strip is cut at the edge.
    for (const auto& [x, y] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}})
        EXPECT_EQ(At(frames[2], x, y), WHITE) << x << "," << y;
    EXPECT_EQ(At(frames[2], 4, 3), RED);
    EXPECT_EQ(At(frames[2], 5, 3), RED);
    EXPECT_EQ(At(frames[2], 3, 3), global[2]);
    // Disposal 3: what was under the strip comes back.
    EXPECT_EQ(At(frames[3], 4, 3), global[3]);
    EXPECT_EQ(At(frames[3], 5, 3), global[0]);
    EXPECT_EQ(At(frames[3], 1, 1), WHITE);
    EXPECT_EQ(At(frames[3], 0, 0), BLUE);

    // Going back starts again from the first frame.
    compositor.Rewind();
    EXPECT_EQ(ComposeAll(compositor).size(), 4u);
    EXPECT_EQ(compositor.GetNextFrame(), 4);
}

TEST(GifCompositor, PutsInterlacedRowsInOrderAndReadsTwoColourTablesAsBlackAndWhite) {
    Bytes rows;
    for (int y = 0; y < 11; ++y)
        rows.push_back(static_cast<std::uint8_t>(y % 3 == 0 ? 0 : 1));
    // A two-colour table that lists its lighter colour first, on a screen larger than the
    // image: the paper around it stays white.
    const Bytes file =
        BuildGif(2, 12, {YELLOW, BLUE}, {CImageSpec{1, 0, 1, 11, rows, 0, -1, {}, true, 0}});
    CGifCompositor compositor;
    ASSERT_EQ(compositor.Scan(file.data(), file.size()), GIF_READ_OK);
    EXPECT_TRUE(compositor.IsTwoColour());
    const std::vector<CRgbPicture> colours = ComposeAll(compositor);
    compositor.Rewind();
    const std::vector<CRgbPicture> tones = ComposeAll(compositor, true);
    ASSERT_EQ(colours.size(), 1u);
    ASSERT_EQ(tones.size(), 1u);
    for (int y = 0; y < 11; ++y) {
        EXPECT_EQ(At(colours[0], 1, y), y % 3 == 0 ? YELLOW : BLUE) << y;
        EXPECT_EQ(At(tones[0], 1, y), y % 3 == 0 ? WHITE : BLACK) << y;
        EXPECT_EQ(At(tones[0], 0, y), WHITE);
    }
    EXPECT_EQ(At(tones[0], 1, 11), WHITE);
}

// An image may run past the screen's edges, or claim a size far beyond what its stream
// holds: what lies on the screen is drawn, whatever order the rows come in.
TEST(GifCompositor, ImagesLargerThanTheScreenDrawTheirVisiblePart) {
    // Rows 0..7 of a 2-wide image below row 2 of a 2 x 5 screen: rows 0, 1 and 2 show.
    Bytes rows;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 2; ++x)
            rows.push_back(static_cast<std::uint8_t>((x + y) % 2 ? 2 : 3));
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "in order");
        const Bytes file = BuildGif(2, 5, {BLACK, WHITE, RED, BLUE},
                                    {CImageSpec{0, 2, 2, 8, rows, 0, -1, {}, interlaced, 0}});
        CGifCompositor compositor;
        ASSERT_EQ(compositor.Scan(file.data(), file.size()), GIF_READ_OK);
        const std::vector<CRgbPicture> frames = ComposeAll(compositor);
        ASSERT_EQ(frames.size(), 1u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(At(frames[0], x, y), y < 2             ? WHITE
                                               : (x + y - 2) % 2 ? RED
                                                                 : BLUE)
                    << x << "," << y;
    }

    // 65535 x 65535 declared, three pixels sent; and an image wholly right of the screen.
    const Bytes huge = BuildGif(4, 2, {BLACK, WHITE},
                                {CImageSpec{0, 0, 65535, 65535, {0, 1, 0}, 0, -1, {}, false, 0},
                                 CImageSpec{4, 0, 2, 2, {0, 0, 0, 0}, 0, -1, {}, false, 0}});
    CGifCompositor compositor;
    ASSERT_EQ(compositor.Scan(huge.data(), huge.size()), GIF_READ_OK);
    const std::vector<CRgbPicture> frames = ComposeAll(compositor);
    ASSERT_EQ(frames.size(), 2u);
    const Rgb first[4] = {BLACK, WHITE, BLACK, WHITE};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(At(frames[0], x, 0), first[x]) << x;
        EXPECT_EQ(At(frames[1], x, 0), first[x]) << x;
        EXPECT_EQ(At(frames[1], x, 1), WHITE) << x;
    }
}

TEST(GifCompositor, DecodesWhatGiflibCompressesInAllItsColours) {
    // Random indices fill the code table, so giflib clears and starts over within the image.
    const int width = 200;
    const int height = 100;
    Bytes indices(static_cast<std::size_t>(width) * height);
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(i % 500 < 250 ? rng() % 256 : (i / 13) % 256);
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i),
                                                static_cast<GifByteType>(255 - i),
                                                static_cast<GifByteType>(i * 7)};
    Bytes file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, giftest::WriteToMemory, &error);
    ASSERT_NE(gif, nullptr);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    ASSERT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr), GIF_OK);
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(EGifPutLine(gif, indices.data() + y * width, width), GIF_OK);
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);

    CGifCompositor compositor;
    ASSERT_EQ(compositor.Scan(file.data(), file.size()), GIF_READ_OK);
    const std::vector<CRgbPicture> frames = ComposeAll(compositor);
    ASSERT_EQ(frames.size(), 1u);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const GifColorType& c = colours[indices[static_cast<std::size_t>(y * width + x)]];
            ASSERT_EQ(At(frames[0], x, y), (Rgb{c.Red, c.Green, c.Blue})) << x << "," << y;
        }
}

TEST(GifCompositor, RefusesDamagedFilesAtEveryCutWithoutReadingPastTheEnd) {
    const Bytes good = BuildGif(4, 3, {BLACK, WHITE, RED, BLUE},
                                {CImageSpec{0, 0, 4, 3, Bytes(12, 2), 0, -1, {}, false, 0},
                                 CImageSpec{1, 1, 2, 1, {3, 3}, 0, -1, {GREEN, RED}, false, 3}});
    CGifCompositor compositor;
    ASSERT_EQ(compositor.Scan(good.data(), good.size()), GIF_READ_OK);
    // Every cut before the trailer is short, each read as a buffer of exactly its size.
    for (std::size_t size = 0; size < good.size(); ++size) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(compositor.Scan(cut.data(), cut.size()), GIF_READ_TRUNCATED) << size;
    }

    struct Case {
        const char* name;
        Bytes file;
        EGifReadStatus status;
    };
    Bytes wide = good;
    wide[6] = 0x01;
    wide[7] = 0x04;
    // A code above the next free one right after the first pixel.
    CByteBuilder badCode;
    badCode.Text("GIF89a").Word(2).Word(1).Byte(0).Byte(0).Byte(0);
    badCode.Byte(0x2C).Word(0).Word(0).Word(2).Word(1).Byte(0).Byte(2);
    badCode.SubBlocks({0xC4, 0x01}).Byte(0x3B); // clear, 0, then code 7 with 6 next
    CByteBuilder codeSize;
    codeSize.Text("GIF89a").Word(1).Word(1).Byte(0).Byte(0).Byte(0);
    codeSize.Byte(0x2C).Word(0).Word(0).Word(1).Word(1).Byte(0).Byte(9).SubBlocks({0}).Byte(0x3B);
    for (const Case& c : {Case{"side 1025", wide, GIF_READ_BAD_SCREEN},
                          Case{"code size 9", codeSize.m_bytes, GIF_READ_BAD_CODE_STREAM}}) {
        EXPECT_EQ(compositor.Scan(c.file.data(), c.file.size()), c.status) << c.name;
    }
    ASSERT_EQ(compositor.Scan(badCode.m_bytes.data(), badCode.m_bytes.size()), GIF_READ_OK);
    CRgbPicture picture;
    EXPECT_EQ(compositor.ComposeNext(picture), GIF_READ_BAD_CODE_STREAM);
    EXPECT_EQ(compositor.ComposeNext(picture), GIF_READ_BAD_CODE_STREAM) << "the status stays";
}

TEST(GifCompositor, AStreamThatStopsEarlyDrawsAsFarAsItGoes) {
    // Three of six pixels, then the end code: the rest shows the paper.
    CByteBuilder b;
    b.Text("GIF89a").Word(3).Word(2).Byte(0x81).Byte(0).Byte(0);
    Table(b, {BLACK, WHITE, RED, BLUE});
    b.Byte(0x2C).Word(0).Word(0).Word(3).Word(2).Byte(0).Byte(2);
    b.SubBlocks(EncodePlain({2, 3, 2}, 2)).Byte(0x3B);
    CGifCompositor compositor;
    ASSERT_EQ(compositor.Scan(b.m_bytes.data(), b.m_bytes.size()), GIF_READ_OK);
    CRgbPicture picture;
    ASSERT_EQ(compositor.ComposeNext(picture), GIF_READ_OK);
    EXPECT_EQ(At(picture, 0, 0), RED);
    EXPECT_EQ(At(picture, 1, 0), BLUE);
    EXPECT_EQ(At(picture, 2, 0), RED);
    EXPECT_EQ(At(picture, 0, 1), WHITE);
    EXPECT_EQ(compositor.ComposeNext(picture), GIF_READ_END);
}

// An image far wider and taller than the screen, placed off its corner, in rows in order
// and interlaced: what shows is its own pixels at their places, whether the file is held in
// memory or pulled from a stream and rewound; only the screen's columns are ever unwound.
TEST(GifCompositor, AHugeImageShowsItsOwnPixelsWhereverItsRowsComeFrom) {
    const int width = 300;
    const int height = 41;
    const int left = 3;
    const int top = 2;
    auto index = [](int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 3) % 4); };
    Bytes indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(index(x, y));
    const std::vector<Rgb> table{BLACK, WHITE, RED, BLUE};
    for (const bool interlaced : {false, true}) {
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(std::string(interlaced ? "interlaced" : "in order") +
                         (streamed ? ", streamed" : ", in memory"));
            const Bytes file =
                BuildGif(16, 16, table,
                         {CImageSpec{left, top, width, height, indices, 0, -1, {}, interlaced, 0}});
            CGifCompositor compositor;
            std::size_t pos = 0;
            int rewinds = 0;
            if (streamed)
                ASSERT_EQ(compositor.Scan(
                              [&](std::uint8_t* data, std::size_t size) {
                                  const std::size_t n = std::min(size, file.size() - pos);
                                  std::copy_n(file.begin() + static_cast<long>(pos), n, data);
                                  pos += n;
                                  return n;
                              },
                              [&] {
                                  pos = 0;
                                  ++rewinds;
                                  return true;
                              }),
                          GIF_READ_OK);
            else
                ASSERT_EQ(compositor.Scan(file.data(), file.size()), GIF_READ_OK);
            const std::vector<CRgbPicture> frames = ComposeAll(compositor);
            ASSERT_EQ(frames.size(), 1u);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ(At(frames[0], x, y),
                              x < left || y < top ? WHITE : table[index(x - left, y - top)])
                        << x << "," << y;
            EXPECT_EQ(rewinds, streamed ? 1 : 0);
        }
    }
}

// A few stray bytes between blocks are passed over, as writers leave them; a run longer
// than any writer leaves is a damaged file, refused without reading on.
TEST(GifCompositor, PassesOverAFewStrayBytesAndRefusesARunOfThem) {
    for (const std::size_t stray : {GIF_MAX_STRAY_BYTES, GIF_MAX_STRAY_BYTES + 1}) {
        CByteBuilder b;
        b.Text("GIF89a").Word(2).Word(1).Byte(0x80).Byte(0).Byte(0);
        Table(b, {BLACK, WHITE});
        b.m_bytes.insert(b.m_bytes.end(), stray, 0);
        b.Byte(0x2C).Word(0).Word(0).Word(2).Word(1).Byte(0).Byte(2);
        b.SubBlocks(EncodePlain({0, 1}, 2)).Byte(0x3B);
        CGifCompositor compositor;
        EXPECT_EQ(compositor.Scan(b.m_bytes.data(), b.m_bytes.size()),
                  stray > GIF_MAX_STRAY_BYTES ? GIF_READ_DAMAGED : GIF_READ_OK)
            << stray;
        // Drawn in one pass the same way.
        std::size_t pos = 0;
        const Bytes& file = b.m_bytes;
        ASSERT_EQ(compositor.Open([&](std::uint8_t* data, std::size_t size) {
            const std::size_t n = std::min(size, file.size() - pos);
            std::copy_n(file.begin() + static_cast<long>(pos), n, data);
            pos += n;
            return n;
        }),
                  GIF_READ_OK);
        CRgbPicture picture;
        EXPECT_EQ(compositor.ComposeNext(picture),
                  stray > GIF_MAX_STRAY_BYTES ? GIF_READ_DAMAGED : GIF_READ_OK)
            << stray;
        EXPECT_LE(pos, file.size());
    }
}
