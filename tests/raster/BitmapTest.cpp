#include "Bitmap.h"
#include "GdiObjects.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Bitmap, MonoRowsAreSixteenBitAligned) {
    struct Case {
        int width;
        int stride;
    };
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
        ASSERT_TRUE(bmp.CreateBitmap(c.width, 3, 1, 1, nullptr));
        EXPECT_EQ(bmp.GetStride(), c.stride) << "width " << c.width;
        EXPECT_EQ(bmp.GetByteSize(), static_cast<std::size_t>(c.stride) * 3);
    }
}

TEST(Bitmap, BitsRoundTripAndAreCountLimited) {
    CBitmap bmp;
    const std::vector<std::uint8_t> bits = {0x80, 0x00, 0x7F, 0xFF};
    ASSERT_TRUE(bmp.CreateBitmap(9, 2, 1, 1, bits.data()));
    std::vector<std::uint8_t> out(8, 0xAA);
    EXPECT_EQ(bmp.GetBitmapBits(out.size(), out.data()), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4), bits);
    EXPECT_EQ(out[4], 0xAA) << "wrote past the bitmap's bytes";
    const std::uint8_t two[2] = {0x00, 0x00};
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
    EXPECT_FALSE(fromLog.CreatePatternBrush(CBitmap()));
    EXPECT_TRUE(fromLog.IsNull());
}
