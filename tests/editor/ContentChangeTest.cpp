// Which commands change the animation and so mark the document modified: every command the
// view handles is in one table, classified, and the walk over all command numbers fails on
// one the table does not know. The mouse, the memory store, the frame strip and the fields
// are rows of the same table.
#include "MouseFixture.h"
#include "PictureSource.h"
#include "ScratchFolder.h"
#include "WavBytes.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Declared ahead so FStep can take the fixture by reference before the class is defined.
class ContentChange;
using FStep = std::function<void(ContentChange&)>;

// One table row: a test name, how to reach the state, what to do, and whether the modified flag
// must be set afterwards.
struct CRow {
    std::string name;
    int id;      // the command run, or 0 when act does the work
    FStep setup; // before the flag is cleared
    FStep act;
    // The expected IsModified after act or the command, with the flag cleared just before.
    bool bChanges;
};

// Failures name the row, not its bytes.
void PrintTo(const CRow& row, std::ostream* os) {
    *os << row.name;
}

// A one-frame picture source that hands out the same picture of the given size for any frame
// index, with time 0, and reports no input size.
class CBlackPicture : public CPictureSource {
public:
    CBlackPicture(int width, int height) { m_picture.Create(width, height); }
    int GetWidth() const override { return m_picture.m_nWidth; }
    int GetHeight() const override { return m_picture.m_nHeight; }
    int GetFrameCount() const override { return 1; }
    void ReadPicture(int, CRgbPicture& picture, int& time) override {
        picture = m_picture;
        time = 0;
    }
    std::optional<std::uint64_t> GetInputBytes() const override { return std::nullopt; }

private:
    CRgbPicture m_picture;
};

// The using declarations make the base's protected members public, so the free steps and lambdas
// below can reach the document, host and view.
class ContentChange : public CMouseTest, public ::testing::WithParamInterface<CRow> {
public:
    using CViewTest::m_doc;
    using CViewTest::m_host;
    using CViewTest::m_view;

    // Three 16 × 8 frames with ink, frame 1 active; files of the same size to take in.
    void SetUp() override {
        // Three frames so frame 1 has a neighbour on each side; each ink block starts one pixel
        // further right, so the frames differ and moves or reversals really change the animation.
        Open(16, 8, 3);
        for (int i = 0; i < 3; ++i)
            FrameDC(i).FillSolidRect({i, 0, i + 4, 4}, CR_BLACK);
        m_view.GoToFrame(1);

        // A second document writes the files the import rows read: a TVM, a GIF and a BMP of the
        // same 16 × 8 size with one dot, then a 20 × 8 TVM for the import of another size, which
        // must change nothing.
        CTavimoroDoc other;
        other.SetAnimSize(16, 8);
        other.OnNewDocument();
        other.GetFrameDC(0)->SetPixel(9, 5, CR_BLACK);
        ASSERT_TRUE(other.OnSaveDocument(PathOf("other.tvm")).IsOk());
        ASSERT_TRUE(other.ExportGif(PathOf("other.gif")).IsOk());
        ASSERT_TRUE(other.ExportBitmaps(PathOf("other.bmp")).IsOk());
        other.SetAnimSize(20, 8);
        other.OnNewDocument();
        ASSERT_TRUE(other.OnSaveDocument(PathOf("wide.tvm")).IsOk());
        // Any picture import gets a 16 × 8 CBlackPicture whatever the path, so the walk0000.png of
        // the ImportPicture row need not exist.
        m_host.m_fnOpenPictures = [](const std::string&, std::string&) {
            return std::unique_ptr<CPictureSource>(std::make_unique<CBlackPicture>(16, 8));
        };
    }

