// Outside pictures as frames: colour GIFs refused for a conversion and then converted,
// optimised two-colour GIFs composited without asking, pictures handed over by the shell,
// the size and memory checks, and the numbered-sequence search.
#include "ColourGifBuilder.h"
#include "DocumentBudget.h"
#include "DocumentErrors.h"
#include "NumberedSequence.h"
#include "PictureSource.h"
#include "PixelHelpers.h"
#include "ScratchFolder.h"
#include "TavimoroDoc.h"
#include "TwoColourConversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace colourgif;

namespace {

const char* const MSG_COLOURS =
    "Cannot load or import the picture.\nTotal number of colors is greater than 2. Warning !";

// Each frame as text, '#' for black and '.' for white, rows separated by '|'.
std::string Picture(CTavimoroDoc& doc, int i) {
    const CBitmap& bitmap = *doc.GetFrameBitmap(i);
    std::string text;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        if (y)
            text += '|';
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            text += GetPixel1(bitmap.GetBits(), bitmap.GetWidth(), bitmap.GetHeight(), x, y) ? '.'
                                                                                             : '#';
    }
    return text;
}

// Pictures handed over as they are, as the shell hands over decoded files.
class CListSource : public CPictureSource {
public:
    std::vector<CRgbPicture> m_pictures;
    int m_nReads = 0;
    int GetWidth() const override { return m_pictures[0].m_nWidth; }
    int GetHeight() const override { return m_pictures[0].m_nHeight; }
    int GetFrameCount() const override { return static_cast<int>(m_pictures.size()); }
    void ReadPicture(int i, CRgbPicture& picture, int& time) override {
        ++m_nReads;
        picture = m_pictures[static_cast<std::size_t>(i)];
        time = 0;
    }
    std::optional<std::uint64_t> GetInputBytes() const override { return std::nullopt; }
};

// A picture from text: '#' black, '.' white, 'r' red, 'g' mid grey.
CRgbPicture FromText(const std::vector<std::string>& rows) {
    CRgbPicture picture;
    picture.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < picture.m_nHeight; ++y)
        for (int x = 0; x < picture.m_nWidth; ++x) {
            const char c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const Rgb rgb = c == '#'   ? BLACK
                            : c == 'r' ? RED
                            : c == 'g' ? Rgb{128, 128, 128}
                                       : WHITE;
            for (int k = 0; k < 3; ++k)
                picture.GetPixel(x, y)[k] =
                    static_cast<std::uint8_t>(rgb[static_cast<std::size_t>(k)]);
        }
    return picture;
}

std::uint64_t g_nMemory = 0;
std::uint64_t ScarceMemory() {
    return g_nMemory;
}

class PictureDocument : public ::testing::Test {
protected:
    void TearDown() override { SetAvailableMemoryQuery(nullptr); }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(PathOf(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return PathOf(name);
    }
    // A 4 x 2 animation of n white frames with frame i marked at (i, 0).
    static void Fill(CTavimoroDoc& doc, int n) {
        doc.SetAnimSize(4, 2);
        doc.OnNewDocument();
        for (int i = 1; i < n; ++i)
            doc.AppendFrame();
        for (int i = 0; i < n; ++i)
            doc.GetFrameDC(i)->SetPixel(i % 4, 0, CR_BLACK);
    }
    CScratchFolder m_scratch{"tvm-pictures-"};
    const std::filesystem::path& m_dir = m_scratch.GetPath();
};

// 4 x 2: a grey and red first frame, then a black patch over its right half.
Bytes ColourGif() {
    return BuildGif(4, 2, {BLACK, WHITE, RED, {128, 128, 128}},
                    {CImageSpec{0, 0, 4, 2, {1, 3, 2, 0, 3, 3, 1, 1}, 1, -1, {}, false, 4},
                     CImageSpec{2, 0, 2, 2, {0, 0, 0, 1}, 0, -1, {}, false, 6}});
}

} // namespace

