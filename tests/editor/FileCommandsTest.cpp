// The view's import and export commands through the fake host: what the user is asked,
// what the document and the files become, the follow-up steps, errors in a message box, and
// a stop from the progress display.
#include "ColourGifBuilder.h"
#include "DocumentErrors.h"
#include "MouseFixture.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

// These filters are compared character for character with what the fake host records for each file
// dialog, so a wording change in the view has to be copied here.
const char* const FILTER_TVM = "ext Files (*.tvm)|*.tvm|All Files (*.*)|*.*||";
const char* const FILTER_GIF = "GIF Files (*.gif)|*.gif|All Files (*.*)|*.*||";
const char* const FILTER_BMP = "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||";
const char* const FILTER_PNG = "PNG Files (*.png)|*.png|All Files (*.*)|*.*||";
const char* const MSG_COLOURS =
    "Cannot load or import the picture.\nTotal number of colors is greater than 2. Warning !";

// Every test starts from Prepare: a folder of source files named after the running test, and a 16
// x 4 document of three marked frames with frame 1 active and an undo step. The CMouseTest base
// supplies the view, document, fake host and drawing helpers used throughout.
class FileCommands : public CMouseTest {
protected:
    // Prepare is kept apart from SetUp because the table-driven tests call it again for each case,
    // so every case starts from the same document and folder.
    void SetUp() override { Prepare(); }
    // Removes the folder with everything the commands wrote into it, including exported files and
    // any partial files left by a stopped export.
    void TearDown() override { fs::remove_all(m_dir); }

