/*
 * Tests the document's operations on lists of frame indices: duplicate, delete, move as a block,
 * reverse, set one time, and copy and paste through CFrameClip and its byte form. The fixture
 * makes five 20 × 10 frames, and the frame with time t holds a black pixel at (t, 0), so
 * ExpectPicturesFollowTimes can check that pictures moved with their times. Out-of-range indices
 * in a list are skipped. FromBytes must refuse broken bytes with a set message and leave the clip
 * as it was.
 */
#include "DocumentErrors.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Five frames told apart by their time exposures 1..5, each with a black pixel at (time, 0).
class FrameRanges : public ::testing::Test {
protected:
    void SetUp() override {
        doc.SetAnimSize(20, 10);
        doc.OnNewDocument();
        for (int i = 1; i < 5; ++i)
            doc.AppendFrame();
        for (int i = 0; i < 5; ++i) {
            doc.SetFrameTime(i, i + 1);
            doc.GetFrameDC(i)->SetPixel(i + 1, 0, CR_BLACK);
        }
        doc.SetModifiedFlag(false);
    }
    std::vector<int> Times() const {
        std::vector<int> times;
        for (int i = 0; i < doc.GetFrameCount(); ++i)
            times.push_back(doc.GetFrameTime(i));
        return times;
    }
    // The pictures still go with their times.
    void ExpectPicturesFollowTimes() {
        for (int i = 0; i < doc.GetFrameCount(); ++i) {
            const int t = doc.GetFrameTime(i);
            for (int x = 1; x <= 5; ++x)
                EXPECT_EQ(doc.GetFrameDC(i)->GetPixel(x, 0), x == t ? CR_BLACK : CR_WHITE)
                    << "frame " << i << " x " << x;
        }
    }
    CTavimoroDoc doc;
};

// frames is the index list and arg the second argument where an operation takes one, 0 otherwise.
// times holds the expected times afterwards and result the expected return.
struct Case {
    std::vector<int> frames;
    int arg;
    std::vector<int> times;
    int result;
};

} // namespace

TEST_F(FrameRanges, DuplicatePlacesCopiesAfterTheLastOfThem) {
    // The return is the index of the first copy, or -1 when no index is valid. For {1, 3}, the
    // copies of times 2 and 4 go in after index 3, at 4 and 5.
    const Case cases[] = {
        {{0}, 0, {1, 1, 2, 3, 4, 5}, 1},
        {{4}, 0, {1, 2, 3, 4, 5, 5}, 5},
        {{0, 1, 2, 3, 4}, 0, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, 5},
        {{1, 3}, 0, {1, 2, 3, 4, 2, 4, 5}, 4},
        {{-1, 3, 9}, 0, {1, 2, 3, 4, 4, 5}, 4},
        {{-1, 9}, 0, {1, 2, 3, 4, 5}, -1},
    };
    for (const Case& c : cases) {
        // Rebuilds the five frames and clears the flag before each case.
        SetUp();
        EXPECT_EQ(doc.DuplicateFrames(c.frames), c.result);
        EXPECT_EQ(Times(), c.times);
        ExpectPicturesFollowTimes();
        EXPECT_EQ(doc.IsModified(), c.result >= 0);
    }
}

