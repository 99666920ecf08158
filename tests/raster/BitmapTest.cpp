/*
 * Tests the monochrome CBitmap and the pattern CBrush. Rows are padded to 16-bit boundaries, and
 * bit copies in and out are bounded by both the given count and the bitmap's size. Unsupported
 * sizes, planes and depths are refused, and COLORREF values convert to and from 0xAARRGGBB pixels.
 * A bitmap can also borrow bytes kept alive by a shared owner; copying, moving or recreating it
 * must never leave two bitmaps writing the same bytes, and the owner is released with the last
 * borrower.
 */
#include "Bitmap.h"
#include "GdiObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(Bitmap, MonoRowsAreSixteenBitAligned) {
    struct Case {
        int width;
        int stride;
    };
    // Stride is width rounded up to 16 bits, in bytes: 17 pixels need 32 bits (4 bytes) and 161
    // pixels need 176 bits (22 bytes).
    for (Case c : {Case{1, 2},
                   {7, 2},
                   {8, 2},
                   {9, 2},
                   {15, 2},
                   {16, 2},
                   {17, 4},
                   {33, 6},
                   {161, 22},
                   {1024, 128}}) {
        CBitmap bmp;
        // One plane and one bit per pixel, the only format accepted.
        ASSERT_TRUE(bmp.CreateBitmap(c.width, 3, 1, 1, nullptr));
        EXPECT_EQ(bmp.GetStride(), c.stride) << "width " << c.width;
        EXPECT_EQ(bmp.GetByteSize(), static_cast<std::size_t>(c.stride) * 3);
    }
}

TEST(Bitmap, BitsRoundTripAndAreCountLimited) {
    CBitmap bmp;
    const std::vector<std::uint8_t> bits = {0x80, 0x00, 0x7F, 0xFF};
    // A width of 9 gives stride 2, so two rows use exactly the 4 given bytes.
    ASSERT_TRUE(bmp.CreateBitmap(9, 2, 1, 1, bits.data()));
    std::vector<std::uint8_t> out(8, 0xAA);
    // The count returned is capped at the bitmap's 4 bytes even though 8 are offered.
    EXPECT_EQ(bmp.GetBitmapBits(out.size(), out.data()), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4), bits);
    EXPECT_EQ(out[4], 0xAA) << "wrote past the bitmap's bytes";
    const std::uint8_t two[2] = {0x00, 0x00};
    // Two bytes cover only row 0, so row 1 must keep 0x7F.
    EXPECT_EQ(bmp.SetBitmapBits(2, two), 2u);
    EXPECT_EQ(bmp.GetRow(1)[0], 0x7F) << "second row touched by a short write";
}

TEST(Bitmap, RefusesSizesItCannotHold) {
    CBitmap bmp;
    EXPECT_FALSE(bmp.CreateBitmap(0, 5, 1, 1, nullptr));
    EXPECT_FALSE(bmp.CreateBitmap(5, -1, 1, 1, nullptr));
    EXPECT_FALSE(bmp.CreateBitmap(CBitmap::MAX_SIDE + 1, 1, 1, 1, nullptr));
    EXPECT_FALSE(bmp.CreateBitmap(4, 4, 1, 8, nullptr));
    EXPECT_FALSE(bmp.CreateBitmap(4, 4, 2, 1, nullptr));
    EXPECT_TRUE(bmp.IsNull());
}

TEST(Bitmap, ColourPixelsAreQtRgb32AndColorrefAtTheApi) {
    // COLORREF keeps red in its low byte, so RGB(154, 154, 205) puts blue (0xCD) on top;
    // conversion reorders to 0xFF RR GG BB.
    EXPECT_EQ(PixelFromColor(RGB(0x12, 0x34, 0x56)), 0xFF123456u);
    EXPECT_EQ(ColorFromPixel(0xFF123456u), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(RGB(154, 154, 205), 0x00CD9A9Au);
}

TEST(Bitmap, DimensionTravelsWithCopies) {
    CBitmap bmp;
    bmp.CreateBitmap(16, 8, 1, 1, nullptr);
    bmp.SetBitmapDimension(16, 8);
    const CBitmap copy = bmp;
    EXPECT_EQ(copy.GetBitmapDimension(), CSize(16, 8));
}

TEST(Brush, PatternTakesTopLeftCellOfTheBitmap) {
    CBitmap cell;
    // With stride 2, the brush's pattern takes the first byte of each row, so row 0 gives 0x55 and
    // row 1 gives 0xAA.
    const std::uint8_t bits[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0,
                                   0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};
    cell.CreateBitmap(8, 8, 1, 1, bits);
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(cell));
    EXPECT_EQ(brush.GetPattern()[0], 0x55);
    EXPECT_EQ(brush.GetPattern()[1], 0xAA);
    CBrush fromLog;
    ASSERT_TRUE(fromLog.CreateBrushIndirect({BS_PATTERN, CR_BLACK, &cell}));
    EXPECT_EQ(fromLog, brush);
    // A null bitmap is refused, and the refusal leaves the brush null.
    EXPECT_FALSE(fromLog.CreatePatternBrush(CBitmap()));
    EXPECT_TRUE(fromLog.IsNull());
}

