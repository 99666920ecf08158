// The PNG sequence export: the BMP sequence's names (base + "%04d" + ".png"), each file a
// 1-bit greyscale PNG that libpng reads back to the frame's exact pixels; a failure leaves
// none of the files, a stop keeps those before it.
#include "ScratchFolder.h"
#include "ScriptedProgress.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

// The picture a PNG file holds, as libpng reads it without any conversion.
struct CPngPicture {
    bool bRead = false;
    png_uint_32 nWidth = 0;
    png_uint_32 nHeight = 0;
    int nBitDepth = 0;
    int nColourType = -1;
    std::vector<std::uint32_t> palette; // 0xRRGGBB
    std::vector<std::vector<std::uint8_t>> rows;

    bool IsBlack(int x, int y) const {
        return ((rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x / 8)] >>
                 (7 - x % 8)) &
                1) == 0;
    }
};

// libpng reports an error by jumping back to this setjmp, which then returns nonzero, so any read
// error makes the function return false, possibly with some fields and rows already filled.
bool ReadRows(png_structp png, png_infop info, std::FILE* file, CPngPicture& picture) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &picture.nWidth, &picture.nHeight, &picture.nBitDepth,
                 &picture.nColourType, nullptr, nullptr, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i)
            picture.palette.push_back(std::uint32_t{colours[i].red} << 16 |
                                      std::uint32_t{colours[i].green} << 8 | colours[i].blue);
    // No transforms are set, so each row stays packed at 1 bit per pixel, with png_get_rowbytes
    // bytes per row: width 9 gives 2 bytes, width 1024 gives 128.
    picture.rows.assign(picture.nHeight, std::vector<std::uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : picture.rows)
        png_read_row(png, row.data(), nullptr);
    // The chunks after the image data are read as well, so an error there also counts as a failed
    // read.
    png_read_end(png, nullptr);
    return true;
}

// A missing file returns a picture with bRead false. That false is how the failure test tells the
// leftover "old" text from a PNG.
CPngPicture ReadPng(const fs::path& path) {
    CPngPicture picture;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return picture;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    picture.bRead = ReadRows(png, info, file, picture);
    // The read structs are destroyed before the file is closed, because libpng was handed this
    // FILE* by png_init_io.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return picture;
}

// Black where (x * 7 + y * 3 + frame) % 5 == 0: every frame differs, and the pattern crosses
// every byte boundary of a row.
bool IsPatternBlack(int x, int y, int frame) {
    // Along a row the sum grows by 7, so a black pixel recurs every 5 pixels. With y 0, frame 0
    // blackens x = 0, 5, 10… and frame 1 shifts this to x = 2, 7, 12…, so neighbouring frames
    // never match.
    return (x * 7 + y * 3 + frame) % 5 == 0;
}

class PngExport : public ::testing::Test {
protected:
    std::set<std::string> ListFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Only the black pixels are set, so every other pixel keeps what AppendFrame gave it. The
    // readback checks expect those pixels to read as white.
    void MakeFrames(CTavimoroDoc& doc, int width, int height, int count) {
        doc.SetAnimSize(width, height);
        for (int i = 0; i < count; ++i) {
            doc.AppendFrame();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (IsPatternBlack(x, y, i))
                        doc.GetFrameDC(i)->SetPixel(x, y, CR_BLACK);
        }
        // The flag is cleared so the test can check that exporting leaves it clear.
        doc.SetModifiedFlag(false);
    }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    CScratchFolder m_scratch{"tvm-pngx-"};
    // m_dir refers into m_scratch, so m_scratch must stay declared first and be built before it.
    const std::filesystem::path& m_dir = m_scratch.GetPath();
};

} // namespace

TEST_F(PngExport, EveryFrameIsAOneBitGreyPngOfItsExactPixels) {
    // Widths on both sides of byte and 16-bit row boundaries, and the largest frame.
    const std::pair<int, int> sizes[] = {{8, 8},  {9, 3},   {15, 2},    {16, 1},
                                         {33, 5}, {100, 4}, {160, 120}, {1024, 3}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        CTavimoroDoc doc;
        MakeFrames(doc, width, height, 2);
        const std::string base = "s" + std::to_string(width);
        // Given "s9.png", the ".png" is dropped and a four-digit frame index is added, giving
        // s90000.png and s90001.png.
        const CFileResult result = doc.ExportPngs(PathOf(base + ".png"));
        ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
        EXPECT_FALSE(doc.IsModified());
        for (int i = 0; i < 2; ++i) {
            // Writing "000" plus the index gives four digits only for frames 0 to 9, which is
            // enough for the two frames made here.
            const CPngPicture png = ReadPng(m_dir / (base + "000" + std::to_string(i) + ".png"));
            ASSERT_TRUE(png.bRead);
            EXPECT_EQ(png.nWidth, static_cast<png_uint_32>(width));
            EXPECT_EQ(png.nHeight, static_cast<png_uint_32>(height));
            EXPECT_EQ(png.nBitDepth, 1);
            EXPECT_EQ(png.nColourType, PNG_COLOR_TYPE_GRAY);
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    wrong += png.IsBlack(x, y) != IsPatternBlack(x, y, i);
            // Counting the mismatches instead of asserting each pixel keeps a bad frame to one
            // failure message, even for 1024 × 3.
            EXPECT_EQ(wrong, 0) << "frame " << i;
        }
    }
}

