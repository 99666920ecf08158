// Inserting a BMP picture: two colours by the exact-black rule, rows read upright, a
// floating selection at the top-left corner at the picture's own size, a floating selection
// committed before the undo step, the modified flag, and files refused with a message.
#include "../io/Rgb24TestFiles.h"
#include "MouseFixture.h"
#include "ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace rgb24test;

namespace {

// Each test starts on a 40 × 30 canvas; tests that need another size call Open again, as the size
// loop and the refusal cases do before every pass.
class BitmapInsertion : public CMouseTest {
protected:
    BitmapInsertion() { Open(40, 30); }

    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::filesystem::path path = m_dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Insert can have the view read the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // Chooses the file in the dialog and runs the command.
    void Insert(const std::string& path) {
        // The fake host answers the next file dialog from this queue; with nothing queued, as in
        // the cancelling test, the dialog ends without a file.
        m_host.m_fileAnswers.push_back(path);
        m_view.OnCommand(ID_INSERT_BITMAP);
    }
    // A bottom-up 24-bit file of the grid: '#' 00 00 00, '.' the given colour.
    static Bytes FileOf(const Grid& rows, std::uint32_t white = 0xFFFFFF, bool topDown = false,
                        std::uint8_t filler = 0) {
        // The width comes from the first row, so every row of the grid must be as long as it.
        const int w = static_cast<int>(rows[0].size());
        const int h = static_cast<int>(rows.size());
        // A negative height marks a top-down file, the standard BMP convention, and MakeRows gets
        // the same flag so the stored row order agrees with the sign; filler goes into the spare
        // bytes at the end of each row.
        return MakeBmpFile(
            MakeInfoHeader({.m_nWidth = w, .m_nHeight = topDown ? -h : h}),
            MakeRows(
                w, h, topDown,
                [&](int x, int y) {
                    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#'
                               ? 0u
                               : white;
                },
                filler));
    }
    // Dereferences the floating bitmap, so callers assert m_pSelBitmap first.
    Grid SelGrid() { return GridFrom(*m_view.m_pSelBitmap); }

    CScratchFolder m_scratch{"tvm-insert-"};
    // Bound after m_scratch is built, because members are initialised in declaration order;
    // placing this above m_scratch would bind to a folder not yet made.
    const std::filesystem::path& m_dir = m_scratch.GetPath();
};

} // namespace

TEST_F(BitmapInsertion, OnlyExactBlackStaysBlack) {
    // 00 00 00 and 01 00 00 (blue 1) side by side, then 00 00 01 and 00 01 00.
    const Bytes file = MakeBmpFile(
        MakeInfoHeader({.m_nWidth = 2, .m_nHeight = 2}), MakeRows(2, 2, false, [](int x, int y) {
            // Only the top-left entry is 0; each of the other three has a single channel at 1, and
            // all three must come out white, as the expected "#." and ".." rows show.
            const std::uint32_t colours[2][2] = {{0x000000, 0x000001}, {0x010000, 0x000100}};
            return colours[y][x];
        }));
    Insert(Write("two.bmp", file));
    ASSERT_TRUE(m_view.m_pSelBitmap);
    EXPECT_EQ(SelGrid(), (Grid{"#.", ".."}));
    ASSERT_EQ(m_host.m_fileDialogs.size(), 1u);
    // Besides the pixels, the one dialog opened must offer BMP files first with an all-files
    // choice, and add "bmp" when no extension is typed.
    EXPECT_EQ(m_host.m_fileDialogs[0].filter, "BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||");
    EXPECT_EQ(m_host.m_fileDialogs[0].defaultExt, "bmp");
}

