// Animated WebP read back with libwebp's own animation decoder: one frame per animation frame,
// each ending at the sum of the time exposures so far, the exact pixels in the export's
// colours at the scale, looping for ever; a stop leaves no file.
#include "WebpEncoder.h"

#include "MonoPicture.h"
#include "ScratchFolder.h"

#include <webp/demux.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Owns the bitmaps that GetAnimation's frames point into, so a CFrames must outlive any animation
// taken from it.
struct CFrames {
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<Bytes> m_bits;
    std::vector<int> m_times;

    // Pairs m_bits[i] with m_times[i]; m_times needs at least as many entries as m_bits.
    CMonoAnimation GetAnimation() const {
        CMonoAnimation animation{m_nWidth, m_nHeight, {}};
        for (std::size_t i = 0; i < m_bits.size(); ++i)
            animation.m_frames.push_back({m_bits[i].data(), m_times[i]});
        return animation;
    }
};

// Returns 1 for paper (a set bit) and 0 for ink. Because >> binds tighter than &, this is (byte >>
// (7 - x % 8)) & 1.
int GetPixel(const Bytes& bits, int width, int x, int y) {
    return bits[static_cast<std::size_t>(y) * GetMonoStride(width) +
                static_cast<std::size_t>(x / 8)] >>
               (7 - x % 8) &
           1;
}

// Rows drawn from text: '#' ink, anything else paper.
Bytes Draw(int width, const std::vector<const char*>& rows) {
    // Starts all paper (0xFF) and clears one bit per '#'; each row string must have at least width
    // characters.
    Bytes bits(GetMonoStride(width) * rows.size(), 0xFF);
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] == '#')
                bits[y * GetMonoStride(width) + static_cast<std::size_t>(x / 8)] &=
                    static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
    return bits;
}

struct CDecoded {
    bool m_bOk = false;
    int m_nWidth = 0, m_nHeight = 0;
    // Stays -1 unless the info is read; in WebP, 0 means the animation loops for ever.
    int m_nLoops = -1;
    std::vector<Bytes> m_rgba;
    // Cumulative: a frame's value is the sum of its own and all earlier durations.
    std::vector<int> m_ends; // each frame's end in milliseconds, as the decoder gives it
};

// Reads the whole file and lets libwebp composite each frame onto the full canvas. m_bOk stays
// false if the decoder cannot be made or any step fails.
CDecoded Decode(const std::filesystem::path& path) {
    CDecoded out;
    std::ifstream file(path, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(file), {}};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // RGBA byte order is R, G, B, A, which the tests read as p[0..3].
    options.color_mode = MODE_RGBA;
    const WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder)
        return out;
    WebPAnimInfo info;
    out.m_bOk = WebPAnimDecoderGetInfo(decoder, &info) != 0;
    out.m_nWidth = static_cast<int>(info.canvas_width);
    out.m_nHeight = static_cast<int>(info.canvas_height);
    out.m_nLoops = static_cast<int>(info.loop_count);
    while (out.m_bOk && WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* rgba = nullptr;
        int end = 0;
        out.m_bOk = WebPAnimDecoderGetNext(decoder, &rgba, &end) != 0;
        if (out.m_bOk) {
            // The decoder owns the returned buffer, so it is copied before the next GetNext call.
            out.m_rgba.emplace_back(rgba, rgba + static_cast<std::size_t>(out.m_nWidth) *
                                                     static_cast<std::size_t>(out.m_nHeight) * 4);
            out.m_ends.push_back(end);
        }
    }
    WebPAnimDecoderDelete(decoder);
    return out;
}

} // namespace