    // A fresh folder of source files, and a fresh document.
    void Prepare() {
        // The folder name carries the test's name, so each test works in its own folder and cannot
        // see another test's files.
        m_dir = fs::temp_directory_path() /
                (std::string("tvm-view-files-") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first means a repeated Prepare, or a leftover from an aborted run, always
        // starts from an empty folder.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);

        // Two frames of the same size, dots at x = 10 and 11 in row 3, saved both ways.
        CTavimoroDoc other;
        // The size is set before OnNewDocument, which builds the document at that size. The 20 x 4
        // document below comes out the same way, as the size-mismatch message in
        // FailuresAreShownInAnErrorBox expects.
        other.SetAnimSize(16, 4);
        other.OnNewDocument();
        other.AppendFrame();
        for (int i = 0; i < 2; ++i)
            other.GetFrameDC(i)->SetPixel(10 + i, 3, CR_BLACK);
        // two.tvm and two.gif hold the same two frames, so the import tests can look for the same
        // dots whichever format brought them in.
        ASSERT_TRUE(other.OnSaveDocument(PathOf("two.tvm")).IsOk());
        ASSERT_TRUE(other.ExportGif(PathOf("two.gif")).IsOk());
        other.SetAnimSize(20, 4);
        other.OnNewDocument();
        // Only the width differs from the 16 x 4 fixture document. This file exists to make a TVM
        // import fail on size.
        ASSERT_TRUE(other.OnSaveDocument(PathOf("wide.tvm")).IsOk());
        // Text in a .tvm file, so the import gets past the missing-file check and fails on the
        // content.
        std::ofstream(PathOf("text.tvm")) << "This is no animation at all, only some words.";
        std::ifstream gif(PathOf("two.gif"), std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(gif), {});
        bytes[10] = static_cast<char>(0x81); // a four-colour screen
        std::ofstream(PathOf("four.gif"), std::ios::binary) << bytes;

        // Three frames, frame i marked at (i, 0); frame 1 active with something to undo.
        Open(16, 4, 3);
        // Each frame gets its own mark in row 0, so frames can still be told apart after imports
        // shift their indices.
        for (int i = 0; i < 3; ++i)
            FrameDC(i).SetPixel(i, 0, CR_BLACK);
        // Imports that insert do so before the active frame, so making frame 1 active puts
        // imported frames at index 1 and pushes the old frames 1 and 2 up.
        m_view.m_nFrame = 1;
        // The click at (15, 3) is away from both the row-0 marks and the imported dots at (10, 3)
        // and (11, 3). It leaves undo history, so tests can tell an import that clears it from a
        // cancel or export that keeps it.
        Click(15, 3);
        // Cleared after setup so that IsModified afterwards reflects only the command under test.
        m_doc.SetModifiedFlag(false);
        // Setup drew and clicked through the host. Forgetting those records keeps them out of the
        // exact call lists the tests compare.
        ForgetHostRecords();
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    void ForgetHostRecords() {
        m_host.m_calls.clear();
        m_host.m_fileDialogs.clear();
        m_host.m_messages.clear();
        m_host.m_progressSteps.clear();
        // -1 marks "SetSegmentRange never called", which a cancelled file dialog must leave in
        // place.
        m_host.m_nSegmentRange = -1;
    }
    // Returns file names only. A snapshot taken before the commands is compared with one taken
    // after, proving which files, if any, a command created.
    std::set<std::string> ListFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The frame that carries the dot at (x, y), or -1.
    int FrameWithDot(int x, int y) {
        for (int i = 0; i < m_doc.GetFrameCount(); ++i)
            if (FrameDC(i).GetPixel(x, y) == CR_BLACK)
                return i;
        return -1;
    }
    // The follow-ups of an import, done whatever the import came to.
    void ExpectImportFollowUps(int frames) {
        EXPECT_EQ(m_host.m_nSegmentRange, frames);
        EXPECT_FALSE(CanUndo());
        EXPECT_EQ(m_host.CallsStartingWith("Invalidate"), std::vector<std::string>{"Invalidate"});
    }

    fs::path m_dir;
};

} // namespace

// All cases share one document without Prepare, since a cancelled dialog must leave everything as
// it was.
TEST_F(FileCommands, CancellingTheFileDialogChangesNothing) {
    struct CCase {
        int id;
        bool bSave;
        const char* filter;
        const char* ext;
        bool bRepaints;
    };
    // Imports repaint even when the dialog is cancelled; exports never do. bSave tells the save
    // dialog from the open dialog.
    const CCase cases[] = {
        {ID_FILE_IMPORT_TVM, false, FILTER_TVM, "tvm", true},
        {ID_FILE_IMPORT_GIF, false, FILTER_GIF, "gif", true},
        {ID_FILE_EXPORT_GIF, true, FILTER_GIF, "gif", false},
        {ID_FILE_EXPORT_BMP, true, FILTER_BMP, "bmp", false},
        {ID_FILE_EXPORT_PNG, true, FILTER_PNG, "png", false},
    };
    // Taken once before all cases, so the check after the loop covers every command.
    const std::set<std::string> files = ListFiles();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.id);
        ForgetHostRecords();
        EXPECT_TRUE(m_view.IsCommandEnabled(c.id));
        // A true return means the view handled the command, even though the user cancelled.
        EXPECT_TRUE(m_view.OnCommand(c.id));
        ASSERT_EQ(m_host.m_fileDialogs.size(), 1u);
        EXPECT_EQ(m_host.m_fileDialogs[0].bSave, c.bSave);
        EXPECT_EQ(m_host.m_fileDialogs[0].filter, c.filter);
        EXPECT_EQ(m_host.m_fileDialogs[0].defaultExt, c.ext);
        EXPECT_EQ(m_host.CallsStartingWith("Invalidate").size(), c.bRepaints ? 1u : 0u);
        EXPECT_TRUE(m_host.CallsStartingWith("BeginProgress").empty());
        EXPECT_EQ(m_host.m_nSegmentRange, -1);
        EXPECT_TRUE(CanUndo());
        EXPECT_EQ(m_doc.GetFrameCount(), 3);
        EXPECT_TRUE(m_host.m_messages.empty());
    }
    EXPECT_EQ(ListFiles(), files);
    EXPECT_FALSE(m_doc.IsModified());
}

