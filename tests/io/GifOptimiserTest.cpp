// The optimised GIF: giflib, compositing its images as a browser would (disposal and
// transparency honoured), must see exactly the frames and delays of the full-frame file,
// on one thread or several; and the file must be smaller for drawn animations.
#include "GifOptimiser.h"
#include "DrawnAnimations.h"
#include "ParallelGif.h"

#include <gtest/gtest.h>

using namespace giftest;

namespace {

// The frames giflib shows once each image is drawn, plus counts of images with a transparent index
// and of images smaller than the screen.
struct CComposited {
    bool m_bOk = false;
    std::vector<Bytes> m_frames; // one index a pixel, after each image
    std::vector<int> m_delays;
    int m_nTransparentImages = 0;
    int m_nPartialImages = 0;
};

// Every image drawn over what the ones before left, as a viewer shows it.
CComposited CompositeWithGiflib(const Bytes& file) {
    // m_bOk stays false if giflib cannot open the bytes, and a failed slurp leaves no frames, so
    // callers check it before comparing frames.
    CComposited out;
    CMemoryInput input{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
    if (!gif)
        return out;
    out.m_bOk = DGifSlurp(gif) == GIF_OK;
    // The canvas starts as the background index everywhere, as a viewer clears the screen before
    // the first image.
    Bytes canvas(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight),
                 static_cast<std::uint8_t>(gif->SBackGroundColor));
    for (int i = 0; out.m_bOk && i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        // These defaults stand for an image with no control block: drawn opaque, with a delay of
        // 0, and left in place afterwards.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // A snapshot from before this image is drawn, which DISPOSE_PREVIOUS restores once the
        // frame is recorded.
        const Bytes before = canvas;
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                const int index = image.RasterBits[y * desc.Width + x];
                // Pixels equal to the transparent index leave what earlier images put there.
                // NO_TRANSPARENT_COLOR matches no index, so every pixel is drawn.
                if (index != gcb.TransparentColor)
                    canvas[static_cast<std::size_t>(desc.Top + y) * gif->SWidth + desc.Left + x] =
                        static_cast<std::uint8_t>(index);
            }
        // The frame is recorded before disposal, so disposal changes only what the next image is
        // drawn over.
        out.m_frames.push_back(canvas);
        out.m_delays.push_back(gcb.DelayTime);
        out.m_nTransparentImages += gcb.TransparentColor != NO_TRANSPARENT_COLOR;
        out.m_nPartialImages += desc.Width != gif->SWidth || desc.Height != gif->SHeight;
        // Only the image's own rectangle is disposed: filled with the background index, or put
        // back from the snapshot. Any other mode leaves the canvas as drawn.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND || gcb.DisposalMode == DISPOSE_PREVIOUS)
            for (int y = 0; y < desc.Height; ++y)
                for (int x = 0; x < desc.Width; ++x) {
                    const std::size_t at =
                        static_cast<std::size_t>(desc.Top + y) * gif->SWidth + desc.Left + x;
                    canvas[at] = gcb.DisposalMode == DISPOSE_BACKGROUND
                                     ? static_cast<std::uint8_t>(gif->SBackGroundColor)
                                     : before[at];
                }
    }
    DGifCloseFile(gif, &error);
    return out;
}

// The optimised file for an animation, built with the given number of workers. It is empty if
// Finish reports a failure.
Bytes WriteOptimised(const CAnimation& animation, int workers) {
    Bytes file;
    CGifWriter gif(animation.m_nWidth, animation.m_nHeight,
                   [&file](const std::uint8_t* data, std::size_t size) {
                       file.insert(file.end(), data, data + size);
                       return true;
                   });
    // Frames are handed over by index on request. The last callback returns true for every index.
    AddOptimisedGifFrames(
        gif, animation.m_frames.size(), workers,
        [&](std::size_t i) {
            const CTestFrame& frame = animation.m_frames[i];
            return CGifFrameBits{frame.m_bits.data(), frame.m_bits.size(), frame.m_nDelay};
        },
        [](std::size_t) { return true; });
    return gif.Finish() == GIF_WRITE_OK ? file : Bytes{};
}

