/*
 * Saves and opens documents in a scratch folder. Each test starts from a new document with two
 * frames and one black pixel at (3, 4) on the second frame. The round trip checks file size,
 * title, path and the modified flag on both documents. The failure tests check that a failed open
 * leaves frames, flag and title as they were, and that a failed save leaves the old file in place,
 * adds no file and keeps the flag set.
 */
#include "ScratchFolder.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_doc.OnNewDocument();
        m_doc.AppendFrame();
        m_doc.GetFrameDC(1)->SetPixel(3, 4, CR_BLACK);
    }
    std::string PathOf(const char* name) const { return (m_dir / name).string(); }

    CScratchFolder m_scratch{"tvm-files-"};
    // Members are initialised in declaration order, so this binds only after m_scratch is built;
    // placed above m_scratch it would refer to a folder not yet constructed.
    const std::filesystem::path& m_dir = m_scratch.GetPath();
    CTavimoroDoc m_doc;
};

} // namespace

TEST_F(DocumentFiles, SaveThenOpenRoundTripsAndClearsModified) {
    const std::string path = PathOf("walk.tvm");
    ASSERT_TRUE(m_doc.IsModified());
    const CFileResult saved = m_doc.OnSaveDocument(path);
    ASSERT_TRUE(saved.IsOk()) << saved.m_strMessage;
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.GetTitle(), "walk.tvm");
    // Two frames of 6 + 2400 bytes each, after 22 more: 22 + 2 × 2406 = 4834 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 22u + 2 * (6 + 2400));

    CTavimoroDoc other;
    // Set first so the test shows that a successful open clears the flag.
    other.SetModifiedFlag();
    const CFileResult opened = other.OnOpenDocument(path);
    ASSERT_TRUE(opened.IsOk()) << opened.m_strMessage;
    EXPECT_FALSE(other.IsModified());
    EXPECT_EQ(other.GetPathName(), path);
    EXPECT_EQ(other.GetFrameCount(), 2);
    EXPECT_EQ(other.GetFrameDC(1)->GetPixel(3, 4), CR_BLACK);
}

TEST_F(DocumentFiles, AFailedOpenLeavesTheDocumentAsItWas) {
    std::ofstream(PathOf("bad.tvm")) << "not an animation at all";
    // Each temporary stream closes at the end of its statement, so both files exist before the
    // loop; this one has zero bytes.
    std::ofstream(PathOf("empty.tvm"));
    struct Case {
        std::string path;
        std::string message;
    };
    for (const Case& c : {Case{PathOf("missing.tvm"), PathOf("missing.tvm") + " was not found."},
                          Case{PathOf("bad.tvm"), "Unexpected file format."},
                          Case{PathOf("empty.tvm"), "Unexpected file format."}}) {
        const CFileResult result = m_doc.OnOpenDocument(c.path);
        EXPECT_FALSE(result.IsOk());
        EXPECT_EQ(result.m_strMessage, c.message);
        EXPECT_EQ(m_doc.GetFrameCount(), 2);
        EXPECT_EQ(m_doc.GetFrameDC(1)->GetPixel(3, 4), CR_BLACK);
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_EQ(m_doc.GetTitle(), "Untitled");
    }
}

TEST_F(DocumentFiles, AFailedSaveKeepsTheOldFileAndTheModifiedFlag) {
    const std::string path = PathOf("keep.tvm");
    std::ofstream(path) << "old";
    m_doc.SetFrameTime(0, 70000); // more than the file's 16-bit field holds
    const CFileResult result = m_doc.OnSaveDocument(path);
    EXPECT_FALSE(result.IsOk());
    EXPECT_FALSE(result.m_strMessage.empty());
    EXPECT_TRUE(m_doc.IsModified());
    std::ifstream in(path);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 1)
        << "temporary file left behind";

    // The time is put back in range so the next save can fail only because its folder does not
    // exist; the failed save leaves the path name empty.
    m_doc.SetFrameTime(0, 0);
    EXPECT_FALSE(m_doc.OnSaveDocument(PathOf("no/such/folder/x.tvm")).IsOk());
    EXPECT_EQ(m_doc.GetPathName(), "");
}
