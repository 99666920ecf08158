// The conversion to two colours: the threshold on luminance, the ordered dither, and the
// pictures that already have two colours and are taken as they are.
#include "TwoColourConversion.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Rgb = std::array<std::uint8_t, 3>;

CRgbPicture Flat(int width, int height, Rgb colour) {
    CRgbPicture picture;
    picture.Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::copy(colour.begin(), colour.end(), picture.GetPixel(x, y));
    return picture;
}

// Rows are GetMonoStride(width) bytes with 8 pixels a byte, the leftmost pixel in the high bit,
// and a set bit means white. For x = 10 the bit is in byte 1, shifted right by 7 - 2 = 5.
bool IsWhite(const CMonoPicture& picture, int x, int y) {
    return (picture.m_bits[static_cast<std::size_t>(y) * GetMonoStride(picture.m_nWidth) +
                           static_cast<std::size_t>(x / 8)] >>
            (7 - x % 8)) &
           1;
}

int CountWhite(const CMonoPicture& picture) {
    int count = 0;
    for (int y = 0; y < picture.m_nHeight; ++y)
        for (int x = 0; x < picture.m_nWidth; ++x)
            count += IsWhite(picture, x, y) ? 1 : 0;
    return count;
}

} // namespace

// The expected values fit luminance weights of about 0.299, 0.587 and 0.114 (255 × 0.587 ≈ 149.7 →
// 150). Grey 100 staying 100 shows the weights sum to one.
TEST(TwoColourConversion, LuminanceWeighsGreenMostAndBlueLeast) {
    EXPECT_EQ(GetLuminance(Rgb{0, 0, 0}.data()), 0);
    EXPECT_EQ(GetLuminance(Rgb{255, 255, 255}.data()), 255);
    EXPECT_EQ(GetLuminance(Rgb{255, 0, 0}.data()), 76);
    EXPECT_EQ(GetLuminance(Rgb{0, 255, 0}.data()), 150);
    EXPECT_EQ(GetLuminance(Rgb{0, 0, 255}.data()), 29);
    EXPECT_EQ(GetLuminance(Rgb{100, 100, 100}.data()), 100);
}

TEST(TwoColourConversion, TheThresholdDecidesEveryPixelAndLeavesSpareBitsZero) {
    // A ramp over 17 columns (crossing a row's pad byte) through every threshold.
    CRgbPicture ramp;
    ramp.Create(17, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 17; ++x) {
            // Values run 0, 15, … 240 in row 0 and 1, 16, … 241 in row 1. So threshold 241 lights
            // only (16, 1), and 255 lights nothing.
            const auto v = static_cast<std::uint8_t>(x * 15 + y);
            std::uint8_t* p = ramp.GetPixel(x, y);
            p[0] = p[1] = p[2] = v;
        }
    for (int threshold : {1, 2, 60, 128, 241, 255}) {
        CMonoPicture mono;
        ConvertToTwoColours(ramp, {threshold, false}, mono);
        ASSERT_EQ(mono.m_nWidth, 17);
        // 17 pixels need 3 bytes, yet each row takes 4, so the stride for width 17 is 4 and the
        // buffer holds 8 bytes.
        ASSERT_EQ(mono.m_bits.size(), 4u * 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 17; ++x)
                EXPECT_EQ(IsWhite(mono, x, y), x * 15 + y >= threshold)
                    << "threshold " << threshold << " at " << x << "," << y;
            // Byte 2 holds pixel 16 in its top bit; its other 7 bits and the pad byte after it
            // must be zero whatever the threshold.
            EXPECT_EQ(mono.m_bits[static_cast<std::size_t>(y) * 4 + 2] & 0x7F, 0);
            EXPECT_EQ(mono.m_bits[static_cast<std::size_t>(y) * 4 + 3], 0);
        }
    }
}

