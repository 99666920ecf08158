// The BMP sequence export: one file a frame under base + "%04d" + ".bmp", the frames' own
// pictures in order, the base name taken from the file name only, and the first failing
// file ending the export with its reason.
#include "BmpCodec.h"
#include "ScratchFolder.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

class BmpExport : public ::testing::Test {
protected:
    // The names of every file below the folder, relative to it.
    std::set<std::string> ListFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir))
            if (entry.is_regular_file())
                names.insert(fs::relative(entry.path(), m_dir).string());
        return names;
    }
    static std::vector<std::uint8_t> ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A document of count frames, frame i with a black pixel at (i, 0) and at the
    // bottom-right corner.
    void MakeFrames(int width, int height, int count) {
        m_doc.SetAnimSize(width, height);
        for (int i = 0; i < count; ++i) {
            m_doc.AppendFrame();
            m_doc.GetFrameDC(i)->SetPixel(i, 0, CR_BLACK);
            m_doc.GetFrameDC(i)->SetPixel(width - 1, height - 1, CR_BLACK);
        }
        m_doc.SetModifiedFlag(false);
    }

    CScratchFolder m_scratch{"tvm-bmpx-"};
    const std::filesystem::path& m_dir = m_scratch.GetPath();
    CTavimoroDoc m_doc;
};

} // namespace

TEST_F(BmpExport, WritesEveryFrameAsItsOwnNumberedFile) {
    MakeFrames(160, 120, 3);
    const CFileResult result = m_doc.ExportBitmaps((m_dir / "a.bmp").string());
    ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
    EXPECT_EQ(ListFiles(), (std::set<std::string>{"a0000.bmp", "a0001.bmp", "a0002.bmp"}));
    EXPECT_FALSE(m_doc.IsModified());

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const std::vector<std::uint8_t> file =
            ReadAll(m_dir / ("a000" + std::to_string(i) + ".bmp"));
        ASSERT_EQ(file.size(), 57654u);
        // Rows are stored bottom-up: frame row 0 is the last row of the pixel data.
        const std::size_t topRow = 54 + 480 * 119;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(file[topRow + 3 * x], x == i ? 0x00 : 0xFF) << "x " << x;
        EXPECT_EQ(file[54 + 3 * 159], 0x00); // bottom-right, in the first stored row

        CMonoPicture picture;
        ASSERT_EQ(DecodeBmp(file.data(), file.size(), picture), BMP_OK);
        const CBitmap& frame = *m_doc.GetFrameBitmap(i);
        for (int y = 0; y < 120; ++y)
            ASSERT_EQ(0, std::memcmp(picture.m_bits.data() + y * 20, frame.GetRow(y), 20)) << y;
    }
}

TEST_F(BmpExport, SmallFramesHaveFillBytesInTheirRows) {
    MakeFrames(5, 2, 1);
    ASSERT_TRUE(m_doc.ExportBitmaps((m_dir / "tiny.bmp").string()).IsOk());
    const std::vector<std::uint8_t> file = ReadAll(m_dir / "tiny0000.bmp");
    ASSERT_EQ(file.size(), 86u);
    // Stored row 0 is frame row 1: white, white, white, white, black, then the fill byte.
    const std::vector<std::uint8_t> bottom(file.begin() + 54, file.begin() + 70);
    EXPECT_EQ(bottom, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST_F(BmpExport, TheBaseNameLosesOnlyTheFileNamesExtension) {
    fs::create_directories(m_dir / "old.files");
    struct Case {
        const char* chosen;
        const char* first;
    };
    for (const Case c : {Case{"walk.bmp", "walk0000.bmp"}, Case{"walk", "walk0000.bmp"},
                         Case{"old.files/walk", "old.files/walk0000.bmp"},
                         Case{"old.files/run.bmp", "old.files/run0000.bmp"},
                         Case{"jump.tar.bmp", "jump.tar0000.bmp"}, Case{".hop", ".hop0000.bmp"}}) {
        SCOPED_TRACE(c.chosen);
        CTavimoroDoc doc;
        doc.OnNewDocument();
        const CFileResult result = doc.ExportBitmaps((m_dir / c.chosen).string());
        ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
        EXPECT_TRUE(fs::is_regular_file(m_dir / c.first));
        EXPECT_EQ(ListFiles().size(), 1u);
        fs::remove(m_dir / c.first);
    }
}

TEST_F(BmpExport, NoFramesWriteNoFile) {
    ASSERT_EQ(m_doc.GetFrameCount(), 0);
    EXPECT_TRUE(m_doc.ExportBitmaps((m_dir / "none.bmp").string()).IsOk());
    EXPECT_TRUE(ListFiles().empty());
}

TEST_F(BmpExport, ReplacesOldFilesAndStopsAtTheFirstFailure) {
    MakeFrames(16, 8, 3);
    std::ofstream(m_dir / "b0000.bmp") << "old";
    // A folder where frame 1's file must go cannot be replaced by a file.
    fs::create_directories(m_dir / "b0001.bmp");
    const CFileResult result = m_doc.ExportBitmaps((m_dir / "b.bmp").string());
    EXPECT_FALSE(result.IsOk());
    EXPECT_NE(result.m_strMessage.find("b0001.bmp"), std::string::npos) << result.m_strMessage;
    EXPECT_EQ(fs::file_size(m_dir / "b0000.bmp"), GetBmpFileSize(16, 8));
    EXPECT_FALSE(fs::exists(m_dir / "b0002.bmp"));
    // Nothing half-written is left behind.
    EXPECT_EQ(ListFiles(), (std::set<std::string>{"b0000.bmp"}));
}

TEST_F(BmpExport, AMissingFolderIsReported) {
    MakeFrames(16, 8, 2);
    const CFileResult result = m_doc.ExportBitmaps((m_dir / "gone" / "c.bmp").string());
    EXPECT_FALSE(result.IsOk());
    EXPECT_FALSE(result.m_strMessage.empty());
    EXPECT_TRUE(ListFiles().empty());
}