    std::string PathOf(const std::string& name) const {
        return (m_scratch.GetPath() / name).string();
    }
    // The numbered picture the BMP export wrote.
    std::string ExportedBmp() const {
        // Returns the first .bmp the directory walk finds, or an empty path when there is none.
        for (const auto& entry : std::filesystem::directory_iterator(m_scratch.GetPath()))
            if (entry.path().extension() == ".bmp")
                return entry.path().string();
        return {};
    }
    // Queues a path for the next file dialog.
    void Answer(const std::string& path) { m_host.m_fileAnswers.push_back(path); }
    // A sound file to import, chosen and placed.
    void AnswerSound() {
        const std::vector<std::uint8_t> wav = MakeWavBytes(1, 8000, 800);
        std::ofstream(PathOf("tone.wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()),
                   static_cast<std::streamsize>(wav.size()));
        Answer(PathOf("tone.wav"));
        // The sound dialog's answer is queued too, so the import is not cancelled.
        m_host.m_soundAnswers.push_back({2, 80});
    }
    // A pen stroke from (5, 5) to (9, 6) on the active frame, which the Undo and Redo rows then
    // undo and redo.
    void Stroke() {
        Tool(TOOL_PEN);
        Drag({{5, 5}, {9, 6}});
    }
    // Lifts (1, 1)-(6, 5) into a floating selection; rows run it as setup to test what a command
    // does with a selection afloat.
    void Lift() {
        Tool(TOOL_SELECTION);
        Drag({{1, 1}, {6, 5}});
    }
    // Stores at memory index 0, which the MemoryRestore and MemoryRemove rows then use.
    void Memorise() { m_view.MemoryOperation(true, 0); }

    CScratchFolder m_scratch{"tvm-content-"};
};

// A step that runs one view command; its return value is ignored, unlike that of the command under
// test.
FStep Cmd(int id) {
    return [id](ContentChange& t) { t.m_view.OnCommand(id); };
}
// Queues IDOK so the next confirmation is accepted; the Declined rows queue nothing and expect no
// change.
FStep Ok() {
    return [](ContentChange& t) { t.m_host.m_messageBoxAnswers.push_back(IDOK); };
}
// Runs a then b; both are copied into the closure, so the result outlives its arguments.
FStep Then(FStep a, FStep b) {
    return [a, b](ContentChange& t) {
        a(t);
        b(t);
    };
}
const FStep LIFT = [](ContentChange& t) { t.Lift(); };
const FStep STROKE = [](ContentChange& t) { t.Stroke(); };

std::vector<CRow> MakeRows() {
    // Setups run before the flag is cleared, so a STROKE or LIFT there cannot mark the document;
    // only the command or act can. A row with id 0 runs act instead of a command, and every
    // nonzero id also counts as classified in the last test.
    std::vector<CRow> rows = {
        // Frame commands and navigation.
        {"FramePrevious", ID_FRAME_PREVIOUS, {}, {}, false},
        {"FrameNextInside", ID_FRAME_NEXT, {}, {}, false},
        {"FrameNextOnTheLastMakesAFrame", ID_FRAME_NEXT, Cmd(ID_NAV_LAST), {}, true},
        {"FrameInsert", ID_FRAME_INSERT, {}, {}, true},
        {"FrameDelete", ID_FRAME_DELETE, Ok(), {}, true},
        {"FrameDeleteDeclined", ID_FRAME_DELETE, {}, {}, false},
        {"FrameClear", ID_FRAME_CLEAR, Ok(), {}, true},
        {"FrameClearDeclined", ID_FRAME_CLEAR, {}, {}, false},
        {"NavFirst", ID_NAV_FIRST, {}, {}, false},
        {"NavBackTen", ID_NAV_BACK_TEN, {}, {}, false},
        {"NavBack", ID_NAV_BACK, {}, {}, false},
        {"NavForward", ID_NAV_FORWARD, {}, {}, false},
        {"NavForwardTen", ID_NAV_FORWARD_TEN, {}, {}, false},
        {"NavLast", ID_NAV_LAST, {}, {}, false},
        {"NavigatorLandsAFloatingSelection", ID_NAV_FIRST, LIFT, {}, true},
        // Undo and redo.
        {"Undo", ID_EDIT_UNDO, STROKE, {}, true},
        {"Redo", ID_EDIT_REDO, Then(STROKE, Cmd(ID_EDIT_UNDO)), {}, true},
        {"UndoWithNothingToUndo", ID_EDIT_UNDO, {}, {}, false},
        // Clipboard.
        {"Copy", ID_EDIT_COPY, {}, {}, false},
        {"Cut", ID_EDIT_CUT, {}, {}, true},
        {"Paste", ID_EDIT_PASTE, Cmd(ID_EDIT_COPY), {}, true},
        // Effects, on the frame and on a floating selection.
        {"MirrorHorizontal", ID_MIRROR_HORIZONTAL, {}, {}, true},
        {"MirrorVertical", ID_MIRROR_VERTICAL, {}, {}, true},
        {"Negative", ID_NEGATIVE, {}, {}, true},
        {"Mask", ID_MASK, {}, {}, true},
        {"MirrorHorizontalOfASelection", ID_MIRROR_HORIZONTAL, LIFT, {}, true},
        {"MirrorVerticalOfASelection", ID_MIRROR_VERTICAL, LIFT, {}, true},
        {"NegativeOfASelection", ID_NEGATIVE, LIFT, {}, true},
        {"MaskLandsASelection", ID_MASK, LIFT, {}, true},
        {"SwapColours", ID_SWAP_COLORS, {}, {}, false},
        // Text and pictures that float, then land.
        {"Text",
         ID_TEXT_TOOL,
         [](ContentChange& t) {
             // A queued answer of "Hi" at nPointSize10 40 lets the text command go through;
             // TextCancelled queues none and expects no change.
             CTextFont font;
             font.nPointSize10 = 40;
             t.m_host.m_fontAnswers.push_back(std::make_pair(std::string("Hi"), font));
         },
         {},
         true},
        {"TextCancelled", ID_TEXT_TOOL, {}, {}, false},
        {"InsertBitmap",
         ID_INSERT_BITMAP,
         [](ContentChange& t) { t.Answer(t.ExportedBmp()); },
         {},
         true},
        // Imports and exports.
        {"ImportTvm",
         ID_FILE_IMPORT_TVM,
         [](ContentChange& t) { t.Answer(t.PathOf("other.tvm")); },
         {},
         true},
        {"ImportTvmOfAnotherSize",
         ID_FILE_IMPORT_TVM,
         [](ContentChange& t) { t.Answer(t.PathOf("wide.tvm")); },
         {},
         false},
        {"ImportTvmCancelled", ID_FILE_IMPORT_TVM, {}, {}, false},
        {"ImportGif",
         ID_FILE_IMPORT_GIF,
         [](ContentChange& t) { t.Answer(t.PathOf("other.gif")); },
         {},
         true},
        {"ImportPicture",
         ID_FILE_IMPORT_PICTURE,
         [](ContentChange& t) { t.Answer(t.PathOf("walk0000.png")); },
         {},
         true},
        {"ImportPictureThatIsAGif",
         ID_FILE_IMPORT_PICTURE,
         [](ContentChange& t) { t.Answer(t.PathOf("other.gif")); },
         {},
         true},
        {"ExportGif",
         ID_FILE_EXPORT_GIF,
         [](ContentChange& t) { t.Answer(t.PathOf("out.gif")); },
         {},
         false},
        {"ExportBmp",
         ID_FILE_EXPORT_BMP,
         [](ContentChange& t) { t.Answer(t.PathOf("out.bmp")); },
         {},
         false},
        {"ExportPng",
         ID_FILE_EXPORT_PNG,
         [](ContentChange& t) { t.Answer(t.PathOf("out.png")); },
         {},
         false},
        {"ExportGifOptimised",
         ID_FILE_EXPORT_GIF_OPTIMISED,
         [](ContentChange& t) { t.Answer(t.PathOf("small.gif")); },
         {},
         false},
        {"ExportWebp",
         ID_FILE_EXPORT_WEBP,
         [](ContentChange& t) { t.Answer(t.PathOf("out.webp")); },
         {},
         false},
        {"ExportMp4",
         ID_FILE_EXPORT_MP4,
         [](ContentChange& t) { t.Answer(t.PathOf("out.mp4")); },
         {},
         false},
        {"ExportWebm",
         ID_FILE_EXPORT_WEBM,
         [](ContentChange& t) { t.Answer(t.PathOf("out.webm")); },
         {},
         false},
        {"ExportColours", ID_FILE_EXPORT_COLOURS, {}, {}, false},
        // The sound kept with the animation.
        {"ImportSound", ID_FILE_IMPORT_SOUND, [](ContentChange& t) { t.AnswerSound(); }, {}, true},
        {"ImportSoundCancelled", ID_FILE_IMPORT_SOUND, {}, {}, false},
        {"SoundRemove",
         ID_SOUND_REMOVE,
         [](ContentChange& t) {
             // A sound is imported first so there is one to remove; that import happens before the
             // flag is cleared.
             t.AnswerSound();
             t.m_view.OnCommand(ID_FILE_IMPORT_SOUND);
         },
         {},
         true},
        {"SoundRemoveWithoutSound", ID_SOUND_REMOVE, {}, {}, false},
        // Dialogs and view settings.
        {"Properties",
         ID_VIEW_PROPERTIES,
         [](ContentChange& t) { t.m_host.m_dialogAnswers.push_back(25); },
         {},
         true},
        {"PropertiesCancelled", ID_VIEW_PROPERTIES, {}, {}, false},
        {"ZoomDialog",
         ID_VIEW_ZOOM,
         [](ContentChange& t) { t.m_host.m_dialogAnswers.push_back(3); },
         {},
         false},
        {"ZoomIn", ID_ZOOM_IN, {}, {}, false},
        {"ZoomOut", ID_ZOOM_OUT, {}, {}, false},
        {"ZoomFit", ID_ZOOM_FIT, {}, {}, false},
        {"PrevOverlay", ID_PREV_OVERLAY, {}, {}, false},
        {"NextOverlay", ID_NEXT_OVERLAY, {}, {}, false},
        {"NextTonePage", ID_NEXT_TONE_PAGE, {}, {}, false},
        {"PrevTonePage", ID_PREV_TONE_PAGE, {}, {}, false},
        {"Preview", ID_PREVIEW, {}, {}, false},
        {"PreviewSegment", ID_PREVIEW_SEGMENT, {}, {}, false},
        {"SelTransparent", ID_SEL_TRANSPARENT, LIFT, {}, false},
        {"ToolLandsAFloatingSelection", ID_TOOL_SELECTION + TOOL_PEN, LIFT, {}, true},

        // The mouse: a release marks only what its tool recorded.
        {"PenStroke", 0, {}, STROKE, true},
        {"Fill",
         0,
         {},
         [](ContentChange& t) {
             // (10, 6) lies outside frame 1's ink block (1, 0)-(5, 4), so the fill has pixels to
             // change.
             t.Tool(TOOL_FILL);
             t.Click(10, 6);
         },
         true},
        {"Line",
         0,
         {},
         [](ContentChange& t) {
             t.Tool(TOOL_LINE);
             t.Drag({{8, 5}, {14, 7}});
         },
         true},
        {"FilledEllipse",
         0,
         {},
         [](ContentChange& t) {
             t.Tool(TOOL_FILLED_ELLIPSE);
             t.Drag({{10, 5}, {13, 7}});
         },
         true},
        {"PolylineSegmentsBeforeItsEnd",
         0,
         {},
         [](ContentChange& t) {
             // The polyline is not ended yet; the segment from the second click must already mark
             // the document.
             t.Tool(TOOL_POLYLINE);
             t.Click(8, 5);
             t.Move(14, 5);
             t.Click(14, 5);
         },
         true},
        {"PenStrokeCutShortByTheOtherButton",
         0,
         {},
         [](ContentChange& t) {
             // Pressing button 1 mid-stroke cuts the stroke short, yet what was drawn still
             // counts.
             t.Tool(TOOL_PEN);
             t.Down(5, 5);
             t.Move(9, 6);
             t.Down(9, 6, 1);
         },
         true},
        {"ShapeCancelledByTheOtherButton",
         0,
         {},
         [](ContentChange& t) {
             // The other button during a rectangle drag cancels it, so nothing is recorded.
             t.Tool(TOOL_RECTANGLE);
             t.Down(8, 5);
             t.Move(14, 7);
             t.Down(14, 7, 1);
             t.Up(14, 7, 1);
         },
         false},
        {"ClickWithTheSelectionTool",
         0,
         {},
         [](ContentChange& t) {
             // A click without a drag lifts nothing and changes nothing.
             t.Tool(TOOL_SELECTION);
             t.Click(3, 3);
         },
         false},
        {"SelectionLifted", 0, {}, LIFT, true},
        {"FloatingSelectionMoved", 0, LIFT,
         [](ContentChange& t) {
             // Starting at (3, 3), inside the lifted (1, 1)-(6, 5), the drag moves the selection;
             // moving alone leaves the flag clear.
             t.Drag({{3, 3}, {8, 4}});
         },
         false},
        {"FloatingSelectionLandedByAClickElsewhere", 0, LIFT,
         [](ContentChange& t) { t.Click(14, 7); }, true},
        // The memory store, the frame strip, the fields.
        {"MemoryStore", 0, {}, [](ContentChange& t) { t.Memorise(); }, false},
        {"MemoryRestore", 0, [](ContentChange& t) { t.Memorise(); },
         [](ContentChange& t) { t.m_view.MemoryOperation(false, 0); }, true},
        {"MemoryRemove", 0, [](ContentChange& t) { t.Memorise(); },
         [](ContentChange& t) { t.m_doc.RemoveMemory(0); }, false},
        {"OnionDepths",
         0,
         {},
         [](ContentChange& t) {
             // Onion-skin depths are set on the document yet must not count as a change.
             t.m_doc.SetPrevOverlays(3);
             t.m_doc.SetNextOverlays(0);
         },
         false},
        {"FrameStripClick", 0, {}, [](ContentChange& t) { t.m_view.GoToFrame(2); }, false},
        {"FrameStripDrag", 0, {}, [](ContentChange& t) { t.m_view.OnMoveFrame(0, 2); }, true},
        {"DurationField", 0, {}, [](ContentChange& t) { t.m_doc.SetFrameTime(1, 7); }, true},
        // Frame ranges, scrubbing and the options.
        {"FrameDuplicate", ID_FRAME_DUPLICATE, {}, {}, true},
        {"FrameCopy", ID_FRAME_COPY, {}, {}, false},
        {"FrameCut", ID_FRAME_CUT, {}, {}, true},
        {"FramePaste", ID_FRAME_PASTE, Cmd(ID_FRAME_COPY), {}, true},
        {"FramePasteWithNothingCopied", ID_FRAME_PASTE, {}, {}, false},
        {"FrameReverse",
         ID_FRAME_REVERSE,
         [](ContentChange& t) {
             // All three frames selected with frame 1 active, so reversing changes the order.
             t.m_view.SelectFrames({0, 1, 2}, 1);
         },
         {},
         true},
        {"FrameSetTime",
         ID_FRAME_SET_TIME,
         [](ContentChange& t) { t.m_host.m_frameTimeAnswers.push_back(7); },
         {},
         true},
        {"FrameSetTimeCancelled", ID_FRAME_SET_TIME, {}, {}, false},
        {"HistoryAcrossFrames", ID_EDIT_HISTORY_ACROSS_FRAMES, {}, {}, false},
        {"PenPressureWidth", ID_PEN_PRESSURE_WIDTH, {}, {}, false},
        {"UndoAcrossFrames",
         ID_EDIT_UNDO,
         Then(Cmd(ID_EDIT_HISTORY_ACROSS_FRAMES), Cmd(ID_FRAME_DUPLICATE)),
         {},
         true},
        {"FrameStripSelection",
         0,
         {},
         [](ContentChange& t) {
             // Selecting frames in the strip alone is no change.
             t.m_view.SelectFrames({0, 2}, 2);
         },
         false},
        {"FrameStripRangeDrag", 0,
         [](ContentChange& t) {
             // Frames 0 and 1 are selected in setup; act moves them to position 3.
             t.m_view.SelectFrames({0, 1}, 1);
         },
         [](ContentChange& t) { t.m_view.OnMoveFrames(3); }, true},
        {"FrameStripExposureDrag",
         0,
         {},
         [](ContentChange& t) {
             // Two live duration changes on frame 2, the second with its flag true; together they
             // must mark the document.
             t.m_view.SetFrameTimeLive(2, 12, false);
             t.m_view.SetFrameTimeLive(2, 13, true);
         },
         true},
        {"Scrub",
         0,
         {},
         [](ContentChange& t) {
             // Scrubbing across frames and ending the scrub only changes what is shown.
             t.m_view.ScrubToFrame(0);
             t.m_view.ScrubToFrame(2);
             t.m_view.EndScrub();
         },
         false},
    };
    // Tool command ids run consecutively from ID_TOOL_SELECTION by tool number, the same offset
    // the ToolLandsAFloatingSelection row uses; each tool gets a row named by its number.
    for (int tool = TOOL_SELECTION; tool <= TOOL_PARALLEL_LINES; ++tool)
        rows.push_back({"Tool" + std::to_string(tool), ID_TOOL_SELECTION + tool, {}, {}, false});
    // Tone rows are named from 0, by offset from ID_TONE_FIRST.
    for (int id = ID_TONE_FIRST; id <= ID_TONE_LAST; ++id)
        rows.push_back({"Tone" + std::to_string(id - ID_TONE_FIRST), id, {}, {}, false});
    for (int id = ID_SELMODE_SCALE; id <= ID_SELMODE_DISTORT; ++id)
        rows.push_back({"SelMode" + std::to_string(id - ID_SELMODE_SCALE), id, {}, {}, false});
    return rows;
}

// Built once on first call; the parameterised suite and the coverage test read the same table.
const std::vector<CRow>& Rows() {
    static const std::vector<CRow> rows = MakeRows();
    return rows;
}

} // namespace