TEST_F(BitmapInsertion, FloatsAtTheCornerAtItsOwnSize) {
    Grid picture(30, std::string(50, '.'));
    // Three corners are inked, so a flip, a shift or a crop would move or lose a mark.
    picture[0][0] = picture[29][49] = picture[0][49] = '#';
    const std::string path = Write("fifty.bmp", FileOf(picture));
    // Larger than the frame is not refused: what reaches past it is clipped when drawn.
    for (const CSize size : {CSize(160, 120), CSize(20, 20)}) {
        SCOPED_TRACE(std::to_string(size.cx));
        Open(size.cx, size.cy);
        // Cleared after Open, so the check below sees only what the insertion did.
        m_doc.SetModifiedFlag(false);
        Insert(path);
        EXPECT_TRUE(m_host.m_messages.empty());
        EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING);
        // The rectangle is the picture's own 50 × 30 at the origin; its centre is (50 / 2, 30 / 2)
        // = (25, 15), and m_ptQuad[2] is its bottom-right corner (50, 30).
        EXPECT_EQ(m_view.m_rcSelOrig, CRect(0, 0, 50, 30));
        EXPECT_EQ(m_view.m_rcSel, CRect(0, 0, 50, 30));
        EXPECT_EQ(m_view.m_ptQuad[2], CPoint(50, 30));
        EXPECT_EQ(m_view.m_ptCentre, CPoint(25, 15));
        EXPECT_EQ(m_view.m_ptEnd, CPoint(0, 0));
        ASSERT_TRUE(m_view.m_pSelBitmap);
        EXPECT_EQ(SelGrid(), picture);
        // Modified at once, though the frame gets the picture only when it is committed.
        EXPECT_TRUE(m_doc.IsModified());
        EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
    }
}

TEST_F(BitmapInsertion, RowsArriveUprightWhateverTheirOrderOrWidth) {
    // Five pixels wide: 15 bytes of pixels and one filler byte a row, here not zero.
    const Grid picture = {"#....", ".#..#", "..#..", "###.#"};
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"bottom-up", FileOf(picture, 0xFFFFFF, false, 0x00)},
        {"bottom-up, junk fill", FileOf(picture, 0x123456, false, 0xEE)},
        {"top-down", FileOf(picture, 0xFFFFFF, true, 0x00)},
    };
    // With w = 5 a row holds 3 · 5 = 15 pixel bytes, padded to 16; 4 rows give 64 bytes after the
    // 54 bytes of file and info headers, 118 in all.
    EXPECT_EQ(cases[0].file.size(), 54u + 4 * 16u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Insert(Write("five.bmp", c.file));
        ASSERT_TRUE(m_view.m_pSelBitmap);
        EXPECT_EQ(SelGrid(), picture);
    }
}

TEST_F(BitmapInsertion, PixelsAreReadWhereTheHeaderSaysTheyStart) {
    const Grid picture = {"#..#", ".##."};
    // The header claims 56 bytes instead of 40 and the file is built with the extra argument 12;
    // the picture must come out exact all the same, so the reader may not assume that pixels
    // follow a 40-byte header.
    const Bytes file = MakeBmpFile(
        MakeInfoHeader({.m_nSize = 56, .m_nWidth = 4, .m_nHeight = 2}),
        MakeRows(4, 2, false,
                 [&](int x, int y) {
                     return picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#'
                                ? 0u
                                : 0xFFFFFFu;
                 }),
        12);
    Insert(Write("gap.bmp", file));
    ASSERT_TRUE(m_view.m_pSelBitmap);
    EXPECT_EQ(SelGrid(), picture);
}

TEST_F(BitmapInsertion, CommitsAFloatingSelectionThenRecordsTheStep) {
    FrameDC(0).FillSolidRect({2, 2, 8, 6}, CR_BLACK);
    Tool(TOOL_SELECTION);
    // The first drag lifts the inked block (2, 2)-(8, 6); the second, from (4, 4) to (14, 14),
    // moves it by (10, 10), which gives the bounds checked below.
    Drag({{1, 1}, {9, 7}});
    Drag({{4, 4}, {14, 14}}); // the block floats at (12, 12)-(18, 16)
    Insert(Write("dot.bmp", FileOf({"#."})));
    const Grid landed = FrameGrid(0);
    // The moved block is on the frame at its new place before the 2 × 1 picture becomes the
    // floating selection.
    EXPECT_EQ(BlackBounds(landed), CRect(12, 12, 18, 16));
    EXPECT_EQ(m_view.m_rcSel, CRect(0, 0, 2, 1));
    // Undo lands the inserted picture, then brings back the frame as the insertion found it.
    m_view.OnCommand(ID_EDIT_UNDO);
    // After one undo the frame still equals landed: the committed move stays and the inserted dot
    // leaves no black pixel at (0, 0).
    EXPECT_EQ(FrameGrid(0), landed);
}

