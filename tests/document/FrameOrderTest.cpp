/*
 * Tests MoveFrame on five frames told apart by times 1 to 5. The frame removed at one index is
 * inserted at the other, the rest keep their order, the same bitmap object and its pixels travel,
 * and the flag is set. A move to the same index changes nothing. An index outside 0 to 4 on either
 * side throws CInvalidArgException with no change.
 */
#include "DocumentErrors.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Five frames told apart by their time exposures 1..5.
class FrameOrder : public ::testing::Test {
protected:
    void SetUp() override {
        doc.OnNewDocument();
        for (int i = 1; i < 5; ++i)
            doc.AppendFrame();
        for (int i = 0; i < 5; ++i)
            doc.SetFrameTime(i, i + 1);
        doc.SetModifiedFlag(false);
    }
    std::vector<int> Times() const {
        std::vector<int> times;
        for (int i = 0; i < doc.GetFrameCount(); ++i)
            times.push_back(doc.GetFrameTime(i));
        return times;
    }
    CTavimoroDoc doc;
};

} // namespace

TEST_F(FrameOrder, MovedFrameEndsAtTheTargetAndTheOthersKeepTheirOrder) {
    struct Case {
        int from, to;
        std::vector<int> times;
    };
    const Case cases[] = {
        {0, 4, {2, 3, 4, 5, 1}}, {4, 0, {5, 1, 2, 3, 4}}, {1, 2, {1, 3, 2, 4, 5}},
        {3, 1, {1, 4, 2, 3, 5}}, {2, 3, {1, 2, 4, 3, 5}},
    };
    for (const Case& c : cases) {
        // SetUp runs again so each case starts from times 1 to 5 with the flag clear.
        SetUp();
        CBitmap* moved = doc.GetFrameBitmap(c.from);
        doc.MoveFrame(c.from, c.to);
        EXPECT_EQ(Times(), c.times) << c.from << " -> " << c.to;
        // The frame itself travels: its picture is the same object, not a copy.
        EXPECT_EQ(doc.GetFrameBitmap(c.to), moved);
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(FrameOrder, PixelsTravelWithTheirFrame) {
    doc.GetFrameDC(1)->SetPixel(3, 4, CR_BLACK);
    doc.MoveFrame(1, 3);
    EXPECT_EQ(doc.GetFrameDC(3)->GetPixel(3, 4), CR_BLACK);
    EXPECT_EQ(doc.GetFrameDC(1)->GetPixel(3, 4), CR_WHITE);
}

TEST_F(FrameOrder, SamePlaceChangesNothingAndBadIndicesAreRefused) {
    doc.MoveFrame(2, 2);
    EXPECT_EQ(Times(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(doc.IsModified());
    for (auto [from, to] : {std::pair{-1, 0}, {0, 5}, {5, 0}, {0, -1}}) {
        EXPECT_THROW(doc.MoveFrame(from, to), CInvalidArgException);
        EXPECT_EQ(Times(), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_FALSE(doc.IsModified());
    }
}