// Example with three frames and frame 1 active: the TVM import appends, so the dots land on frames
// 3 and 4. The GIF import inserts at 1, so the dots land on frames 1 and 2 and the old frames 1
// and 2 move to 3 and 4. Either way there are 5 frames and m_nFrame stays 1.
TEST_F(FileCommands, ImportsPlaceTheFramesThenResetUndoAndRepaint) {
    struct CCase {
        int id;
        const char* file;
        const char* progressText;
        int firstImported; // the animation file is version 003, which appends
        std::size_t steps; // a GIF's frames are counted, then decoded
    };
    const CCase cases[] = {
        {ID_FILE_IMPORT_TVM, "two.tvm", "BeginProgress(Importing animation…)", 3, 2},
        {ID_FILE_IMPORT_GIF, "two.gif", "BeginProgress(Importing GIF…)", 1, 4},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case needs the untouched three-frame document, since the first import leaves five
        // frames.
        Prepare();
        m_host.m_fileAnswers.push_back(PathOf(c.file));
        m_view.OnCommand(c.id);
        EXPECT_EQ(m_doc.GetFrameCount(), 5);
        EXPECT_EQ(FrameWithDot(10, 3), c.firstImported);
        EXPECT_EQ(FrameWithDot(11, 3), c.firstImported + 1);
        EXPECT_EQ(m_view.m_nFrame, 1);
        // The exact order matters: progress ends before the segment range is set to the new count
        // and before the single repaint.
        EXPECT_EQ(m_host.m_calls,
                  (std::vector<std::string>{"GetOpenFileName", c.progressText, "EndProgress",
                                            "SetSegmentRange(5)", "Invalidate"}));
        EXPECT_EQ(m_host.m_progressSteps.size(), c.steps);
        ExpectImportFollowUps(5);
        EXPECT_TRUE(m_host.m_messages.empty());
        EXPECT_TRUE(m_doc.IsModified());
    }
}

// The selection floats over active frame 1 and lands there before anything is inserted. The GIF's
// two frames then go in at index 1, so the landed pixels move to index 3. Index 1 is now the first
// imported frame, whose row 2 is blank.
TEST_F(FileCommands, AnImportLandsAFloatingSelectionOnItsOwnFrameFirst) {
    m_view.FloatSelection(MonoFromGrid({"##"}), CRect(12, 2, 14, 3));
    m_host.m_fileAnswers.push_back(PathOf("two.gif"));
    m_view.OnCommand(ID_FILE_IMPORT_GIF);
    EXPECT_TRUE(m_view.m_rcSel.IsRectEmpty()) << "landed";
    EXPECT_EQ(FrameGrid(3)[2], "............##..") << "the frame it floated over, moved on";
    EXPECT_EQ(FrameGrid(1)[2], "................") << "the imported frame now at its index";
}

// A lifted selection left white behind it; the files must hold what the canvas shows.
TEST_F(FileCommands, ExportsLandAFloatingSelectionFirst) {
    struct CCase {
        int id;
        const char* answer;
        const char* written; // a file that holds frame 1, as a document opens it
    };
    // The GIF is opened back as a document. Picture exports write one file per frame, named with
    // the chosen stem and a four-digit index, so only the file for frame 1 is checked.
    const CCase cases[] = {
        {ID_FILE_EXPORT_GIF, "walk.gif", nullptr},
        {ID_FILE_EXPORT_BMP, "walk.bmp", "walk0001.bmp"},
        {ID_FILE_EXPORT_PNG, "walk.png", "walk0001.png"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.answer);
        Prepare();
        m_view.FloatSelection(MonoFromGrid({"##"}), CRect(12, 2, 14, 3));
        m_host.m_fileAnswers.push_back(PathOf(c.answer));
        // Without landing first, frame 1 would still hold the white left behind by the lift, and
        // the files would not match the canvas.
        m_view.OnCommand(c.id);
        EXPECT_TRUE(m_view.m_rcSel.IsRectEmpty()) << "landed";
        EXPECT_EQ(FrameGrid(1)[2], "............##..");
        if (c.written) {
            EXPECT_TRUE(fs::is_regular_file(m_dir / c.written));
            continue;
        }
        CTavimoroDoc exported;
        ASSERT_TRUE(exported.OnOpenDocument(PathOf(c.answer)).IsOk());
        ASSERT_EQ(exported.GetFrameCount(), 3);
        // The two landed pixels, (12, 2) and (13, 2), are expected black on frame 1 of the
        // reopened file.
        EXPECT_EQ(exported.GetFrameDC(1)->GetPixel(12, 2), CR_BLACK);
        EXPECT_EQ(exported.GetFrameDC(1)->GetPixel(13, 2), CR_BLACK);
    }
}