TEST_P(ContentChange, MarksTheDocumentExactlyWhenTheAnimationChanges) {
    const CRow& row = GetParam();
    if (row.setup)
        row.setup(*this);
    // Cleared after setup, so only the act or the command can set it.
    m_doc.SetModifiedFlag(false);
    // For a command row the view must also report the command as handled.
    if (row.act)
        row.act(*this);
    else
        EXPECT_TRUE(m_view.OnCommand(row.id));
    EXPECT_EQ(m_doc.IsModified(), row.bChanges);
}

// Row names become test names, so each must be unique and made only of letters, digits and
// underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(All, ContentChange, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<CRow>& info) {
                             return info.param.name;
                         });

// A command the view takes on must be in the table above, so that a new one cannot slip in
// without its say on the modified flag.
TEST(ContentChangeTable, ClassifiesEveryCommandTheViewHandles) {
    // Only command rows count; act rows with id 0 are skipped.
    std::set<int> classified;
    for (const CRow& row : Rows())
        if (row.id != 0)
            classified.insert(row.id);
    EnsureTonesReady();
    CTavimoroDoc doc;
    CFakeViewHost host;
    // A view built by hand, outside any fixture; every id below runs on this one view in turn.
    CTavimoroView view(doc, host);
    doc.OnNewDocument();
    view.OnInitialUpdate();
    // Every id from 1 to 0xFFFF that no row names must be refused by OnCommand, so a handled
    // command missing from the table fails with its number.
    for (int id = 1; id <= 0xFFFF; ++id) {
        if (classified.count(id) == 0) {
            EXPECT_FALSE(view.OnCommand(id)) << "command " << id << " is not in the table";
        }
    }
}