TEST_F(PictureDocument, AColourGifAsksForAConversionThenComesInConverted) {
    const std::string path = Write("colour.gif", ColourGif());
    CTavimoroDoc doc;
    Fill(doc, 3);
    const std::string before = Picture(doc, 1);
    doc.SetModifiedFlag(false);

    // Open and import both refuse, with the old message and the error that lets the shell
    // offer the conversion; nothing changes.
    CFileResult result = doc.OnOpenDocument(path);
    EXPECT_EQ(result.m_nError, ERR_NEEDS_CONVERSION);
    EXPECT_EQ(result.m_strMessage, MSG_COLOURS);
    EXPECT_EQ(result.m_strCaption, "Error");
    result = doc.ImportGif(path, 1);
    EXPECT_EQ(result.m_nError, ERR_NEEDS_CONVERSION);
    EXPECT_EQ(result.m_strMessage, MSG_COLOURS);
    ASSERT_EQ(doc.GetFrameCount(), 3);
    EXPECT_EQ(Picture(doc, 1), before);
    EXPECT_FALSE(doc.IsModified());

    // Converted: grey (128) is white at threshold 128 and black at 129; red (76) black.
    auto gif = CGifPictures::ReadFile(path);
    ASSERT_FALSE(gif->IsTwoColour());
    CTwoColourSettings settings;
    ASSERT_TRUE(doc.ImportPictures(*gif, &settings, 1).IsOk());
    ASSERT_EQ(doc.GetFrameCount(), 5);
    EXPECT_EQ(Picture(doc, 1), "..##|....");
    EXPECT_EQ(Picture(doc, 2), "..##|..#.") << "the patch over the right half";
    EXPECT_EQ(doc.GetFrameTime(1), 4);
    EXPECT_EQ(doc.GetFrameTime(2), 6);
    EXPECT_EQ(Picture(doc, 3), before) << "the former frame 1 follows the imported ones";
    EXPECT_TRUE(doc.IsModified()) << "the imported frames are a change to save";

    settings.m_nThreshold = 129;
    ASSERT_TRUE(doc.OpenPictures(*gif, &settings, path).IsOk());
    ASSERT_EQ(doc.GetFrameCount(), 2);
    EXPECT_EQ(doc.GetAnimSize(), CSize(4, 2));
    EXPECT_EQ(Picture(doc, 0), ".###|##..");
    EXPECT_EQ(Picture(doc, 1), ".###|###.");
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PictureDocument, AnOptimisedTwoColourGifOpensCompositedWithoutAsking) {
    // Full first frame, then only the changed pixels (what optimisers write), one with a
    // transparent index and one cleared by disposal 2, with a white-first table.
    const Bytes file =
        BuildGif(4, 2, {WHITE, BLACK},
                 {CImageSpec{0, 0, 4, 2, {1, 0, 0, 0, 0, 0, 0, 1}, 1, -1, {}, false, 3},
                  CImageSpec{1, 0, 2, 1, {1, 0}, 2, 0, {}, false, 5},
                  CImageSpec{3, 0, 1, 1, {1}, 0, -1, {}, false, 7}});
    const std::string path = Write("optimised.gif", file);
    CTavimoroDoc doc;
    Fill(doc, 2);
    ASSERT_TRUE(doc.OnOpenDocument(path).IsOk());
    ASSERT_EQ(doc.GetFrameCount(), 3);
    EXPECT_EQ(Picture(doc, 0), "#...|...#");
    EXPECT_EQ(Picture(doc, 1), "##..|...#");
    EXPECT_EQ(Picture(doc, 2), "#..#|...#");
    EXPECT_EQ(doc.GetFrameTime(2), 7);

    CTavimoroDoc into;
    Fill(into, 2);
    ASSERT_TRUE(into.ImportGif(path, 1).IsOk());
    ASSERT_EQ(into.GetFrameCount(), 5);
    EXPECT_EQ(Picture(into, 2), "##..|...#");
}