// An export's host calls stop at EndProgress. There is no SetSegmentRange or Invalidate, because
// the view's frames are untouched.
TEST_F(FileCommands, ExportsWriteTheFilesAndLeaveTheViewAlone) {
    m_host.m_fileAnswers.push_back(PathOf("walk.gif"));
    m_view.OnCommand(ID_FILE_EXPORT_GIF);
    EXPECT_EQ(m_host.m_calls,
              (std::vector<std::string>{"GetSaveFileName", "BeginProgress(Exporting GIF…)",
                                        "EndProgress"}));
    CTavimoroDoc exported;
    ASSERT_TRUE(exported.OnOpenDocument(PathOf("walk.gif")).IsOk());
    ASSERT_EQ(exported.GetFrameCount(), 3);
    EXPECT_EQ(exported.GetFrameDC(2)->GetPixel(2, 0), CR_BLACK);

    // Without a progress display the work runs all the same.
    ForgetHostRecords();
    // The host hands back no progress display. BeginProgress is still recorded, and all three
    // frame files must still appear.
    m_host.m_bProgressNull = true;
    m_host.m_fileAnswers.push_back(PathOf("walk.bmp"));
    m_view.OnCommand(ID_FILE_EXPORT_BMP);
    EXPECT_EQ(m_host.CallsStartingWith("BeginProgress"),
              std::vector<std::string>{"BeginProgress(Exporting BMP files…)"});
    // Three frames give the suffixes 0000 to 0002.
    for (const char* name : {"walk0000.bmp", "walk0001.bmp", "walk0002.bmp"})
        EXPECT_TRUE(fs::is_regular_file(m_dir / name)) << name;
    EXPECT_FALSE(fs::exists(m_dir / "walk.bmp")) << "the chosen name itself is never written";

    ForgetHostRecords();
    m_host.m_fileAnswers.push_back(PathOf("walk.png"));
    m_view.OnCommand(ID_FILE_EXPORT_PNG);
    EXPECT_EQ(m_host.CallsStartingWith("BeginProgress"),
              std::vector<std::string>{"BeginProgress(Exporting PNG files…)"});
    for (const char* name : {"walk0000.png", "walk0001.png", "walk0002.png"})
        EXPECT_TRUE(fs::is_regular_file(m_dir / name)) << name;
    EXPECT_FALSE(fs::exists(m_dir / "walk.png"));

    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_TRUE(m_host.CallsStartingWith("Invalidate").empty());
    EXPECT_TRUE(CanUndo());
    EXPECT_FALSE(m_doc.IsModified());
    // Exporting does not make the exported file the document's path.
    EXPECT_EQ(m_doc.GetPathName(), "");
}

