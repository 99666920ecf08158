// The exports beside the documented ones, through the view's commands: the colours the user
// chooses reach the GIF, PNG and WebP files, black on white keeps the documented bytes, and
// the optimised GIF comes back as the same frames.
#include "MouseFixture.h"
#include "ScratchFolder.h"

#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

class ExportCommands : public CMouseTest {
protected:
    void SetUp() override {
        Open(20, 6, 3);
        for (int i = 0; i < 3; ++i)
            FrameDC(i).SetPixel(2 + 5 * i, 3, CR_BLACK);
        m_doc.SetFrameTime(1, 7);
        m_doc.SetModifiedFlag(false);
    }
    std::string PathOf(const std::string& name) const {
        return (m_scratch.GetPath() / name).string();
    }
    void Export(int id, const std::string& name) {
        m_host.m_fileAnswers.push_back(PathOf(name));
        m_view.OnCommand(id);
        EXPECT_TRUE(m_host.m_messages.empty()) << name;
    }

    CScratchFolder m_scratch{"tvm-export-"};
};

} // namespace

TEST_F(ExportCommands, TheChosenColoursReachEveryPictureExport) {
    // Black on white: the documented files.
    Export(ID_FILE_EXPORT_GIF, "plain.gif");
    ASSERT_TRUE(m_doc.ExportGif(PathOf("documented.gif")).IsOk());
    EXPECT_EQ(ReadAll(PathOf("plain.gif")), ReadAll(PathOf("documented.gif")));
    Export(ID_FILE_EXPORT_PNG, "plain.png");
    ASSERT_TRUE(m_doc.ExportPngs(PathOf("documented.png")).IsOk());
    EXPECT_EQ(ReadAll(PathOf("plain0001.png")), ReadAll(PathOf("documented0001.png")));

    // Cancelled, the colours stay; chosen, they are kept and offered next time.
    m_view.OnCommand(ID_FILE_EXPORT_COLOURS);
    EXPECT_TRUE(m_view.GetExportColours().IsDefault());
    const CExportColours chosen{0x1A2B3C, 0xF5E6D7};
    m_host.m_exportColoursAnswers.push_back(chosen);
    m_view.OnCommand(ID_FILE_EXPORT_COLOURS);
    EXPECT_EQ(m_view.GetExportColours(), chosen);
    m_view.OnCommand(ID_FILE_EXPORT_COLOURS);
    EXPECT_EQ(m_host.CallsStartingWith("RunExportColoursDlg"),
              (std::vector<std::string>{"RunExportColoursDlg(000000,FFFFFF)",
                                        "RunExportColoursDlg(000000,FFFFFF)",
                                        "RunExportColoursDlg(1A2B3C,F5E6D7)"}));

    // The GIF differs from the documented one in its two palette entries only.
    Export(ID_FILE_EXPORT_GIF, "coloured.gif");
    Bytes coloured = ReadAll(PathOf("coloured.gif"));
    Bytes documented = ReadAll(PathOf("documented.gif"));
    ASSERT_EQ(coloured.size(), documented.size());
    EXPECT_EQ(Bytes(coloured.begin() + 13, coloured.begin() + 19),
              (Bytes{0x1A, 0x2B, 0x3C, 0xF5, 0xE6, 0xD7}));
    std::copy(documented.begin() + 13, documented.begin() + 19, coloured.begin() + 13);
    EXPECT_EQ(coloured, documented);

    // The optimised GIF opens as the same frames and times, in the colours' two tones.
    Export(ID_FILE_EXPORT_GIF_OPTIMISED, "small.gif");
    CTavimoroDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(PathOf("small.gif")).IsOk());
    ASSERT_EQ(reopened.GetFrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reopened.GetFrameTime(i), i == 1 ? 7 : m_doc.GetDefaultTime());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(reopened.GetFrameDC(i)->GetPixel(x, y), FrameDC(i).GetPixel(x, y))
                    << "frame " << i << " at " << x << "," << y;
    }

    // PNG and WebP are written in the colours (their own tests read the pixels back).
    Export(ID_FILE_EXPORT_PNG, "coloured.png");
    EXPECT_NE(ReadAll(PathOf("coloured0001.png")), ReadAll(PathOf("documented0001.png")));
    Export(ID_FILE_EXPORT_WEBP, "walk.webp");
    const Bytes webp = ReadAll(PathOf("walk.webp"));
    ASSERT_GT(webp.size(), 12u);
    EXPECT_EQ(std::string(webp.begin() + 8, webp.begin() + 12), "WEBP");
    EXPECT_FALSE(m_doc.IsModified());
}
