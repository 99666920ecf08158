/*
 * Checks how ImportAnimation brings a .tvm file's frames into a document of five 16 × 4 frames,
 * each marked at (i, 0) so that moved frames can be told apart. SetUp builds that document, Write
 * puts builder bytes into a per-test folder, ThreeFrames makes a file of each version, and Dot
 * reads a pixel. Versions 2 and 3 append and take the file's default time, while versions 0 and 1
 * insert before the active frame. Refused files change nothing, and a file that breaks off keeps
 * what was read.
 */
#include "TavimoroDoc.h"
#include "TvmFileBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class ImportAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed is the same for the whole run, so the test name is what keeps each
        // test's folder apart; TearDown removes the folder with everything written into it.
        m_dir = std::filesystem::temp_directory_path() /
                ("tvm-import-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // Five frames of 16 × 4, frame i marked at (i, 0); default time 10; one memory entry.
        m_doc.SetAnimSize(16, 4);
        m_doc.OnNewDocument();
        // OnNewDocument leaves one frame, so four appends make the five frames every test counts
        // from.
        for (int i = 1; i < 5; ++i)
            m_doc.AppendFrame();
        for (int i = 0; i < 5; ++i)
            m_doc.GetFrameDC(i)->SetPixel(i, 0, CR_BLACK);
        m_doc.StoreInMemory(0);
        // Cleared after the setup drawing so each test sees only the flag that the import itself
        // sets.
        m_doc.SetModifiedFlag(false);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The default name is the one the refused other-size case expects inside its message.
    std::string Write(const std::vector<std::uint8_t>& bytes, const char* name = "other.tvm") {
        const auto path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Three frames with dots in row 3 at x = 10, 11, 12 and times 1, 2, 3.
    CTvmFileBuilder ThreeFrames(int version, int width = 16) {
        CTvmFileBuilder file;
        // Default time 7 differs from the document's 10, and the last argument is 1 only for
        // version 3, the one version that gets a MemoryRecord below.
        file.Header(version, 3, width, 4, 7, version == 3 ? 1 : 0);
        for (int i = 0; i < 3; ++i) {
            const auto bits = FrameBlockWithDot(width, 4, 10 + i, 3);
            // Versions 0 and 2 get LZW-coded frames, 1 and 3 raw records; frame i gets time i + 1.
            if (version == 0 || version == 2)
                file.LzwFrame(version, i + 1, bits, width, 4);
            else
                file.RawFrame(i + 1, bits);
        }
        if (version == 3)
            file.MemoryRecord(FrameBlockWithDot(width, 4, 15, 3));
        return file;
    }
    bool Dot(int frame, int x, int y) {
        return m_doc.GetFrameDC(frame)->GetPixel(x, y) == CR_BLACK;
    }

    std::filesystem::path m_dir;
    CTavimoroDoc m_doc;
};

} // namespace

TEST_F(ImportAnimation, VersionThreeAppendsTakesDefaultAndMemory) {
    // Active frame 2, yet version 3 appends: the file's frames land at 5 to 7 and frame 2 keeps
    // its own dot.
    m_doc.ImportAnimation(Write(ThreeFrames(3).bytes), 2);
    ASSERT_EQ(m_doc.GetFrameCount(), 8);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Dot(5 + i, 10 + i, 3));
        EXPECT_EQ(m_doc.GetFrameTime(5 + i), i + 1);
    }
    EXPECT_TRUE(Dot(2, 2, 0));
    EXPECT_EQ(m_doc.GetDefaultTime(), 7);
    ASSERT_EQ(m_doc.GetMemoryList().size(), 2u);
    EXPECT_EQ(m_doc.GetMemoryBitmap(1)->GetBitmapDimension(), CSize(16, 4));
    EXPECT_TRUE(m_doc.IsModified()) << "the imported frames are a change to save";
}

TEST_F(ImportAnimation, VersionOneInsertsBeforeTheActiveFrameInFileOrder) {
    // Version 1 inserts at the active index: imported frames at 2 to 4, the old frame 2 pushed to
    // 5, default time and memory untouched.
    m_doc.ImportAnimation(Write(ThreeFrames(1).bytes), 2);
    ASSERT_EQ(m_doc.GetFrameCount(), 8);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Dot(2 + i, 10 + i, 3)) << i;
    EXPECT_TRUE(Dot(5, 2, 0)) << "the formerly active frame follows the imported ones";
    EXPECT_EQ(m_doc.GetDefaultTime(), 10);
    EXPECT_EQ(m_doc.GetMemoryList().size(), 1u);
}