TEST(TwoColourConversion, DitheringTurnsTonesIntoPatternsOfTheirLightness) {
    // Over a whole 8 x 8 cell a tone lights about its share of the 64 pixels; black and
    // white stay solid, lighter tones light more, and the threshold shifts them all.
    int last = -1;
    // 16 tones, 0, 17, … 255, each over a 16 × 16 picture of 256 pixels.
    for (int tone = 0; tone <= 255; tone += 17) {
        CMonoPicture mono;
        ConvertToTwoColours(Flat(16, 16,
                                 {static_cast<std::uint8_t>(tone), static_cast<std::uint8_t>(tone),
                                  static_cast<std::uint8_t>(tone)}),
                            {128, true}, mono);
        const int white = CountWhite(mono);
        // The expected count is the tone's share of 256, e.g. 136 × 256 / 255 = 136 in integer
        // division, with 4 pixels of tolerance.
        EXPECT_NEAR(white, tone * 256 / 255, 4) << "tone " << tone;
        // The white count may not fall as the tone rises.
        EXPECT_GE(white, last);
        last = white;
    }
    CMonoPicture half;
    ConvertToTwoColours(Flat(8, 8, {128, 128, 128}), {128, true}, half);
    EXPECT_EQ(CountWhite(half), 32);
    // A checkerboard-like spread, not a block: no row of a half tone is all one colour.
    for (int y = 0; y < 8; ++y) {
        int row = 0;
        for (int x = 0; x < 8; ++x)
            row += IsWhite(half, x, y) ? 1 : 0;
        // Exactly 4 of 8 in every row rules out a half tone drawn as a solid block of rows.
        EXPECT_EQ(row, 4) << y;
    }
    CMonoPicture darker;
    ConvertToTwoColours(Flat(8, 8, {128, 128, 128}), {192, true}, darker);
    // Raising the threshold to 192 must darken the same 128 grey below half white.
    EXPECT_LT(CountWhite(darker), 32);
    // Whatever the threshold, black and white stay solid, and the threshold's own tone is
    // half white (but for 255, which is white).
    for (int threshold : {1, 40, 128, 220, 255}) {
        CMonoPicture solid;
        ConvertToTwoColours(Flat(9, 9, {255, 255, 255}), {threshold, true}, solid);
        EXPECT_EQ(CountWhite(solid), 81) << threshold;
        ConvertToTwoColours(Flat(9, 9, {0, 0, 0}), {threshold, true}, solid);
        EXPECT_EQ(CountWhite(solid), 0) << threshold;
        const auto t = static_cast<std::uint8_t>(threshold);
        ConvertToTwoColours(Flat(8, 8, {t, t, t}), {threshold, true}, solid);
        // A tone equal to the threshold lights half of the 64 pixels; at 255 the tone is white and
        // lights all of them.
        EXPECT_EQ(CountWhite(solid), threshold == 255 ? 64 : 32) << threshold;
    }
}

TEST(TwoColourConversion, PicturesOfTwoColoursAreTakenDarkerAsBlack) {
    struct Case {
        const char* name;
        Rgb a, b;
        // Whether colour a must come out white; b takes the other colour, unless a equals b.
        bool aWhite;
    };
    for (const Case& c : {Case{"black and white", {0, 0, 0}, {255, 255, 255}, false},
                          Case{"white and black", {255, 255, 255}, {0, 0, 0}, true},
                          Case{"red on yellow", {255, 0, 0}, {255, 255, 0}, false},
                          Case{"two light greys", {200, 200, 200}, {220, 220, 220}, false},
                          Case{"one light colour", {220, 220, 220}, {220, 220, 220}, true},
                          Case{"one dark colour", {20, 20, 90}, {20, 20, 90}, false}}) {
        CRgbPicture picture = Flat(10, 3, c.b);
        // Colour a goes into columns 0, 3, 6 and 9 of the middle row, over a picture of b.
        for (int x = 0; x < 10; x += 3)
            std::copy(c.a.begin(), c.a.end(), picture.GetPixel(x, 1));
        CMonoPicture mono;
        ASSERT_TRUE(TakeTwoColours(picture, mono)) << c.name;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool isA = y == 1 && x % 3 == 0;
                // When a equals b the whole picture is one colour, so every pixel takes aWhite.
                EXPECT_EQ(IsWhite(mono, x, y), isA || c.a == c.b ? c.aWhite : !c.aWhite)
                    << c.name << " at " << x << "," << y;
            }
    }
    // White with one pixel missing red and another missing green gives three colours, which
    // TakeTwoColours must refuse.
    CRgbPicture three = Flat(4, 4, {255, 255, 255});
    three.GetPixel(1, 1)[0] = 0;
    three.GetPixel(2, 2)[1] = 0;
    CMonoPicture mono;
    EXPECT_FALSE(TakeTwoColours(three, mono));
}
