/*
 * Checks the tone sheet that Init loads from a resource: seven pages of eighteen 8 × 8 monochrome
 * tones, a current page that wraps both ways, and a 288 × 15 page image of framed faces. It also
 * checks the exception texts for a bad index, a second Init, use before Init and an unloadable
 * resource. Cells are read through GridFrom, where '#' is black, and ErrorOf turns a thrown
 * CTonePatternException into its text so each failure is compared as a string. The fixture's
 * constructor calls Init, so every test starts loaded and on page 0.
 */
#include "TonePattern.h"
#include "PixelGrid.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each true comparison adds 1, so the sum is the number of '#' cells.
int BlackPixels(const CBitmap& cell) {
    int count = 0;
    for (const std::string& row : GridFrom(cell))
        for (char c : row)
            count += c == '#';
    return count;
}

// Only CTonePatternException is caught; any other exception leaves the helper and fails the test,
// and a call that throws nothing yields the text "no error".
std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CTonePatternException& e) {
        return e.what();
    }
    return "no error";
}

class TonePattern : public ::testing::Test {
protected:
    TonePattern() { m_tones.Init(IDB_TONE_SHEET); }
    CTonePattern m_tones;
};

} // namespace

TEST_F(TonePattern, SheetGivesSevenPagesOfEighteenTones) {
    EXPECT_EQ(m_tones.GetPageCount(), 7);
    EXPECT_EQ(m_tones.GetToneCount(), 18);
    EXPECT_EQ(m_tones.GetPage(), 0);
    EXPECT_EQ(m_tones.GetToneBitmap(17).GetSize(), CSize(8, 8));
    EXPECT_TRUE(m_tones.GetToneBitmap(17).IsMonochrome());
}

// Every tone t up to 15 has 64 − 4t black pixels except page 1 tone 1; tone 16 has two and
// tone 17 none.
TEST_F(TonePattern, BlackPixelCountsFollowTheGrading) {
    for (int page = 0; page < 7; ++page) {
        for (int tone = 0; tone < 18; ++tone) {
            // For example, tone 5 expects 64 − 20 = 44 black pixels and tone 15 expects 4.
            int expected = 64 - 4 * tone;
            if (tone == 16)
                expected = 2;
            else if (tone == 17)
                expected = 0;
            else if (page == 1 && tone == 1)
                expected = 61;
            EXPECT_EQ(BlackPixels(m_tones.GetToneBitmap(tone)), expected)
                << "page " << page << " tone " << tone;
        }
        // Advancing at the end of each page's loop visits pages 0 to 6 in turn.
        m_tones.NextPage();
    }
}

TEST_F(TonePattern, CellsAreTheSheetsBytesWithWhiteAsOne) {
    // Page 0 tone 1 is BB FF FF FF BB FF FF FF with 1 = black.
    EXPECT_EQ(GridFrom(m_tones.GetToneBitmap(1)),
              (Grid{"#.###.##", "########", "########", "########", "#.###.##", "########",
                    "########", "########"}));
    // Page 2 tone 16 is 00 04 00 40 00 00 00 00: the two dots of its row 1 and 3.
    m_tones.NextPage();
    // Two steps from page 0 reach page 2.
    m_tones.NextPage();
    EXPECT_EQ(GridFrom(m_tones.GetToneBitmap(16)),
              (Grid{"........", ".....#..", "........", ".#......", "........", "........",
                    "........", "........"}));
}

TEST_F(TonePattern, PagesWrapBothWays) {
    m_tones.PreviousPage();
    EXPECT_EQ(m_tones.GetPage(), 6);
    m_tones.NextPage();
    EXPECT_EQ(m_tones.GetPage(), 0);
    for (int i = 0; i < 6; ++i)
        m_tones.NextPage();
    EXPECT_EQ(m_tones.GetPage(), 6);
    m_tones.NextPage();
    EXPECT_EQ(m_tones.GetPage(), 0);
}

TEST_F(TonePattern, PageImageHasAFramedFacePerToneFilledWithItsCell) {
    for (int page = 0; page < 7; ++page, m_tones.NextPage()) {
        const CBitmap& image = m_tones.GetPageBitmap();
        // Eighteen faces 16 pixels wide give 288.
        ASSERT_EQ(image.GetSize(), CSize(288, 15));
        const Grid rows = GridFrom(image);
        for (int tone = 0; tone < 18; ++tone) {
            const Grid cell = GridFrom(m_tones.GetToneBitmap(tone));
            for (int y = 0; y < 15; ++y) {
                for (int x = 16 * tone; x < 16 * tone + 16; ++x) {
                    // The frame is the one-pixel border of each 16 × 15 face.
                    const bool frame = y == 0 || y == 14 || x == 16 * tone || x == 16 * tone + 15;
                    // Inside the frame, the cell is tiled by picture coordinates; faces start at
                    // multiples of 16, so x % 8 is also the offset inside the face, and x = 19 in
                    // tone 1 reads column 3.
                    const char expected = frame ? '#' : cell[y % 8][x % 8];
                    ASSERT_EQ(rows[y][x], expected)
                        << "page " << page << " tone " << tone << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(TonePattern, FailuresCarryTheProgramsTexts) {
    // Valid indexes are 0 to 17, so 18 and −1 are each just outside.
    EXPECT_EQ(ErrorOf([&] { m_tones.GetToneBitmap(18); }),
              "Numbers of rows or numbers of columns provided are incorrect !");
    EXPECT_EQ(ErrorOf([&] { m_tones.GetToneBitmap(-1); }),
              "Numbers of rows or numbers of columns provided are incorrect !");

    // A second Init fails and leaves the tones as they were.
    m_tones.NextPage();
    const Grid before = GridFrom(m_tones.GetToneBitmap(5));
    EXPECT_EQ(ErrorOf([&] { m_tones.Init(IDB_TONE_SHEET); }),
              "Pattern cannot be initialized twice !");
    EXPECT_EQ(m_tones.GetPage(), 1);
    EXPECT_EQ(GridFrom(m_tones.GetToneBitmap(5)), before);

    CTonePattern fresh;
    EXPECT_EQ(ErrorOf([&] { fresh.NextPage(); }), "Pattern has not been initialized !");
    EXPECT_EQ(ErrorOf([&] { fresh.PreviousPage(); }), "Pattern has not been initialized !");
    EXPECT_EQ(ErrorOf([&] { fresh.GetToneBitmap(0); }), "Pattern has not been initialized !");
    EXPECT_EQ(ErrorOf([&] { fresh.GetPageBitmap(); }), "Pattern has not been initialized !");
    // An id that Init cannot load.
    EXPECT_EQ(ErrorOf([&] { fresh.Init(999); }), "Cannot load resource !");
    // The failed Init does not count as a first one, so the next Init is not refused as a second.
    EXPECT_FALSE(fresh.IsInitialized());
    // A failed Init leaves the object ready for a good one.
    fresh.Init(IDB_TONE_SHEET);
    EXPECT_TRUE(fresh.IsInitialized());
}