// The GIF reader walks a file twice and hands it to the compositor from its first byte,
// whether it learns that from an image's place (first walk) or from a pixel index above 1
// (second walk); a stream that cannot be read again comes in the same way.
TEST_F(PictureDocument, GifsForTheCompositorComeInFromFilesAndStreams) {
    const struct {
        const char* name;
        Bytes file;
        std::vector<std::string> frames; // or the refusal
        const char* message;
    } cases[] = {
        {"a partial image",
         BuildGif(4, 2, {BLACK, WHITE},
                  {CImageSpec{0, 0, 4, 2, {1, 0, 0, 1, 1, 1, 1, 1}, 0, -1, {}},
                   CImageSpec{1, 1, 1, 1, {0}, 0, -1, {}}}),
         {".##.|....", ".##.|.#.."},
         ""},
        {"an index above 1 from a local table of four colours",
         BuildGif(
             4, 2, {BLACK, WHITE},
             {CImageSpec{0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}, 0, -1, {}},
              CImageSpec{0, 0, 4, 2, {2, 1, 1, 1, 1, 1, 1, 0}, 0, -1, {BLACK, WHITE, RED, BLUE}}}),
         {},
         MSG_COLOURS},
    };
    // A memory source that says it cannot start again, as a pipe does.
    class CStreamSource : public CMemorySource {
    public:
        using CMemorySource::CMemorySource;
        std::optional<std::uint64_t> GetLength() const override { return std::nullopt; }
        bool Rewind() override { return false; }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("two-walks.gif", c.file);
        CFileSource file(path);
        CStreamSource stream(c.file);
        for (CByteSource* source : std::initializer_list<CByteSource*>{&file, &stream}) {
            CArchive ar(*source, path);
            CTavimoroDoc doc;
            std::string message;
            try {
                doc.ReadGif(ar, 1, 0);
            } catch (const CArchiveException& e) {
                message = e.what();
            }
            EXPECT_EQ(message, c.message) << (source == &file ? "file" : "stream");
            if (!message.empty())
                continue;
            ASSERT_EQ(doc.GetFrameCount(), static_cast<int>(c.frames.size()));
            for (int i = 0; i < doc.GetFrameCount(); ++i)
                EXPECT_EQ(Picture(doc, i), c.frames[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST_F(PictureDocument, ShellPicturesOfTwoColoursComeInAsTheyAreOthersOnlyConverted) {
    CListSource source;
    source.m_pictures = {FromText({"#..#", ".##."}), FromText({"rr..", "..rr"})};
    CTavimoroDoc doc;
    Fill(doc, 2);
    ASSERT_TRUE(doc.ImportPictures(source, nullptr, 1).IsOk());
    ASSERT_EQ(doc.GetFrameCount(), 4);
    EXPECT_EQ(Picture(doc, 1), "#..#|.##.");
    EXPECT_EQ(Picture(doc, 2), "##..|..##") << "red and white: red is the darker";

    // A grey picture among them: refused for a conversion, all or nothing.
    source.m_pictures.push_back(FromText({"g#..", "...."}));
    EXPECT_EQ(doc.ImportPictures(source, nullptr, 0).m_nError, ERR_NEEDS_CONVERSION);
    EXPECT_EQ(doc.GetFrameCount(), 4);
    const CTwoColourSettings dither{128, true};
    ASSERT_TRUE(doc.OpenPictures(source, &dither, "seq0000.png").IsOk());
    EXPECT_EQ(doc.GetFrameCount(), 3);
    EXPECT_EQ(doc.GetDefaultTime(), 10);
    EXPECT_EQ(doc.GetFrameTime(0), 0);
}

TEST_F(PictureDocument, SizeCountAndMemoryAreCheckedBeforeAnyFrameIsMade) {
    CTavimoroDoc doc;
    Fill(doc, 2);
    struct Case {
        const char* name;
        CRgbPicture picture;
        int newDocument;
        std::string message;
    };
    CRgbPicture wide;
    wide.Create(1025, 1);
    const Case cases[] = {
        {"another size", FromText({"#.#", "..."}), 0,
         "Cannot load or import the picture.\nThe picture is 3 x 2 pixels and this animation 4 "
         "x 2."},
        {"too wide", wide, 1,
         "The picture is 1025 x 1 pixels; an animation is 1 to 1024 pixels on each side."},
    };
    for (const Case& c : cases) {
        CListSource source;
        source.m_pictures = {c.picture};
        const CFileResult checked = doc.CanTakePictures(source, c.newDocument);
        EXPECT_EQ(checked.m_strMessage, c.message) << c.name;
        const CTwoColourSettings settings;
        const CFileResult result = c.newDocument ? doc.OpenPictures(source, &settings, "x.png")
                                                 : doc.ImportPictures(source, &settings, 0);
        EXPECT_EQ(result.m_strMessage, c.message) << c.name;
        EXPECT_EQ(source.m_nReads, 0) << c.name;
    }
    // A picture of another size in the middle of a sequence.
    CListSource mixed;
    mixed.m_pictures = {FromText({"#...", "...."}), FromText({"#..", "..."})};
    EXPECT_EQ(doc.ImportPictures(mixed, nullptr, 0).m_strMessage,
              "Cannot load or import the picture.\nPicture 2 is 3 x 2 pixels and the first 4 x 2.");

    // Not enough memory for the frames: nothing read, nothing changed.
    g_nMemory = 16;
    SetAvailableMemoryQuery(ScarceMemory);
    CListSource many;
    many.m_pictures.assign(50, FromText({"#...", "...."}));
    EXPECT_EQ(doc.ImportPictures(many, nullptr, 0).m_nError, ENOMEM);
    EXPECT_EQ(doc.OpenPictures(many, nullptr, "x.png").m_nError, ENOMEM);
    EXPECT_EQ(many.m_nReads, 0);
    EXPECT_EQ(doc.GetFrameCount(), 2);
}

TEST_F(PictureDocument, FindsTheRunOfNumberedFilesAPictureBelongsTo) {
    for (const char* name : {"walk0001.png", "walk0002.png", "walk0003.png", "walk0005.png",
                             "walk0002.bmp", "run9998.png", "run9999.png", "run10000.png"})
        Write(name, {1});
    struct Case {
        std::string chosen;
        std::vector<std::string> run;
    };
    const Case cases[] = {
        {"walk0002.png", {"walk0001.png", "walk0002.png", "walk0003.png"}},
        {"walk0001.png", {"walk0001.png", "walk0002.png", "walk0003.png"}},
        {"walk0005.png", {"walk0005.png"}},
        {"walk0002.bmp", {"walk0002.bmp"}},
        {"run9998.png", {"run9998.png", "run9999.png", "run10000.png"}},
        {"plain.png", {"plain.png"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& name : c.run)
            expected.push_back(PathOf(name));
        EXPECT_EQ(FindNumberedSequence(PathOf(c.chosen)), expected) << c.chosen;
    }
}