// Imports get exact messages built from the chosen path. Export failures are checked only for the
// missing folder's path, because the rest of their text is not fixed here.
TEST_F(FileCommands, FailuresAreShownInAnErrorBox) {
    struct CCase {
        int id;
        std::string path;
        std::string message; // the whole text, or a part of it when bPart
        bool bPart = false;
    };
    const std::string missingTvm = PathOf("missing.tvm");
    const std::string missingGif = PathOf("missing.gif");
    // The "gone" folder is never created, so every export into it has to fail when writing.
    // two.tvm given to the GIF import fails because it is not a picture.
    const CCase cases[] = {
        {ID_FILE_IMPORT_TVM, missingTvm, missingTvm + " was not found."},
        {ID_FILE_IMPORT_TVM, PathOf("wide.tvm"),
         PathOf("wide.tvm") + " is 20 x 4 pixels and this animation 16 x 4.\nOnly an animation "
                              "of the same size can be imported."},
        {ID_FILE_IMPORT_TVM, PathOf("text.tvm"), PathOf("text.tvm") + ": Unexpected file format."},
        {ID_FILE_IMPORT_GIF, missingGif, missingGif + " was not found."},
        {ID_FILE_IMPORT_GIF, PathOf("two.tvm"),
         PathOf("two.tvm") + ": Cannot load or import the picture."},
        {ID_FILE_EXPORT_GIF, PathOf("gone/walk.gif"), PathOf("gone"), true},
        {ID_FILE_EXPORT_BMP, PathOf("gone/walk.bmp"), PathOf("gone"), true},
        {ID_FILE_EXPORT_PNG, PathOf("gone/walk.png"), PathOf("gone"), true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.path);
        ForgetHostRecords();
        m_host.m_fileAnswers.push_back(c.path);
        m_view.OnCommand(c.id);
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        const auto& box = m_host.m_messages[0];
        if (c.bPart)
            EXPECT_NE(box.text.find(c.message), std::string::npos) << box.text;
        else
            EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
        EXPECT_EQ(m_doc.GetFrameCount(), 3);
        // Even a failed import performs the follow-ups, and the count stays 3.
        if (c.id == ID_FILE_IMPORT_TVM || c.id == ID_FILE_IMPORT_GIF)
            ExpectImportFollowUps(3);
    }
    // A failing export does not create the missing folder as a side effect.
    EXPECT_FALSE(fs::exists(m_dir / "gone"));
}