// Each '#' in a row string becomes ink (bit 0) and anything else paper (bit 1). Every string must
// hold at least width characters, and there must be height strings per picture.
CAnimation MakeTable(std::string name, int width, int height,
                     const std::vector<std::vector<std::string>>& pictures) {
    CAnimation animation{std::move(name), width, height, {}};
    // Delays run 3, 4, 5 and so on, one step per frame, so a frame dropped or swapped shows up as
    // a delay mismatch.
    int delay = 3;
    for (const auto& rows : pictures) {
        Bytes bits = MakePaper(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                SetBit(bits, width, x, y, rows[static_cast<std::size_t>(y)][x] == '#' ? 0 : 1);
        animation.m_frames.push_back({std::move(bits), delay++});
    }
    return animation;
}

std::vector<CAnimation> MakeCases() {
    std::vector<CAnimation> cases;
    // Edge cases first: a lone frame, repeats that change nothing, and a single-pixel screen.
    cases.push_back(MakeTable("one frame", 5, 2, {{"#..#.", ".##.."}}));
    cases.push_back(MakeTable("identical frames", 5, 2,
                              {{"#..#.", ".##.."},
                               {"#..#.", ".##.."},
                               {"#..#.", ".##.."},
                               {"....#", "....."},
                               {"....#", "....."}}));
    cases.push_back(MakeTable("one pixel", 1, 1, {{"#"}, {"#"}, {"."}, {"."}, {"#"}}));
    // At width 17 the stride is 4 bytes, so column 16 is the only pixel in its byte. A change
    // there or in the last row tests the edges of a changed rectangle.
    cases.push_back(MakeTable("change in the last column and row", 17, 3,
                              {{".................", ".................", "................."},
                               {".................", ".................", "................#"},
                               {"#................", ".................", "................#"},
                               {"#................", "........#........", "................."}}));
    cases.push_back(MakeBouncingBall());
    cases.push_back(MakeGrowingDrawing(60));
    cases.push_back(MakeWavingFigure(20, 37, 61));
    {
        // Ink taken away: the drawing erased stroke by stroke.
        CAnimation erased = MakeGrowingDrawing(40, 50, 30);
        std::reverse(erased.m_frames.begin(), erased.m_frames.end());
        erased.m_strName = "drawing erased";
        cases.push_back(std::move(erased));
    }
    {
        // Every pixel changes every frame, in an odd width with pad bits.
        CAnimation inverted{"full change", 33, 17, {}};
        Bytes bits = MakePicture(33, 17, 3, false);
        // Inverting whole bytes also flips the pad bits, so each frame changes every pixel and
        // every spare bit, with delays 4 to 9.
        for (int i = 0; i < 6; ++i) {
            inverted.m_frames.push_back({bits, 4 + i});
            for (std::uint8_t& byte : bits)
                byte = static_cast<std::uint8_t>(~byte);
        }
        cases.push_back(std::move(inverted));
    }
    return cases;
}

// Our full-frame file is checked against the source pictures first. It then serves as the
// reference the optimised file must match.
TEST(GifOptimiser, DecodesToTheFullFileFramesAndDelays) {
    for (const CAnimation& animation : MakeCases()) {
        const int width = animation.m_nWidth, height = animation.m_nHeight;
        const CComposited full =
            CompositeWithGiflib(WriteWithOurWriter(width, height, animation.m_frames));
        ASSERT_TRUE(full.m_bOk) << animation.m_strName;
        ASSERT_EQ(full.m_frames.size(), animation.m_frames.size());
        for (std::size_t i = 0; i < animation.m_frames.size(); ++i)
            ASSERT_EQ(full.m_frames[i], ToIndices(animation.m_frames[i].m_bits, width, height))
                << animation.m_strName << ", frame " << i;
        // Three workers check that splitting frames across threads changes nothing a viewer sees.
        for (int workers : {1, 3}) {
            const CComposited optimised = CompositeWithGiflib(WriteOptimised(animation, workers));
            ASSERT_TRUE(optimised.m_bOk) << animation.m_strName;
            EXPECT_EQ(optimised.m_delays, full.m_delays) << animation.m_strName;
            ASSERT_EQ(optimised.m_frames.size(), full.m_frames.size()) << animation.m_strName;
            for (std::size_t i = 0; i < full.m_frames.size(); ++i)
                EXPECT_EQ(optimised.m_frames[i], full.m_frames[i])
                    << animation.m_strName << ", frame " << i << ", " << workers << " workers";
        }
    }
}

// Drawn animations come out smaller, the transparent index serving strokes added or taken
// away, and the same bytes on one thread or several.
TEST(GifOptimiser, DrawnAnimationsShrink) {
    struct Case {
        CAnimation animation;
        bool bTransparent;
    };
    // Reversed, the growing drawing loses ink frame by frame. Pixels turning back to paper cannot
    // be left to a transparent index the way added ink can.
    CAnimation erased = MakeGrowingDrawing(100);
    std::reverse(erased.m_frames.begin(), erased.m_frames.end());
    const Case cases[] = {{MakeBouncingBall(), false},
                          {MakeGrowingDrawing(), true},
                          {std::move(erased), true},
                          {MakeWavingFigure(), false}};
    for (const Case& c : cases) {
        const CAnimation& a = c.animation;
        const Bytes full = WriteWithOurWriter(a.m_nWidth, a.m_nHeight, a.m_frames);
        const Bytes optimised = WriteOptimised(a, 1);
        // The optimised file must be under two thirds of the full one: for example, 600 bytes
        // against 1000, since 600 × 3 = 1800 < 2000.
        EXPECT_LT(optimised.size() * 3, full.size() * 2) << a.m_strName;
        EXPECT_EQ(WriteOptimised(a, 4), optimised) << a.m_strName;
        const CComposited read = CompositeWithGiflib(optimised);
        // Every image after the first must cover less than the screen. The first is counted as
        // whole, since it has nothing beneath it.
        EXPECT_EQ(read.m_nPartialImages, static_cast<int>(a.m_frames.size()) - 1) << a.m_strName;
        if (c.bTransparent) {
            EXPECT_GT(read.m_nTransparentImages, 0) << a.m_strName;
        }
    }
}

} // namespace
