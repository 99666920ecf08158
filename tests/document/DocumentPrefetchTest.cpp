/*
 * Checks that PrefetchDocument reads a file ahead, so that the next OnOpenDocument of the same
 * path uses that read. The fixture saves a four-frame file with a black pixel on frame 2 and time
 * 7 on frame 3. Open counts progress steps: zero steps means the prefetched read was taken, and
 * one step a frame means a direct read. The tests show that the read is taken only once, that a
 * truncated file fails with the same message and leaves the document alone, and that another path
 * is read directly.
 */
#include "DocumentPrefetch.h"
#include "ScratchFolder.h"
#include "ScriptedProgress.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class DocumentPrefetch : public ::testing::Test {
protected:
    void SetUp() override {
        CTavimoroDoc maker;
        maker.OnNewDocument();
        // OnNewDocument gives one frame, so three appends make four.
        for (int i = 0; i < 3; ++i)
            maker.AppendFrame();
        maker.GetFrameDC(2)->SetPixel(5, 6, CR_BLACK);
        maker.SetFrameTime(3, 7);
        ASSERT_TRUE(maker.OnSaveDocument(m_strPath).IsOk());
    }
    // A direct read steps the progress once a frame; a read taken from the prefetch does not
    // read again.
    CFileResult Open(CTavimoroDoc& doc, const std::string& path, int& steps) {
        CScriptedProgress progress;
        const CFileResult result = doc.OnOpenDocument(path, &progress);
        steps = static_cast<int>(progress.m_steps.size());
        return result;
    }

    CScratchFolder m_scratch{"prefetch-"};
    const std::string m_strPath = (m_scratch.GetPath() / "walk.tvm").string();
};

} // namespace

TEST_F(DocumentPrefetch, TheOpenOfTheSamePathTakesTheDocumentRead) {
    CTavimoroDoc doc;
    doc.OnNewDocument();
    doc.SetModifiedFlag();
    PrefetchDocument(m_strPath);
    int steps = -1;
    const CFileResult result = Open(doc, m_strPath, steps);
    ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
    // No step: the frames came from the prefetched read, not from four per-frame reads.
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(doc.GetFrameCount(), 4);
    EXPECT_EQ(doc.GetFrameDC(2)->GetPixel(5, 6), CR_BLACK);
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(5, 6), CR_WHITE);
    EXPECT_EQ(doc.GetFrameTime(3), 7);
    EXPECT_EQ(doc.GetPathName(), m_strPath);
    EXPECT_FALSE(doc.IsModified());

    // Taken once: the next open reads the file again.
    CTavimoroDoc again;
    ASSERT_TRUE(Open(again, m_strPath, steps).IsOk());
    EXPECT_EQ(steps, 4);
}

TEST_F(DocumentPrefetch, ATruncatedFileFailsAsADirectOpenDoesAndLeavesTheDocument) {
    const auto whole = std::filesystem::file_size(m_strPath);
    // resize_file pads with zero bytes when it grows a file, so after the first case the file
    // holds its first five bytes followed by zeros.
    for (const std::uintmax_t size : {std::uintmax_t{5}, whole / 2, whole - 1}) {
        SCOPED_TRACE(size);
        std::filesystem::resize_file(m_strPath, size);
        CTavimoroDoc doc;
        doc.OnNewDocument();
        // Marked so the test can see that the failed open left this frame alone.
        doc.GetFrameDC(0)->SetPixel(1, 1, CR_BLACK);
        PrefetchDocument(m_strPath);
        int steps = -1;
        const CFileResult result = Open(doc, m_strPath, steps);
        EXPECT_FALSE(result.IsOk());
        EXPECT_EQ(result.m_strMessage, "Unexpected file format.");
        EXPECT_EQ(doc.GetFrameCount(), 1);
        EXPECT_EQ(doc.GetFrameDC(0)->GetPixel(1, 1), CR_BLACK);
        EXPECT_TRUE(doc.GetPathName().empty());
    }
}

TEST_F(DocumentPrefetch, AnotherPathIsReadItself) {
    const std::string other = (m_scratch.GetPath() / "other.tvm").string();
    {
        CTavimoroDoc maker;
        maker.OnNewDocument();
        ASSERT_TRUE(maker.OnSaveDocument(other).IsOk());
    }
    PrefetchDocument(m_strPath);
    CTavimoroDoc doc;
    int steps = -1;
    ASSERT_TRUE(Open(doc, other, steps).IsOk());
    // One step for the single frame of other.tvm: the prefetch of m_strPath was not used.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(doc.GetFrameCount(), 1);
    EXPECT_EQ(doc.GetPathName(), other);
}