// Each case has the host stop at a given progress step. The recorded step count must equal that
// step, with no message. Imports leave no imported frame. A stopped GIF export leaves neither a
// new file nor changes to an existing one. Stopped BMP and PNG exports keep the frame files
// finished before the stop.
TEST_F(FileCommands, AStopFromTheProgressDisplayLeavesNoTraceAndNoMessage) {
    // Written before the snapshot, so kept.gif belongs to the baseline and its old content can be
    // checked at the end.
    std::ofstream(PathOf("kept.gif")) << "old";
    struct CCase {
        int id;
        const char* file;
        int nCancelAtStep;
        std::set<std::string> newFiles;
    };
    const CCase cases[] = {
        {ID_FILE_IMPORT_TVM, "two.tvm", 2, {}},
        {ID_FILE_IMPORT_GIF, "two.gif", 2, {}},
        {ID_FILE_EXPORT_GIF, "kept.gif", 3, {}},
        {ID_FILE_EXPORT_GIF, "new.gif", 1, {}},
        {ID_FILE_EXPORT_BMP, "cut.bmp", 2, {"cut0000.bmp", "cut0001.bmp"}},
        {ID_FILE_EXPORT_PNG, "cut.png", 2, {"cut0000.png", "cut0001.png"}},
    };
    const std::set<std::string> before = ListFiles();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.file);
        ForgetHostRecords();
        // With cancel at step 2, cut0000 and cut0001 are finished and the third frame is never
        // written. That is why those two names are the expected new files.
        m_host.m_nCancelAtStep = c.nCancelAtStep;
        m_host.m_fileAnswers.push_back(PathOf(c.file));
        m_view.OnCommand(c.id);
        EXPECT_EQ(m_host.m_progressSteps.size(), static_cast<std::size_t>(c.nCancelAtStep));
        EXPECT_TRUE(m_host.m_messages.empty());
        EXPECT_EQ(m_doc.GetFrameCount(), 3);
        EXPECT_EQ(FrameWithDot(10, 3), -1);
        if (c.id == ID_FILE_IMPORT_TVM || c.id == ID_FILE_IMPORT_GIF)
            ExpectImportFollowUps(3);
        std::set<std::string> expected = before;
        expected.insert(c.newFiles.begin(), c.newFiles.end());
        EXPECT_EQ(ListFiles(), expected);
        // The kept frame files are removed so the next case compares against the same baseline.
        for (const auto& name : c.newFiles)
            fs::remove(m_dir / name);
    }
    std::ifstream kept(PathOf("kept.gif"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    EXPECT_EQ(m_doc.GetDefaultTime(), 10) << "the version-003 import took nothing over";
}

namespace {

// Pictures as the shell hands them over after decoding.
class CHandedPictures : public CPictureSource {
public:
    // Stands in for a decoded picture file. Width and height come from the first picture, so it is
    // only built from non-empty lists. The unreadable case returns no source instead. Every frame
    // reports a time of 0.
    explicit CHandedPictures(std::vector<CRgbPicture> pictures) : m_pictures(std::move(pictures)) {}
    int GetWidth() const override { return m_pictures[0].m_nWidth; }
    int GetHeight() const override { return m_pictures[0].m_nHeight; }
    int GetFrameCount() const override { return static_cast<int>(m_pictures.size()); }
    void ReadPicture(int i, CRgbPicture& picture, int& time) override {
        picture = m_pictures[static_cast<std::size_t>(i)];
        time = 0;
    }
    std::optional<std::uint64_t> GetInputBytes() const override { return std::nullopt; }

private:
    std::vector<CRgbPicture> m_pictures;
};

// width x 4, the left half in one colour and the right half in another.
CRgbPicture Halves(int width, std::array<std::uint8_t, 3> left, std::array<std::uint8_t, 3> right) {
    CRgbPicture picture;
    picture.Create(width, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < width; ++x) {
            const auto& c = x < width / 2 ? left : right;
            std::copy(c.begin(), c.end(), picture.GetPixel(x, y));
        }
    return picture;
}

// The same with a red pixel in the bottom right corner: three colours.
CRgbPicture WithRed(CRgbPicture picture) {
    // Row 3 is the bottom row only because Halves always makes pictures 4 high.
    std::uint8_t* corner = picture.GetPixel(picture.m_nWidth - 1, 3);
    corner[0] = 255;
    corner[1] = corner[2] = 0;
    return picture;
}

} // namespace

// Columns 0 to 7 use index 2 (red), 8 to 14 use index 3 (grey 200), and column 15 uses index 0
// (black). The spec's last value, 9, is the time that GetFrameTime(1) is later expected to return.
TEST_F(FileCommands, AColourGifIsImportedOnlyThroughTheConversionTheUserAccepts) {
    using namespace colourgif;
    // Red, light grey and a black column: three colours, so only a conversion brings them in.
    Bytes indices;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            indices.push_back(x < 8 ? 2 : x < 15 ? 3 : 0);
    const std::string path = PathOf("colour.gif");
    const Bytes file = BuildGif(16, 4, {BLACK, WHITE, RED, {200, 200, 200}},
                                {CImageSpec{0, 0, 16, 4, indices, 0, -1, {}, false, 9}});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));

    // Cancelled: nothing comes in and nothing is reported.
    m_host.m_fileAnswers.push_back(path);
    m_view.OnCommand(ID_FILE_IMPORT_GIF);
    // Three colours bring up the conversion dialog with the file's path. With no answer set on the
    // host, the dialog counts as cancelled.
    EXPECT_EQ(m_host.CallsStartingWith("RunConvertPictureDlg"),
              std::vector<std::string>{"RunConvertPictureDlg(" + path + ")"});
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_EQ(m_doc.GetFrameCount(), 3);
    ExpectImportFollowUps(3);

    // Accepted with threshold 100: red (76) is black, the light grey white; the frame goes
    // before the active one.
    ForgetHostRecords();
    // With the threshold at 100, grey 200 lies above it and turns white. The black column stays
    // black.
    m_host.m_conversionAnswer = CTwoColourSettings{100, false};
    m_host.m_fileAnswers.push_back(path);
    m_view.OnCommand(ID_FILE_IMPORT_GIF);
    EXPECT_TRUE(m_host.m_messages.empty());
    ASSERT_EQ(m_doc.GetFrameCount(), 4);
    EXPECT_EQ(FrameDC(1).GetPixel(0, 0), CR_BLACK);
    EXPECT_EQ(FrameDC(1).GetPixel(7, 3), CR_BLACK);
    EXPECT_EQ(FrameDC(1).GetPixel(8, 0), CR_WHITE);
    EXPECT_EQ(m_doc.GetFrameTime(1), 9);
    // The frame that was active follows: white at (0, 0), its mark at (1, 0).
    EXPECT_EQ(FrameDC(2).GetPixel(0, 0), CR_WHITE);
    EXPECT_EQ(FrameDC(2).GetPixel(1, 0), CR_BLACK);
    ExpectImportFollowUps(4);
}