TEST_F(FrameRanges, DeleteTakesTheFramesOutAndAlwaysLeavesOne) {
    // Deleting all five leaves a single new frame with time 0 and no black pixels, which the first
    // branch below checks.
    const Case cases[] = {
        {{0}, 0, {2, 3, 4, 5}, 0},    {{4}, 0, {1, 2, 3, 4}, 0},
        {{1, 3}, 0, {1, 3, 5}, 0},    {{-2, 0, 4, 5}, 0, {2, 3, 4}, 0},
        {{0, 1, 2, 3, 4}, 0, {0}, 0}, {{7}, 0, {1, 2, 3, 4, 5}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        doc.DeleteFrames(c.frames);
        EXPECT_EQ(Times(), c.times);
        EXPECT_EQ(doc.IsModified(), c.times.size() != 5);
        if (c.times == std::vector<int>{0}) {
            for (int x = 1; x <= 5; ++x)
                EXPECT_EQ(doc.GetFrameDC(0)->GetPixel(x, 0), CR_WHITE);
        } else {
            ExpectPicturesFollowTimes();
        }
    }
}

TEST_F(FrameRanges, MovePutsTheFramesAsOneBlockAtTheGap) {
    // arg is a gap between frames in the old numbering, 0 to 5, and the return is where the block
    // now starts. For {0, 4} at gap 2, times 1 and 5 are lifted out and set in before the old
    // frame 2, giving 2, 1, 5, 3, 4 and a return of 1. A gap past the end, such as 99, puts the
    // block last.
    const Case cases[] = {
        {{0}, 5, {2, 3, 4, 5, 1}, 4},
        {{4}, 0, {5, 1, 2, 3, 4}, 0},
        {{1, 3}, 0, {2, 4, 1, 3, 5}, 0},
        {{1, 3}, 5, {1, 3, 5, 2, 4}, 3},
        {{0, 4}, 2, {2, 1, 5, 3, 4}, 1},
        {{0, 2, 4}, 3, {2, 1, 3, 5, 4}, 1},
        {{1, 2}, 2, {1, 2, 3, 4, 5}, 1},
        {{1, 2}, 1, {1, 2, 3, 4, 5}, 1},
        {{0, 1, 2, 3, 4}, 3, {1, 2, 3, 4, 5}, 0},
        {{3}, 99, {1, 2, 3, 5, 4}, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        const CBitmap* moved = doc.GetFrameBitmap(c.frames.front());
        EXPECT_EQ(doc.MoveFrames(c.frames, c.arg), c.result);
        EXPECT_EQ(Times(), c.times);
        ExpectPicturesFollowTimes();
        // The frames themselves travel.
        EXPECT_EQ(doc.GetFrameBitmap(c.result), moved);
        EXPECT_EQ(doc.IsModified(), c.times != std::vector<int>({1, 2, 3, 4, 5}));
    }
}

TEST_F(FrameRanges, ReverseTurnsTheFramesAroundOverTheirPlaces) {
    // Indices {1, 2, 4} hold times 2, 3 and 5; reversing puts 5, 3 and 2 back in those places,
    // giving 1, 5, 3, 4, 2.
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, 0, {5, 4, 3, 2, 1}, 0}, {{0, 4}, 0, {5, 2, 3, 4, 1}, 0},
        {{1, 2, 4}, 0, {1, 5, 3, 4, 2}, 0},       {{2}, 0, {1, 2, 3, 4, 5}, 0},
        {{2, 8}, 0, {1, 2, 3, 4, 5}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        doc.ReverseFrames(c.frames);
        EXPECT_EQ(Times(), c.times);
        ExpectPicturesFollowTimes();
        EXPECT_EQ(doc.IsModified(), c.times != std::vector<int>({1, 2, 3, 4, 5}));
    }
}

TEST_F(FrameRanges, SetTimeGivesAllOfThemOneValue) {
    // Index 6 is skipped. The second call gives frames the time they already hold, so the flag
    // stays clear.
    doc.SetFramesTime({0, 2, 4, 6}, 7);
    EXPECT_EQ(Times(), (std::vector<int>{7, 2, 7, 4, 7}));
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    doc.SetFramesTime({0, 2}, 7);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(FrameRanges, CopiedFramesPasteWithTheirPicturesAndTimes) {
    // Index 8 is skipped, so the clip holds the frames with times 2 and 4 together with the
    // document's size.
    const CFrameClip clip = doc.CopyFrames({1, 3, 8});
    EXPECT_EQ(clip.nWidth, 20);
    EXPECT_EQ(clip.nHeight, 10);
    ASSERT_EQ(clip.frames.size(), 2u);
    // Paste positions below 0 act as 0 and those beyond the end act as the end, so -3 and 40 give
    // the same result as 0 and 5.
    const struct {
        int at;
        std::vector<int> times;
    } cases[] = {
        {0, {2, 4, 1, 2, 3, 4, 5}},  {2, {1, 2, 2, 4, 3, 4, 5}},  {5, {1, 2, 3, 4, 5, 2, 4}},
        {-3, {2, 4, 1, 2, 3, 4, 5}}, {40, {1, 2, 3, 4, 5, 2, 4}},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_TRUE(doc.PasteFrames(clip, c.at).IsOk());
        EXPECT_EQ(Times(), c.times) << c.at;
        ExpectPicturesFollowTimes();
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(FrameRanges, PasteOfAnotherSizeOrTooManyIsRefusedAndChangesNothing) {
    CTavimoroDoc other;
    other.SetAnimSize(21, 10);
    other.OnNewDocument();
    CFrameClip wider = other.CopyFrames({0});
    CFrameClip shortBits = doc.CopyFrames({0});
    shortBits.frames[0].bits.pop_back();
    CFrameClip tooMany = doc.CopyFrames({0});
    // 65531 copies on top of five frames make 65536 and are refused; one fewer, pasted into a
    // one-frame document below, makes 65531.
    tooMany.frames.resize(65535 - 4, tooMany.frames[0]);

    const CFileResult refused = doc.PasteFrames(wider, 0);
    EXPECT_FALSE(refused.IsOk());
    EXPECT_NE(refused.m_strMessage.find("21 x 10"), std::string::npos) << refused.m_strMessage;
    EXPECT_NE(refused.m_strMessage.find("20 x 10"), std::string::npos);
    EXPECT_FALSE(doc.PasteFrames(shortBits, 0).IsOk());
    EXPECT_EQ(doc.PasteFrames(tooMany, 0).m_strMessage, MSG_PASTE_TOO_MANY);
    // None of the three refusals touched the frames or the flag.
    EXPECT_EQ(Times(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(doc.IsModified());

    // One fewer fits exactly at the limit of a file.
    tooMany.frames.pop_back();
    CTavimoroDoc small;
    small.SetAnimSize(20, 10);
    small.OnNewDocument();
    EXPECT_TRUE(small.PasteFrames(tooMany, 0).IsOk());
    EXPECT_EQ(small.GetFrameCount(), 65531);
}

// --- the clip's bytes ---------------------------------------------------------------------

namespace {

std::vector<std::uint8_t> ClipBytes(CTavimoroDoc& doc) {
    return doc.CopyFrames({0, 2, 4}).ToBytes();
}

// Writes v little-endian: 4 becomes the bytes 04 00 00 00.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// Offset just past the clip's magic. The cases treat the four-byte words here and at +4, +8 and
// +12 as width, height, frame count and a frame time.
constexpr std::size_t MAGIC = 12;

} // namespace

TEST_F(FrameRanges, ClipBytesCarryFramesToAnotherAnimation) {
    CFrameClip clip;
    std::string error;
    // The bytes of frames 0, 2 and 4 (times 1, 3 and 5) are pasted at 1, after the target's own
    // frame, so pasted frame i + 1 must match source frame 2i bit for bit.
    ASSERT_TRUE(CFrameClip::FromBytes(ClipBytes(doc), clip, error)) << error;
    CTavimoroDoc target;
    target.SetAnimSize(20, 10);
    target.OnNewDocument();
    ASSERT_TRUE(target.PasteFrames(clip, 1).IsOk());
    ASSERT_EQ(target.GetFrameCount(), 4);
    for (int i = 0; i < 3; ++i) {
        const CBitmap& pasted = *target.GetFrameBitmap(i + 1);
        const CBitmap& source = *doc.GetFrameBitmap(2 * i);
        EXPECT_EQ(target.GetFrameTime(i + 1), 2 * i + 1);
        EXPECT_EQ(std::memcmp(pasted.GetBits(), source.GetBits(), source.GetByteSize()), 0);
    }
}

TEST_F(FrameRanges, ClipBytesThatAreNotAWholeClipAreRefused) {
    const std::vector<std::uint8_t> good = ClipBytes(doc);
    // Each bad case is a copy of the good bytes with one change.
    auto with = [&](auto change) {
        std::vector<std::uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    // A count of 4 asks for bytes that are not there, so the clip is cut short. A count of 2
    // leaves bytes over, so the bytes are not frames. Width 40 asks for more bits than each frame
    // has. Huge counts, huge sizes and a zero height are refused as too large. A time of 0x10000
    // is one past the 16-bit range.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, MSG_CLIP_NOT_FRAMES},
        {"other magic", with([](auto& b) { b[0] = 'X'; }), MSG_CLIP_NOT_FRAMES},
        {"header cut", with([](auto& b) { b.resize(MAGIC + 6); }), MSG_CLIP_CUT_SHORT},
        {"last frame cut", with([](auto& b) { b.pop_back(); }), MSG_CLIP_CUT_SHORT},
        {"count lies up", with([](auto& b) { PutWord(b, MAGIC + 8, 4); }), MSG_CLIP_CUT_SHORT},
        {"count lies down", with([](auto& b) { PutWord(b, MAGIC + 8, 2); }), MSG_CLIP_NOT_FRAMES},
        {"huge count", with([](auto& b) { PutWord(b, MAGIC + 8, 0xFFFFFFFF); }),
         MSG_CLIP_TOO_LARGE},
        {"huge width", with([](auto& b) { PutWord(b, MAGIC, 0x40000000); }), MSG_CLIP_TOO_LARGE},
        {"no height", with([](auto& b) { PutWord(b, MAGIC + 4, 0); }), MSG_CLIP_TOO_LARGE},
        {"width lies", with([](auto& b) { PutWord(b, MAGIC, 40); }), MSG_CLIP_CUT_SHORT},
        {"time too long", with([](auto& b) { PutWord(b, MAGIC + 12, 0x10000); }),
         MSG_CLIP_NOT_FRAMES},
    };
    for (const auto& c : cases) {
        CFrameClip clip;
        // Set beforehand so the test can see that a refused FromBytes leaves the clip untouched.
        clip.nWidth = 3;
        std::string error;
        EXPECT_FALSE(CFrameClip::FromBytes(c.bytes, clip, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // A refused clip is left as it was.
        EXPECT_EQ(clip.nWidth, 3) << c.name;
        EXPECT_TRUE(clip.IsEmpty()) << c.name;
    }
}
