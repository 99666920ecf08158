/*
 * Checks the document's in-memory side: how a new animation gets its size through a host dialog,
 * what out-of-range indexes answer, which calls set the modified flag, where inserted and deleted
 * frames go, that memory entries are independent copies, and how the 1-bit and 24-bit pixel
 * helpers lay out rows. CScriptedHost stands in for the application, answering the first-document
 * question and the size dialog from its public fields.
 */
#include "TavimoroDoc.h"
#include "DocumentErrors.h"
#include "PixelHelpers.h"

#include <gtest/gtest.h>

namespace {

// Host double: after the first new document the flag is cleared and later ones call the dialog;
// m_nDialogs counts those calls, and m_bCancel leaves the size arguments as the document passed
// them in.
class CScriptedHost : public CDocumentHost {
public:
    bool IsFirstDocument() const override { return m_bFirst; }
    void ClearFirstDocument() override { m_bFirst = false; }
    void RunNewOptionDlg(int& width, int& height) override {
        ++m_nDialogs;
        if (!m_bCancel) {
            width = m_nWidth;
            height = m_nHeight;
        }
    }
    bool m_bFirst = true;
    bool m_bCancel = false;
    int m_nWidth = 320;
    int m_nHeight = 200;
    int m_nDialogs = 0;
};

bool IsAllWhite(const CBitmap& bmp) {
    // In the 1-bit layout a 1 is white, so any 0 means a black pixel.
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x)
            if (!GetPixel1(bmp.GetBits(), bmp.GetWidth(), bmp.GetHeight(), x, y))
                return false;
    return true;
}

} // namespace

TEST(TavimoroDoc, FirstNewDocumentSkipsTheDialogLaterOnesAsk) {
    CScriptedHost host;
    CTavimoroDoc doc;
    doc.SetHost(&host);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(host.m_nDialogs, 0);
    EXPECT_EQ(doc.GetAnimSize(), CSize(160, 120));
    ASSERT_EQ(doc.GetFrameCount(), 1);
    EXPECT_TRUE(IsAllWhite(*doc.GetFrameBitmap(0)));
    EXPECT_EQ(doc.GetFrameTime(0), 0);
    EXPECT_EQ(doc.GetDefaultTime(), 10);
    EXPECT_FALSE(doc.IsModified());

    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(host.m_nDialogs, 1);
    EXPECT_EQ(doc.GetAnimSize(), CSize(320, 200));
    EXPECT_EQ(doc.GetFrameBitmap(0)->GetWidth(), 320);

    // Cancel still leaves the dialog's preset size.
    host.m_bCancel = true;
    ASSERT_TRUE(doc.OnNewDocument());
    // The document passes 160 × 120 into the dialog, not the previous 320 × 200, so a cancel falls
    // back to that size.
    EXPECT_EQ(doc.GetAnimSize(), CSize(160, 120));
    EXPECT_EQ(doc.GetFrameCount(), 1);
}

TEST(TavimoroDoc, IndexErrorsAnswerNullZeroOrThrow) {
    CTavimoroDoc doc;
    doc.OnNewDocument();
    // With one frame, index 1 is past the end; the getters answer null or 0 instead of throwing.
    EXPECT_EQ(doc.GetFrameBitmap(1), nullptr);
    EXPECT_EQ(doc.GetFrameDC(-1), nullptr);
    EXPECT_EQ(doc.GetFrameTime(5), 0);
    doc.SetModifiedFlag(false);
    // Frame 3 does not exist: the setter does nothing and does not mark the document.
    doc.SetFrameTime(3, 7);
    EXPECT_FALSE(doc.IsModified());
    // Out-of-range deletes and removals throw CInvalidArgException and leave the single frame in
    // place.
    EXPECT_THROW(doc.DeleteFrame(1), CInvalidArgException);
    EXPECT_THROW(doc.RemoveMemory(0), CInvalidArgException);
    EXPECT_EQ(doc.GetFrameCount(), 1);
    try {
        doc.DeleteFrame(-1);
    } catch (const CInvalidArgException& e) {
        EXPECT_STREQ(e.what(), "Encountered an improper argument.");
    }
}

TEST(TavimoroDoc, ModifiedFlagFollowsContentChangesOnly) {
    CTavimoroDoc doc;
    doc.OnNewDocument();
    doc.SetFrameTime(0, 0); // unchanged value
    EXPECT_FALSE(doc.IsModified());
    doc.SetFrameTime(0, 4);
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(true);
    doc.SetFrameTime(0, 4); // unchanged value leaves a modified document modified
    EXPECT_TRUE(doc.IsModified());

    doc.SetModifiedFlag(false);
    // Storing in memory, setting the overlay counts and removing from memory leave the flag clear.
    doc.StoreInMemory(0);
    doc.SetPrevOverlays(3);
    doc.SetNextOverlays(0);
    doc.RemoveMemory(0);
    EXPECT_FALSE(doc.IsModified());
    doc.SetDefaultTime(10); // marks even when unchanged
    EXPECT_TRUE(doc.IsModified());
}

