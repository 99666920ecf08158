// tavimoro-cli thumbnail: the first frame shrunk with black winning, as a PNG that libpng
// reads back, from the first record alone.
#include "CliCommands.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The PNG's pixels as rows of '#' (black) and '.', read by libpng; empty when it is no
// 1-bit greyscale PNG.
std::vector<std::string> ReadPng(const fs::path& path) {
    std::vector<std::string> rows;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return rows;
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return rows;
    for (png_uint_32 y = 0; y < image.height; ++y) {
        std::string row;
        for (png_uint_32 x = 0; x < image.width; ++x)
            row += pixels[y * image.width + x] < 128 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

class Thumbnail : public ::testing::Test {
protected:
    fs::path m_dir = fs::temp_directory_path() / ("thumb-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(m_dir); }
    void TearDown() override { fs::remove_all(m_dir); }

    // An animation of the given size whose first frame has black pixels at `blacks`, and a
    // second frame all black.
    fs::path Make(int width, int height, std::initializer_list<CPoint> blacks) {
        CTavimoroDoc doc;
        doc.SetAnimSize(width, height);
        doc.OnNewDocument();
        for (const CPoint p : blacks)
            doc.GetFrameDC(0)->SetPixel(p.x, p.y, CR_BLACK);
        doc.AppendFrame();
        doc.GetFrameDC(1)->FillSolidRect({0, 0, width, height}, CR_BLACK);
        const fs::path path = m_dir / "a.tvm";
        EXPECT_TRUE(doc.OnSaveDocument(path).IsOk());
        return path;
    }
    int Run(std::vector<std::string> args, std::string* err = nullptr) {
        args.insert(args.begin(), "thumbnail");
        std::ostringstream out, errors;
        const int status = RunCli(args, out, errors);
        if (err)
            *err = errors.str();
        return status;
    }
};

} // namespace

TEST_F(Thumbnail, ShrinksTheFirstFrameWithBlackWinning) {
    // 40 x 20 into a 10-pixel box: every 4 x 4 block becomes one pixel, black if any was.
    const fs::path in = Make(40, 20, {{5, 3}, {39, 19}});
    ASSERT_EQ(Run({"-s", "10", in, m_dir / "t.png"}), CLI_OK);
    EXPECT_EQ(ReadPng(m_dir / "t.png"), (std::vector<std::string>{
                                            ".#........",
                                            "..........",
                                            "..........",
                                            "..........",
                                            ".........#",
                                        }));
}

TEST_F(Thumbnail, FitsTheLongerSideAndNeverEnlarges) {
    struct CCase {
        int width, height;
        std::vector<std::string> sizeArg;
        std::size_t expectWidth, expectHeight;
    };
    const CCase cases[] = {
        {10, 40, {"-s", "20"}, 5, 20},
        {16, 8, {}, 16, 8}, // smaller than the default 128: kept as it is
        {1024, 3, {"-s", "256"}, 256, 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const fs::path in = Make(c.width, c.height, {});
        std::vector<std::string> args = c.sizeArg;
        args.push_back(in);
        args.push_back(m_dir / "t.png");
        ASSERT_EQ(Run(args), CLI_OK);
        const auto rows = ReadPng(m_dir / "t.png");
        ASSERT_EQ(rows.size(), c.expectHeight);
        EXPECT_EQ(rows[0], std::string(c.expectWidth, '.'));
    }
}

// Only the first record is read: a file cut short in its second frame still gives one.
TEST_F(Thumbnail, ReadsOnlyTheFirstRecord) {
    const fs::path in = Make(16, 8, {{0, 0}});
    fs::resize_file(in, fs::file_size(in) - 10);
    ASSERT_EQ(Run({in, m_dir / "t.png"}), CLI_OK);
    EXPECT_EQ(ReadPng(m_dir / "t.png")[0], "#...............");
}

TEST_F(Thumbnail, RefusalsKeepTheOutputUntouched) {
    const fs::path in = Make(16, 8, {});
    std::ofstream(m_dir / "bad.tvm") << "not an animation";
    std::ofstream(m_dir / "t.png") << "old";
    struct CCase {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const CCase cases[] = {
        {{"-s", "0", in, m_dir / "t.png"}, CLI_USAGE, "size"},
        {{"-s", "x", in, m_dir / "t.png"}, CLI_USAGE, "size"},
        {{in}, CLI_USAGE, "IN and OUT"},
        {{m_dir / "none.tvm", m_dir / "t.png"}, CLI_FAILED, "was not found."},
        {{m_dir / "bad.tvm", m_dir / "t.png"}, CLI_FAILED, "Unexpected file format."},
    };
    for (const CCase& c : cases) {
        std::string err;
        EXPECT_EQ(Run(c.args, &err), c.status) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        std::ifstream old(m_dir / "t.png");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
    }
}

// A GIF gives its first image and nothing after it is read: a file whose later images are
// cut off or past the frame limit still has its thumbnail, whether our reader takes the
// first image as it is or the compositor draws it (a part image on white paper).
TEST_F(Thumbnail, AGifGivesItsFirstImageWithoutReadingOn) {
    // Screen side, then the first image: left, width, and its pixels (0 black).
    auto gif = [](int side, int left, int width, std::vector<int> pixels, bool cut) {
        std::vector<std::uint8_t> b{'G', 'I', 'F', '8',  '9', 'a', static_cast<std::uint8_t>(side),
                                    0,   1,   0,   0x80, 0,   0,   0,
                                    0,   0,   255, 255,  255};
        auto image = [&] {
            const std::uint8_t head[] = {0x2C, static_cast<std::uint8_t>(left),
                                         0,    0,
                                         0,    static_cast<std::uint8_t>(width),
                                         0,    1,
                                         0,    0,
                                         2};
            b.insert(b.end(), std::begin(head), std::end(head));
            // Each pixel a root code after a clear, 3 bits a code, then the end code.
            std::vector<unsigned> codes;
            for (int p : pixels) {
                codes.push_back(4);
                codes.push_back(static_cast<unsigned>(p));
            }
            codes.push_back(5);
            std::vector<std::uint8_t> data;
            unsigned bits = 0;
            int count = 0;
            for (unsigned code : codes)
                for (bits |= code << count, count += 3; count >= 8; count -= 8, bits >>= 8)
                    data.push_back(static_cast<std::uint8_t>(bits));
            if (count)
                data.push_back(static_cast<std::uint8_t>(bits));
            b.push_back(static_cast<std::uint8_t>(data.size()));
            b.insert(b.end(), data.begin(), data.end());
            b.push_back(0);
        };
        // 70000 images: more than an animation holds, so opening it is refused.
        for (int i = 0; i < (cut ? 2 : 70000); ++i)
            image();
        if (cut)
            for (int i = 0; i < 3; ++i)
                b.pop_back(); // the second image cut short
        else
            b.push_back(0x3B);
        return b;
    };
    struct CCase {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* row;
    };
    const CCase cases[] = {
        {"whole images, the second cut", gif(4, 0, 4, {0, 1, 1, 0}, true), "#..#"},
        {"whole images, too many", gif(4, 0, 4, {1, 0, 0, 1}, false), ".##."},
        {"a part image, the second cut", gif(4, 1, 2, {0, 0}, true), ".##."},
        {"part images, too many", gif(4, 2, 1, {0}, false), "..#."},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path in = m_dir / "in.gif";
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file.data()),
                   static_cast<std::streamsize>(c.file.size()));
        CTavimoroDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(in).IsOk()) << "the whole file is refused";
        std::string err;
        ASSERT_EQ(Run({in, m_dir / "t.png"}, &err), CLI_OK) << err;
        EXPECT_EQ(ReadPng(m_dir / "t.png"), std::vector<std::string>{c.row});
    }
}
