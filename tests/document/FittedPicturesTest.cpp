/*
 * Checks ScalePictureToFit and PlacePictureTopLeft on small pictures drawn as rows of characters,
 * so each case compares text. FromRows builds the RGB picture and ToRows reads it back. Scaling
 * keeps proportions and places the result by centring, placing puts the source at the top left,
 * and white fills the rest in both.
 */
#include "FittedPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows of '#' (black), '.' (white) and '+' (grey 128) as a picture.
CRgbPicture FromRows(const std::vector<std::string>& rows) {
    CRgbPicture picture;
    // Width comes from the first row, so every row must be as long as it.
    picture.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < picture.m_nHeight; ++y)
        for (int x = 0; x < picture.m_nWidth; ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            std::fill_n(picture.GetPixel(x, y), 3, c == '#' ? 0 : c == '.' ? 255 : 128);
        }
    return picture;
}

std::vector<std::string> ToRows(const CRgbPicture& picture) {
    std::vector<std::string> rows;
    for (int y = 0; y < picture.m_nHeight; ++y) {
        std::string row;
        for (int x = 0; x < picture.m_nWidth; ++x) {
            const std::uint8_t v = picture.GetPixel(x, y)[0];
            // Any other value shows as '?', so a mean that lands off 0, 128 and 255 fails the
            // comparison.
            row += v == 0 ? '#' : v == 255 ? '.' : v == 128 ? '+' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(FittedPicturesTest, ScalesKeepingProportionsOrPlacesAtTheTopLeft) {
    struct Case {
        const char* name;
        std::vector<std::string> source;
        int width, height;
        bool bScale;
        std::vector<std::string> expected;
    };
    // In the halved case, the lower left block holds two black and two white pixels, mean 127.5,
    // expected as 128. In tall into wide, the scale is 1 and the single column lands at x = 1,
    // which is (4 - 1) / 2 rounded down. In wide into square, the 2 × 1 result sits in the top row
    // with paper only below.
    const Case cases[] = {
        {"halved: each pixel the mean of four",
         {"##..", "##..", "#.#.", ".#.#"},
         2,
         2,
         true,
         {"#.", "++"}},
        {"wide into square: centred, paper above and below",
         {"#.#.", "#.#."},
         2,
         2,
         true,
         {"++", ".."}},
        {"tall into wide", {"#", "."}, 4, 2, true, {".#..", "...."}},
        {"doubled", {"#.", ".#"}, 4, 4, true, {"##..", "##..", "..##", "..##"}},
        {"top left, cut off", {"#.#", "###", "..."}, 2, 2, false, {"#.", "##"}},
        {"top left, paper around", {"#"}, 3, 2, false, {"#..", "..."}},
    };
    for (const Case& c : cases) {
        CRgbPicture target;
        if (c.bScale)
            ScalePictureToFit(FromRows(c.source), c.width, c.height, target);
        else
            PlacePictureTopLeft(FromRows(c.source), c.width, c.height, target);
        EXPECT_EQ(ToRows(target), c.expected) << c.name;
    }
}