TEST(TavimoroDoc, InsertAndDeletePlaceFramesByIndex) {
    CTavimoroDoc doc;
    doc.OnNewDocument();
    doc.GetFrameDC(0)->SetPixel(0, 0, CR_BLACK);
    // InsertFrame(i) puts a blank frame before index i, so the dotted frame moves to index 1.
    doc.InsertFrame(0);
    ASSERT_EQ(doc.GetFrameCount(), 2);
    EXPECT_TRUE(IsAllWhite(*doc.GetFrameBitmap(0)));
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(0, 0), CR_BLACK);
    // Not a frame index: the new frame goes first.
    doc.GetFrameDC(0)->SetPixel(1, 0, CR_BLACK);
    // Afterwards there are three frames: blank, the (1, 0) frame, the (0, 0) frame.
    doc.InsertFrame(7);
    EXPECT_TRUE(IsAllWhite(*doc.GetFrameBitmap(0)));
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(1, 0), CR_BLACK);
    // AppendFrame answers the new frame's index, 3 of four frames; deleting index 2 then drops the
    // (0, 0) frame and leaves the (1, 0) frame at 1.
    EXPECT_EQ(doc.AppendFrame(), 3);
    doc.DeleteFrame(2);
    EXPECT_EQ(doc.GetFrameCount(), 3);
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(1, 0), CR_BLACK);
}

TEST(TavimoroDoc, MemoryEntriesAreCopiesWithTheirDimension) {
    CTavimoroDoc doc;
    doc.OnNewDocument();
    doc.GetFrameDC(0)->SetPixel(5, 5, CR_BLACK);
    doc.StoreInMemory(0);
    ASSERT_NE(doc.GetMemoryBitmap(0), nullptr);
    EXPECT_EQ(doc.GetMemoryBitmap(1), nullptr);
    EXPECT_EQ(doc.GetMemoryBitmap(0)->GetBitmapDimension(), CSize(160, 120));
    doc.GetFrameDC(0)->SetPixel(6, 6, CR_BLACK);
    // The stored entry keeps pixel (5, 5) black and not the later (6, 6), even after its frame is
    // deleted.
    doc.DeleteFrame(0);
    const CBitmap& kept = *doc.GetMemoryBitmap(0);
    EXPECT_EQ(GetPixel1(kept.GetBits(), 160, 120, 5, 5), 0);
    EXPECT_EQ(GetPixel1(kept.GetBits(), 160, 120, 6, 6), 1);
}

TEST(PixelHelpers, StridesOfBothLayouts) {
    // Width 161: 22 bytes a row. Width 5: 15 bytes of pixels padded to 16.
    std::vector<std::uint8_t> mono(22 * 2, 0xFF);
    SetPixel1(mono.data(), 161, 2, 160, 1, 0);
    // x 160 is bit 7 of byte 20 in row 1, which starts at byte 22; clearing that bit turns 0xFF
    // into 0x7F.
    EXPECT_EQ(mono[22 + 20], 0x7F);
    EXPECT_EQ(GetPixel1(mono.data(), 161, 2, 160, 1), 0);
    EXPECT_EQ(GetPixel1(mono.data(), 161, 2, 159, 1), 1);

    std::vector<std::uint8_t> rgb(16 * 2, 0);
    SetPixel24(rgb.data(), 5, 2, 4, 1, 0x00ABCDEF);
    // x 4 starts at byte 12 of its row, and the value's lowest byte is stored first, its highest
    // used byte third.
    EXPECT_EQ(rgb[16 + 12], 0xEF);
    EXPECT_EQ(rgb[16 + 14], 0xAB);
    EXPECT_EQ(GetPixel24(rgb.data(), 5, 2, 4, 1), 0x00ABCDEFu);

    struct Case {
        int width;
        std::size_t rowBytes;
    };
    // FrameByteSize is a row size times the height; these widths pin the row size, which need not
    // be the bitmap's stride (168 gives 23 here but 22 in the bitmap).
    for (Case c : {Case{160, 20}, {168, 23}, {161, 22}, {8, 3}, {16, 2}, {17, 4}, {25, 5}})
        EXPECT_EQ(FrameByteSize(c.width, 10), c.rowBytes * 10) << c.width;
}