// Other colours than black and white: a 1-bit palette of ink then paper over the same rows;
// black and white asked for explicitly keep the documented grey files byte for byte.
TEST_F(PngExport, ColoursMakeATwoEntryPaletteOverTheSamePixels) {
    CTavimoroDoc doc;
    MakeFrames(doc, 33, 5, 2);
    const CExportColours colours{0x336699, 0xFFEECC};
    ASSERT_TRUE(doc.ExportPngs(PathOf("c.png"), colours).IsOk());
    for (int i = 0; i < 2; ++i) {
        const CPngPicture png = ReadPng(m_dir / ("c000" + std::to_string(i) + ".png"));
        ASSERT_TRUE(png.bRead);
        EXPECT_EQ(png.nBitDepth, 1);
        EXPECT_EQ(png.nColourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(png.palette, (std::vector<std::uint32_t>{0x336699, 0xFFEECC}));
        int wrong = 0;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 33; ++x)
                wrong += png.IsBlack(x, y) != IsPatternBlack(x, y, i);
        EXPECT_EQ(wrong, 0) << "frame " << i;
    }

    ASSERT_TRUE(doc.ExportPngs(PathOf("d.png")).IsOk());
    // Default-constructed colours must write the same bytes as an export with no colours at all.
    // Frame 1 of each is compared.
    ASSERT_TRUE(doc.ExportPngs(PathOf("e.png"), CExportColours{}).IsOk());
    auto read = [this](const std::string& name) {
        std::ifstream file(m_dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    EXPECT_EQ(read("e0001.png"), read("d0001.png"));
}

TEST_F(PngExport, NamesTheFilesAsTheBmpSequenceDoes) {
    CTavimoroDoc doc;
    MakeFrames(doc, 16, 4, 3);
    fs::create_directories(m_dir / "old.files");
    ASSERT_TRUE(doc.ExportPngs(PathOf("a.png")).IsOk());
    // The dot in the folder name "old.files" must not be taken as the extension: the name has
    // none, and the files become walk0000.png and onward inside that folder.
    ASSERT_TRUE(doc.ExportPngs(PathOf("old.files/walk")).IsOk());
    ASSERT_TRUE(doc.ExportBitmaps(PathOf("a.bmp")).IsOk());
    // ListFiles reads only the top level, so the folder shows up as one entry and its contents are
    // checked below.
    EXPECT_EQ(ListFiles(),
              (std::set<std::string>{"a0000.png", "a0001.png", "a0002.png", "a0000.bmp",
                                     "a0001.bmp", "a0002.bmp", "old.files"}));
    for (const char* name : {"walk0000.png", "walk0001.png", "walk0002.png"})
        EXPECT_TRUE(fs::is_regular_file(m_dir / "old.files" / name)) << name;
}

TEST_F(PngExport, AFailureLeavesNoPartOfTheSequence) {
    CTavimoroDoc doc;
    MakeFrames(doc, 16, 4, 3);
    std::ofstream(m_dir / "b0000.png") << "old";
    // This folder in place of frame 1's file makes the second write fail after the first frame
    // could have been written.
    fs::create_directories(m_dir / "b0001.png"); // no file can replace a folder
    const CFileResult result = doc.ExportPngs(PathOf("b.png"));
    EXPECT_FALSE(result.IsOk());
    EXPECT_NE(result.m_strMessage.find("b0001.png"), std::string::npos) << result.m_strMessage;
    EXPECT_FALSE(ReadPng(m_dir / "b0000.png").bRead) << "the file before it was replaced";
    // The 3 bytes are "old". The file still holding them shows that b0000.png was not overwritten
    // before the whole sequence was known to succeed.
    EXPECT_EQ(fs::file_size(m_dir / "b0000.png"), 3u);
    EXPECT_TRUE(fs::is_directory(m_dir / "b0001.png"));
    // Nor any temporary.
    EXPECT_EQ(ListFiles(), (std::set<std::string>{"b0000.png", "b0001.png"}));

    // A missing parent folder fails the export, and the export does not create that folder.
    EXPECT_FALSE(doc.ExportPngs(PathOf("gone/c.png")).IsOk());
    EXPECT_FALSE(fs::exists(m_dir / "gone"));
}

TEST_F(PngExport, AStopKeepsTheFilesWrittenBeforeIt) {
    CTavimoroDoc doc;
    MakeFrames(doc, 16, 4, 3);
    // The scripted progress stops the export after two frames. The stopped export returns
    // ECANCELED, and the two files already written stay.
    CScriptedProgress progress(2);
    const CFileResult result = doc.ExportPngs(PathOf("d.png"), &progress);
    EXPECT_EQ(result.m_nError, ECANCELED);
    EXPECT_EQ(ListFiles(), (std::set<std::string>{"d0000.png", "d0001.png"}));
}
