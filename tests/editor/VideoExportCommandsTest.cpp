// The video exports through the view's commands: the save dialog's filter and extension,
// the export colours and the dialog's options reaching the file, with progress.
#include "MouseFixture.h"
#include "ScratchFolder.h"

#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file into bytes; a file that cannot be opened gives an empty vector.
Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

class VideoExportCommands : public CMouseTest {
protected:
    void SetUp() override {
        // Three 20 × 6 frames, each with one black pixel at x 2, 7 or 12, and frame 1 timed 7, so
        // the export has distinct frames and timings to carry.
        Open(20, 6, 3);
        for (int i = 0; i < 3; ++i)
            FrameDC(i).SetPixel(2 + 5 * i, 3, CR_BLACK);
        m_doc.SetFrameTime(1, 7);
    }
    std::string PathOf(const std::string& name) const {
        return (m_scratch.GetPath() / name).string();
    }

    CScratchFolder m_scratch{"tvm-video-"};
};

} // namespace

TEST_F(VideoExportCommands, EachFormatIsTheDocumentsExportInTheChosenColours) {
    const CExportColours colours{0x1A2B3C, 0xF5E6D7};
    // The colours are queued as the dialog's answer before the command, so the colours command
    // takes them without a prompt.
    m_host.m_exportColoursAnswers.push_back(colours);
    m_view.OnCommand(ID_FILE_EXPORT_COLOURS);
    struct Case {
        int id;
        EVideoFormat format;
        const char* name;
        const char* extension;
    };
    for (const Case c : {Case{ID_FILE_EXPORT_MP4, EVideoFormat::Mp4, "walk.mp4", "mp4"},
                         Case{ID_FILE_EXPORT_WEBM, EVideoFormat::Webm, "walk.webm", "webm"}}) {
        EXPECT_TRUE(m_view.IsCommandEnabled(c.id));
        m_host.m_fileAnswers.push_back(PathOf(c.name));
        // Clearing the log first makes index 0 this command's save dialog.
        m_host.m_fileDialogs.clear();
        m_view.OnCommand(c.id);
        EXPECT_TRUE(m_host.m_messages.empty()) << c.name;
        ASSERT_EQ(m_host.m_fileDialogs.size(), 1u);
        EXPECT_TRUE(m_host.m_fileDialogs[0].bSave);
        EXPECT_EQ(m_host.m_fileDialogs[0].defaultExt, c.extension);
        EXPECT_NE(m_host.m_fileDialogs[0].filter.find(std::string("*.") + c.extension),
                  std::string::npos);

        // The document's own export with the same colours is the reference that the command's file
        // must match byte for byte.
        const std::string reference = PathOf(std::string("reference.") + c.extension);
        ASSERT_TRUE(
            m_doc.ExportVideo(reference, CVideoOptions{c.format, 1, colours, false}).IsOk());
        // This is checked first so that two unreadable files, both empty, cannot pass as equal.
        EXPECT_FALSE(ReadAll(PathOf(c.name)).empty());
        EXPECT_EQ(ReadAll(PathOf(c.name)), ReadAll(reference)) << c.name;
    }
    // Each exported format begins one progress.
    EXPECT_EQ(m_host.CallsStartingWith("BeginProgress"),
              (std::vector<std::string>{"BeginProgress(Exporting video…)",
                                        "BeginProgress(Exporting video…)"}));
}