// Pictures come through the host's m_fnOpenPictures rather than from disk. In "grey, converted",
// grey 90 falls under the threshold 91 and red, as in the colour GIF test, also falls under it, so
// the left half turns black. The 20-wide picture is refused with a message and no conversion
// dialog.
TEST_F(FileCommands, PicturesComeInAsTheyAreWhenTwoColouredElseThroughTheConversion) {
    struct CCase {
        const char* name;
        std::vector<CRgbPicture> pictures; // empty: the file cannot be read
        std::optional<CTwoColourSettings> answer;
        int dialogs;
        int frames;
        std::string message;
    };
    const std::array<std::uint8_t, 3> black{0, 0, 0}, white{255, 255, 255}, grey{90, 90, 90};
    const CCase cases[] = {
        {"black and white", {Halves(16, black, white), Halves(16, white, black)}, {}, 0, 5, ""},
        {"grey, cancelled", {WithRed(Halves(16, grey, white))}, {}, 1, 3, ""},
        {"grey, converted",
         {WithRed(Halves(16, grey, white))},
         CTwoColourSettings{91, false},
         1,
         4,
         ""},
        {"another size",
         {Halves(20, grey, white)},
         CTwoColourSettings{},
         0,
         3,
         "Cannot load or import the picture.\nThe picture is 20 x 4 pixels and this animation "
         "16 x 4."},
        {"unreadable", {}, {}, 0, 3, "Cannot read the picture."},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        m_host.m_conversionFrameCounts.clear();
        m_host.m_conversionAnswer = c.answer;
        // Captures the case by reference, which holds because the view calls this during the same
        // loop pass. An empty list yields no source plus an error, which the view reports after
        // the path and ": ".
        m_host.m_fnOpenPictures = [&c](const std::string&, std::string& error) {
            if (c.pictures.empty()) {
                error = "Cannot read the picture.";
                return std::unique_ptr<CPictureSource>();
            }
            return std::unique_ptr<CPictureSource>(std::make_unique<CHandedPictures>(c.pictures));
        };
        // The file never exists. The pictures come from the function above, so only the name
        // reaches the view.
        m_host.m_fileAnswers.push_back(PathOf("walk0000.png"));
        m_view.OnCommand(ID_FILE_IMPORT_PICTURE);
        EXPECT_EQ(m_host.m_conversionFrameCounts.size(), static_cast<std::size_t>(c.dialogs));
        EXPECT_EQ(m_doc.GetFrameCount(), c.frames);
        if (c.message.empty()) {
            EXPECT_TRUE(m_host.m_messages.empty());
        } else {
            ASSERT_EQ(m_host.m_messages.size(), 1u);
            EXPECT_EQ(m_host.m_messages[0].text, PathOf("walk0000.png") + ": " + c.message);
            EXPECT_EQ(m_host.m_messages[0].caption, "Error");
        }
        ExpectImportFollowUps(c.frames);
        // Imported frames start at index 1. The formerly active frame sits at c.frames - 2: index
        // 3 after two imports, index 2 after one.
        if (c.frames > 3) {
            // The new frames stand before the one that was active.
            EXPECT_EQ(FrameDC(1).GetPixel(0, 0), CR_BLACK);
            EXPECT_EQ(FrameDC(1).GetPixel(15, 0), CR_WHITE);
            EXPECT_EQ(FrameDC(c.frames - 2).GetPixel(0, 0), CR_WHITE);
            EXPECT_EQ(FrameDC(c.frames - 2).GetPixel(1, 0), CR_BLACK);
        }
    }
}

namespace {

// width x height, black left of the middle and white right of it.
CRgbPicture BlackThenWhite(int width, int height) {
    CRgbPicture picture;
    picture.Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            std::fill_n(picture.GetPixel(x, y), 3, std::uint8_t{255});
    return picture;
}

} // namespace