TEST_F(ImportAnimation, CompressedVersionsDecodeAndPlaceByVersion) {
    // Imported at frame 0, yet the last file frame ends at 7 (5 + 2), so version 2 appends like
    // version 3.
    m_doc.ImportAnimation(Write(ThreeFrames(2).bytes), 0);
    ASSERT_EQ(m_doc.GetFrameCount(), 8);
    EXPECT_TRUE(Dot(7, 12, 3));
    EXPECT_EQ(m_doc.GetFrameTime(7), 3);
    EXPECT_EQ(m_doc.GetDefaultTime(), 7);
    // Version 0 inserts at 1: imported frames at 1 to 3 and the old frame 1 moved to 4, for 8 + 3
    // = 11 frames.
    m_doc.ImportAnimation(Write(ThreeFrames(0).bytes), 1);
    ASSERT_EQ(m_doc.GetFrameCount(), 11);
    EXPECT_TRUE(Dot(1, 10, 3));
    EXPECT_TRUE(Dot(3, 12, 3));
    EXPECT_TRUE(Dot(4, 1, 0));
}

TEST_F(ImportAnimation, RefusedFilesAreReportedAndChangeNothing) {
    const std::string missing = (m_dir / "missing.tvm").string();
    auto unknown = ThreeFrames(3).bytes;
    unknown[11] = '9'; // TAVIMORO009
    struct CCase {
        const char* name;
        std::string path;
        std::string message;
    };
    const CCase cases[] = {
        {"other size", Write(ThreeFrames(3, 32).bytes),
         (m_dir / "other.tvm").string() +
             " is 32 x 4 pixels and this animation 16 x 4.\nOnly an animation of the same size "
             "can be imported."},
        {"missing", missing, missing + " was not found."},
        {"unknown magic", Write(unknown, "unknown.tvm"), "Unexpected file format."},
        {"cut in the header", Write({11, 'T', 'A'}, "cut.tvm"), "Unexpected file format."},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CFileResult result = m_doc.ImportAnimation(c.path, 2);
        EXPECT_FALSE(result.IsOk());
        EXPECT_EQ(result.m_strMessage, c.message);
        EXPECT_EQ(m_doc.GetFrameCount(), 5);
        EXPECT_EQ(m_doc.GetDefaultTime(), 10);
        EXPECT_EQ(m_doc.GetMemoryList().size(), 1u);
        EXPECT_FALSE(m_doc.IsModified());
    }
}

TEST_F(ImportAnimation, AFileThatBreaksOffKeepsTheFramesBeforeTheBreakAndSaysSo) {
    auto truncated = ThreeFrames(1).bytes;
    // Only the first two records survive; inserted at 1 they take frames 1 and 2 and the old frame
    // 1 moves to 3, so 5 + 2 = 7.
    truncated.erase(truncated.end() - 5, truncated.end()); // the third record is cut
    const std::string path = Write(truncated);
    const CFileResult result = m_doc.ImportAnimation(path, 1);
    EXPECT_FALSE(result.IsOk());
    EXPECT_EQ(result.m_strMessage,
              path + " ends unexpectedly.\nThe frames read before that point were imported.");
    EXPECT_EQ(m_doc.GetFrameCount(), 7);
    EXPECT_TRUE(Dot(1, 10, 3));
    EXPECT_TRUE(Dot(2, 11, 3));
    EXPECT_TRUE(Dot(3, 1, 0));
    EXPECT_TRUE(m_doc.IsModified()) << "the frames that came in are a change to save";

    // An oversized record is no animation data: the frames before it stay all the same.
    CTvmFileBuilder oversized;
    // Version 3 with four frames declared; the 100-byte fourth record is refused after three good
    // frames, which are appended as 7 to 9 for 10 frames, and the header's default time 7 still
    // replaces 10.
    oversized.Header(3, 4, 16, 4, 7);
    for (int i = 0; i < 3; ++i)
        oversized.RawFrame(i + 1, FrameBlockWithDot(16, 4, 10 + i, 3));
    oversized.RawFrame(4, std::vector<std::uint8_t>(100, 0xFF));
    EXPECT_EQ(m_doc.ImportAnimation(Write(oversized.bytes), 1).m_strMessage,
              "Unexpected file format.\nThe frames read before that point were imported.");
    EXPECT_EQ(m_doc.GetFrameCount(), 10);
    EXPECT_EQ(m_doc.GetDefaultTime(), 7);
}