// Time exposures are in hundredths and the decoder's ends are in milliseconds, hence the factor of
// 10. For example, {10, 3, 250} must end at 100, 130 and 2630.
TEST(WebpEncoder, ReadsBackEveryFrameWithItsTimeAndExactPixels) {
    struct Case {
        const char* name;
        CFrames frames;
        CExportColours colours;
        int scale;
    };
    const int w = 5;
    const Bytes a = Draw(w, {"#....", ".#..#", "..##."});
    const Bytes b = Draw(w, {".....", "#####", "....."});
    const Bytes c = Draw(w, {"#...#", ".....", "#...#"});
    // Default colours are used in two cases; one case repeats frames back to back, so every
    // animation frame must still come out as its own decoded frame.
    const Case cases[] = {
        {"black and white", {w, 3, {a, b, c}, {10, 3, 250}}, {}, 1},
        {"colours at scale 3", {w, 3, {a, b, c, a}, {4, 4, 7, 1}}, {0x203040, 0xF0E0A0}, 3},
        {"repeated frames keep their places",
         {w, 3, {a, a, b, b, b, a}, {2, 5, 1, 1, 3, 9}},
         {0x0000FF, 0xFFFF00},
         2},
        {"two equal frames", {w, 3, {c, c}, {6, 2}}, {}, 1},
    };
    for (const Case& t : cases) {
        CScratchFolder folder("WebpEncoder");
        const auto path = folder.GetPath() / "out.webp";
        std::vector<int> progress;
        const CFileResult result = EncodeAnimatedWebp(
            path, t.frames.GetAnimation(), t.colours, t.scale, [&](int done, int total) {
                EXPECT_EQ(total, static_cast<int>(t.frames.m_bits.size()));
                progress.push_back(done);
                return true;
            });
        ASSERT_TRUE(result.IsOk()) << t.name << ": " << result.m_strMessage;
        EXPECT_EQ(progress.size(), t.frames.m_bits.size()) << t.name;

        const CDecoded decoded = Decode(path);
        ASSERT_TRUE(decoded.m_bOk) << t.name;
        EXPECT_EQ(decoded.m_nLoops, 0) << t.name;
        ASSERT_EQ(decoded.m_nWidth, w * t.scale) << t.name;
        ASSERT_EQ(decoded.m_nHeight, 3 * t.scale) << t.name;
        ASSERT_EQ(decoded.m_rgba.size(), t.frames.m_bits.size()) << t.name;
        int end = 0;
        for (std::size_t i = 0; i < t.frames.m_bits.size(); ++i) {
            end += 10 * t.frames.m_times[i];
            EXPECT_EQ(decoded.m_ends[i], end) << t.name << ", frame " << i;
            for (int y = 0; y < decoded.m_nHeight; ++y)
                for (int x = 0; x < decoded.m_nWidth; ++x) {
                    // A paper bit (1) expects the paper colour and an ink bit (0) expects the ink
                    // colour.
                    const std::uint32_t want =
                        GetPixel(t.frames.m_bits[i], w, x / t.scale, y / t.scale)
                            ? t.colours.m_paper
                            : t.colours.m_ink;
                    const std::uint8_t* p =
                        &decoded.m_rgba[i][(static_cast<std::size_t>(y) * decoded.m_nWidth +
                                            static_cast<std::size_t>(x)) *
                                           4];
                    const std::uint32_t got =
                        std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
                    ASSERT_EQ(got, want) << t.name << ", frame " << i << " at " << x << "," << y;
                    // Every pixel must be fully opaque.
                    ASSERT_EQ(p[3], 255) << t.name;
                }
        }
    }
}

// A single frame still decodes as one picture. At scale 2, byte 0 is output pixel (0, 0), which is
// source '#' (ink); byte 8 is output pixel (2, 0), which is source x 1, '.' (paper).
TEST(WebpEncoder, OneFrameIsAStillPicture) {
    CScratchFolder folder("WebpEncoder");
    const auto path = folder.GetPath() / "out.webp";
    const Bytes a = Draw(3, {"#.#", ".#."});
    const CFrames frames{3, 2, {a}, {5}};
    ASSERT_TRUE(
        EncodeAnimatedWebp(path, frames.GetAnimation(), {0x112233, 0x445566}, 2, {}).IsOk());
    const CDecoded decoded = Decode(path);
    ASSERT_TRUE(decoded.m_bOk);
    ASSERT_EQ(decoded.m_rgba.size(), 1u);
    const std::uint8_t* ink = &decoded.m_rgba[0][0];
    const std::uint8_t* paper = &decoded.m_rgba[0][8];
    EXPECT_EQ((std::vector<int>{ink[0], ink[1], ink[2], paper[0], paper[1], paper[2]}),
              (std::vector<int>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
}

// A stop at the second frame gives ECANCELED and a scale of 9 gives EINVAL, and neither may leave
// anything in the folder.
TEST(WebpEncoder, AStopOrABadRequestLeavesNoFile) {
    CScratchFolder folder("WebpEncoder");
    const auto path = folder.GetPath() / "out.webp";
    const Bytes a = Draw(3, {"#.#"}), b = Draw(3, {".#."});
    const CFrames frames{3, 1, {a, b, a}, {5, 5, 5}};
    const CFileResult stopped = EncodeAnimatedWebp(path, frames.GetAnimation(), {}, 1,
                                                   [](int done, int) { return done < 2; });
    EXPECT_EQ(stopped.m_nError, ECANCELED);
    const CFileResult badScale = EncodeAnimatedWebp(path, frames.GetAnimation(), {}, 9, {});
    EXPECT_EQ(badScale.m_nError, EINVAL);
    EXPECT_TRUE(std::filesystem::is_empty(folder.GetPath()));
}