// Pictures or GIF frames of another size come in as the user chooses: refused as before,
// cancelled quietly, scaled to fit, placed at the top-left corner, or opened as a new
// animation, which is left to the application.
TEST_F(FileCommands, PicturesOfAnotherSizeComeInAsTheUserChooses) {
    using Fit = CViewHost::EImportFit;
    // With Scale, 32 x 8 is halved to 16 x 4, so black columns 0 to 15 shrink to 0 to 7. With
    // TopLeft, the 16 x 4 corner of the 32-wide picture is all black, so the last black column is
    // 15.
    struct CCase {
        const char* name;
        Fit fit;
        bool bGif;
        int frames;
        int lastBlackColumn; // of the new frame's first row; -1: none came in
    };
    const CCase cases[] = {
        {"refused", Fit::Refuse, false, 3, -1},
        {"cancelled", Fit::Cancel, false, 3, -1},
        {"scaled", Fit::Scale, false, 4, 7},
        {"top left", Fit::TopLeft, false, 4, 15},
        {"new animation", Fit::NewAnimation, false, 3, -1},
        {"GIF scaled", Fit::Scale, true, 4, 7},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare();
        m_host.m_importFit = c.fit;
        // 32 x 8: halves the size of the 16 x 4 animation.
        const std::string path = PathOf(c.bGif ? "big.gif" : "big0000.png");
        // The GIF case writes a real 32 x 8 file that is black left and white right like
        // BlackThenWhite(32, 8), so both routes expect the same frame.
        if (c.bGif) {
            using namespace colourgif;
            Bytes indices;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 32; ++x)
                    indices.push_back(x < 16 ? 0 : 1);
            const Bytes file = BuildGif(32, 8, {BLACK, WHITE},
                                        {CImageSpec{0, 0, 32, 8, indices, 0, -1, {}, false, 9}});
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(file.data()),
                       static_cast<std::streamsize>(file.size()));
        }
        m_host.m_fnOpenPictures = [](const std::string&, std::string&) {
            return std::unique_ptr<CPictureSource>(
                std::make_unique<CHandedPictures>(std::vector<CRgbPicture>{BlackThenWhite(32, 8)}));
        };
        m_host.m_fileAnswers.push_back(path);
        m_view.OnCommand(c.bGif ? ID_FILE_IMPORT_GIF : ID_FILE_IMPORT_PICTURE);

        // The size dialog receives the picture's size first and then the animation's.
        EXPECT_EQ(m_host.CallsStartingWith("RunImportSizeDlg"),
                  std::vector<std::string>{"RunImportSizeDlg(32x8,16x4)"});
        EXPECT_EQ(m_doc.GetFrameCount(), c.frames);
        if (c.fit == Fit::Refuse) {
            ASSERT_EQ(m_host.m_messages.size(), 1u);
            EXPECT_NE(m_host.m_messages[0].text.find("The picture is 32 x 8 pixels and this "
                                                     "animation 16 x 4."),
                      std::string::npos);
        } else {
            EXPECT_TRUE(m_host.m_messages.empty());
        }
        // NewAnimation hands the file to the host exactly once and leaves this document at three
        // frames.
        EXPECT_EQ(m_host.CallsStartingWith("OpenAsNewAnimation").size(),
                  c.fit == Fit::NewAnimation ? 1u : 0u);
        if (c.lastBlackColumn >= 0) {
            // Only black and white come in, so the conversion dialog is never needed.
            EXPECT_TRUE(m_host.m_conversionFrameCounts.empty()) << "black and white stay so";
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(FrameDC(1).GetPixel(x, 0), x <= c.lastBlackColumn ? CR_BLACK : CR_WHITE)
                    << x;
            // Row 3 must match row 0, so a vertical mistake in scaling or placing would show here.
            EXPECT_EQ(FrameDC(1).GetPixel(3, 3), FrameDC(1).GetPixel(3, 0));
        }
        ExpectImportFollowUps(c.frames);
    }
}