TEST_F(BitmapInsertion, RefusedFilesChangeNothingAndSaySo) {
    // All-black 4 × 2 rows under headers that each carry one bad field, so that field alone must
    // cause the refusal.
    const Bytes rows = MakeRows(4, 2, false, [](int, int) { return 0u; });
    const Bytes good = FileOf({"#...", "...."});
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;
    };
    // Each case breaks one thing: the bit count, the signature, the compression field, the length
    // by one byte, or a width one past 16384; the reason is the text after "Cannot insert <path>:
    // ".
    const Case cases[] = {
        {"8 bits",
         MakeBmpFile(MakeInfoHeader({.m_nWidth = 4, .m_nHeight = 2, .m_nBitCount = 8}), rows),
         "not a 24-bit picture"},
        {"32 bits",
         MakeBmpFile(MakeInfoHeader({.m_nWidth = 4, .m_nHeight = 2, .m_nBitCount = 32}), rows),
         "not a 24-bit picture"},
        {"not a BMP", Bytes{'G', 'I', 'F', '8', '9', 'a'}, "not a BMP file"},
        {"compressed",
         MakeBmpFile(MakeInfoHeader({.m_nWidth = 4, .m_nHeight = 2, .m_nCompression = 1}), rows),
         "the picture is compressed"},
        {"shorter than it claims", Bytes(good.begin(), good.end() - 1),
         "the file is shorter than its header says"},
        {"side over 16384", MakeBmpFile(MakeInfoHeader({.m_nWidth = 16385, .m_nHeight = 1}), rows),
         "the picture size is 0 or too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A selection floats and the undo history holds a step; neither may change.
        Open(40, 30);
        FrameDC(0).FillSolidRect({2, 2, 8, 6}, CR_BLACK);
        Tool(TOOL_SELECTION);
        Drag({{1, 1}, {9, 7}});
        const Grid frame = FrameGrid(0);
        // Compared by address, so replacing the selection with an equal copy would also fail.
        const CBitmap* pImage = m_view.m_pSelBitmap.get();
        const int undoPos = m_view.m_nUndoPos;
        // Cleared so the final check proves the refusal left no mark.
        m_doc.SetModifiedFlag(false);
        m_host.m_messages.clear();
        const std::string path = Write("bad.bmp", c.file);
        Insert(path);
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        EXPECT_EQ(m_host.m_messages[0].text, "Cannot insert " + path + ": " + c.reason + ".");
        EXPECT_EQ(m_host.m_messages[0].caption, "Error");
        EXPECT_EQ(FrameGrid(0), frame);
        EXPECT_EQ(m_view.m_pSelBitmap.get(), pImage);
        EXPECT_EQ(m_view.m_rcSel, CRect(1, 1, 9, 7));
        EXPECT_EQ(m_view.m_nUndoPos, undoPos);
        EXPECT_FALSE(m_doc.IsModified());
    }
}

TEST_F(BitmapInsertion, CancellingTheDialogDoesNothing) {
    m_view.OnCommand(ID_INSERT_BITMAP);
    // The dialog is shown exactly once and, with no answer queued, nothing floats, nothing is
    // marked and no message appears.
    EXPECT_EQ(m_host.CallsStartingWith("GetOpenFileName").size(), 1u);
    EXPECT_NE(m_view.m_nTool, TOOL_FLOATING);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_TRUE(m_host.m_messages.empty());
}