namespace {

// A bitmap of its own that an assignment replaces.
CBitmap Overwritten() {
    // Gives the destination of an assignment its own bytes, so the assignment has to replace them.
    CBitmap r;
    r.CreateBitmap(2, 2, 1, 1, nullptr);
    return r;
}

} // namespace

// A bitmap drawing on bytes someone else keeps: whatever is done with it, no two bitmaps
// end up writing the same bytes, and the keeper goes with the last borrow.
TEST(Bitmap, BorrowedBytesAreNeverSharedByTwoBitmaps) {
    struct Case {
        const char* name;
        // Does it to the borrowing bitmap b and returns the bitmap it gives.
        CBitmap (*act)(CBitmap& b);
        bool resultBorrows;
        bool sourceBorrows;
    };
    const Case cases[] = {
        {"copy", [](CBitmap& b) { return CBitmap(static_cast<const CBitmap&>(b)); }, false, true},
        {"copy assignment",
         [](CBitmap& b) {
             CBitmap r = Overwritten();
             r = b;
             return r;
         },
         false, true},
        {"move", [](CBitmap& b) { return CBitmap(std::move(b)); }, true, false},
        {"move assignment",
         [](CBitmap& b) {
             CBitmap r = Overwritten();
             r = std::move(b);
             return r;
         },
         true, false},
        {"recreated from its own bytes",
         [](CBitmap& b) {
             // Recreating from its own bytes must copy them into owned storage, dropping the
             // borrow, and the dimension set again here must survive the move.
             b.CreateBitmap(b.GetWidth(), b.GetHeight(), 1, 1, b.GetBits());
             b.SetBitmapDimension(5, 6);
             return CBitmap(std::move(b));
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 17 pixels round up to 32 bits, so each row is 4 bytes and 3 rows make 12.
        std::vector<std::uint8_t> pattern(4 * 3); // 17 pixels: rows of 4 bytes
        for (std::size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<std::uint8_t>(0x11 * i + 1);
        auto keeper = std::make_shared<std::vector<std::uint8_t>>(pattern);
        std::uint8_t* bytes = keeper->data();
        // A weak pointer shows whether any bitmap still holds the keeper.
        const std::weak_ptr<void> watch = keeper;
        CBitmap b;
        // The keeper is moved in, so from here the bitmaps hold its only strong references.
        ASSERT_TRUE(b.BorrowBits(17, 3, bytes, std::move(keeper)));
        b.SetBitmapDimension(5, 6);
        CBitmap r = c.act(b);

        EXPECT_EQ(r.IsBorrowing(), c.resultBorrows);
        EXPECT_EQ(r.GetBits() == bytes, c.resultBorrows);
        EXPECT_EQ(r.GetSize(), CSize(17, 3));
        EXPECT_EQ(r.GetBitmapDimension(), CSize(5, 6));
        EXPECT_EQ(std::vector<std::uint8_t>(r.GetBits(), r.GetBits() + 12), pattern);
        EXPECT_EQ(b.IsBorrowing(), c.sourceBorrows);
        EXPECT_EQ(b.IsNull(), !c.sourceBorrows);
        // The keeper stays alive exactly when some bitmap still borrows.
        ASSERT_EQ(watch.expired(), !c.resultBorrows && !c.sourceBorrows);
        if (!watch.expired()) {
            // A write through the result reaches the borrowed bytes only when it borrows them.
            r.GetRow(2)[3] = 0x5A;
            // Row 2, byte 3 is offset 2 * 4 + 3 = 11 in the borrowed bytes.
            EXPECT_EQ(bytes[11] == 0x5A, c.resultBorrows);
            if (c.sourceBorrows) {
                EXPECT_EQ(b.GetRow(2)[3], pattern[11]);
            }
        }
        // Deleting both bitmaps must release the last owner.
        r.DeleteObject();
        b.DeleteObject();
        EXPECT_TRUE(watch.expired()) << "DeleteObject kept the borrow";
    }
}
