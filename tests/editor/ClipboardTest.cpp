// Copy, cut and paste through the view: the picture the clipboard gets, byte for byte; what
// a paste makes of other programs' pictures and how it refuses; the undo steps and the
// modified flag; a floating selection committed before a paste.
#include "../io/Rgb24TestFiles.h"
#include "MouseFixture.h"

#include <string>

using namespace rgb24test;

namespace {

// Appends b to a copy of a, so clipboard data is written as an info header directly followed by
// rows, with no file header in front.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Clipboard : public CMouseTest {
protected:
    Clipboard() { Open(40, 30); }

    static Grid Pattern(int width, int height) { return InkInEveryRowAndColumn(width, height); }
    // What the clipboard must hold for a picture: the 40-byte header, then the rows bottom
    // up, 3w + (w mod 4) bytes each, white FF FF FF and black 00 00 00, fill bytes 0.
    static Bytes ExpectedDib(const Grid& rows) {
        const int w = static_cast<int>(rows[0].size());
        const int h = static_cast<int>(rows.size());
        // 3w + (w mod 4) is always a multiple of 4, since with r = w mod 4 it equals 4r modulo 4:
        // w = 160 gives 480, w = 161 gives 483 + 1 = 484.
        const std::size_t stride = 3 * static_cast<std::size_t>(w) + w % 4;
        // Fields in the standard 40-byte info header order: header size, width, height (positive,
        // so bottom-up), one plane, 24 bits, compression 0, image size, the two resolution fields,
        // then zero used and important colours.
        Bytes out;
        for (std::uint32_t field :
             {40u, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)})
            PutLe32(out, field);
        PutLe16(out, 1);
        PutLe16(out, 24);
        PutLe32(out, 0);
        // The image size field is stride times height, for example 484 × 120 = 58080 at width 161.
        PutLe32(out, static_cast<std::uint32_t>(stride * h));
        PutLe32(out, 3780);
        PutLe32(out, 3780);
        PutLe32(out, 0);
        PutLe32(out, 0);
        // The last grid row is written first, as a positive height requires.
        for (int y = h - 1; y >= 0; --y) {
            for (char c : rows[static_cast<std::size_t>(y)])
                out.insert(out.end(), 3, c == '#' ? 0x00 : 0xFF);
            out.insert(out.end(), stride - 3 * static_cast<std::size_t>(w), 0x00);
        }
        return out;
    }
    static Grid Part(const Grid& rows, const CRect& r) {
        return GridPart(rows, r.left, r.top, r.right, r.bottom);
    }
    // Dragging with the selection tool lifts the rectangle off the frame into a floating
    // selection, which is why the cut test reads the hole right after selecting.
    void Select(int x1, int y1, int x2, int y2) {
        Tool(TOOL_SELECTION);
        Drag({{x1, y1}, {x2, y2}});
    }
    void Copy() { m_view.OnCommand(ID_EDIT_COPY); }
    void Cut() { m_view.OnCommand(ID_EDIT_CUT); }
    void Paste() { m_view.OnCommand(ID_EDIT_PASTE); }
    Grid SelGrid() { return GridFrom(*m_view.m_pSelBitmap); }
};

} // namespace

TEST_F(Clipboard, CopyPutsTheWholeFrameInTheClipboardLayout) {
    // 160 needs no padding; 161 needs one spare byte a row.
    for (const int width : {160, 161}) {
        SCOPED_TRACE("width " + std::to_string(width));
        Open(width, 120);
        const Grid picture = Pattern(width, 120);
        PaintFrame(0, picture);
        // Reset so the assertion below proves this copy wrote the data.
        m_host.m_clipboardDib.reset();
        Copy();
        ASSERT_TRUE(m_host.m_clipboardDib);
        // 40 header bytes plus 120 rows of 480 or 484 bytes.
        EXPECT_EQ(m_host.m_clipboardDib->size(), 40u + (width == 160 ? 480u : 484u) * 120u);
        EXPECT_EQ(*m_host.m_clipboardDib, ExpectedDib(picture));
        // Nothing on the canvas changes and nothing is recorded.
        EXPECT_EQ(FrameGrid(0), picture);
        EXPECT_FALSE(CanUndo());
        EXPECT_FALSE(m_doc.IsModified());
    }
}

TEST_F(Clipboard, CopyingAScaledSelectionCopiesItUnscaled) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    Select(10, 10, 20, 15);
    // Stretched to twice its size by its bottom-right handle.
    Drag({{20, 15}, {30, 20}});
    // The handle drag from (20, 15) to (30, 20) doubles the 10 × 5 selection to 20 × 10; the
    // clipboard must still get the 10 × 5 source pixels.
    ASSERT_EQ(m_view.m_rcSel, CRect(10, 10, 30, 20));
    Copy();
    ASSERT_TRUE(m_host.m_clipboardDib);
    EXPECT_EQ(*m_host.m_clipboardDib, ExpectedDib(Part(picture, {10, 10, 20, 15})));
}

TEST_F(Clipboard, CutWithASelectionTakesItAway) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    Select(10, 10, 20, 15);
    const Grid hole = FrameGrid(0);
    m_doc.SetModifiedFlag(false);
    Cut();
    ASSERT_TRUE(m_host.m_clipboardDib);
    EXPECT_EQ(*m_host.m_clipboardDib, ExpectedDib(Part(picture, {10, 10, 20, 15})));
    EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING);
    // After a cut the tool stays TOOL_FLOATING while the selection rectangle is empty.
    EXPECT_TRUE(m_view.m_rcSel.IsRectEmpty());
    // ComposeCanvas builds the shown picture from the frame and the selection; ComposeGrid reads
    // only what it built.
    m_view.ComposeCanvas();
    EXPECT_EQ(ComposeGrid(), hole) << "the selection is gone from the canvas";
    EXPECT_TRUE(CanUndo());
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(Clipboard, CutWithoutASelectionCopiesTheFrameAndLeavesIt) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    // With no selection a cut copies the whole frame and leaves it, yet records an undo step and
    // marks the document; undoing that step leaves the frame as it was.
    Cut();
    ASSERT_TRUE(m_host.m_clipboardDib);
    EXPECT_EQ(*m_host.m_clipboardDib, ExpectedDib(picture));
    EXPECT_EQ(FrameGrid(0), picture);
    EXPECT_TRUE(CanUndo());
    EXPECT_TRUE(m_doc.IsModified());
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(0), picture);
}

TEST_F(Clipboard, PasteKeepsOnlyExactBlack) {
    // Dark grey, near-blacks and colours are white; 00 00 00 alone is black.
    const std::uint32_t colours[4][3] = {{0x000000, 0x010101, 0x000001},
                                         {0x010000, 0x000000, 0x808080},
                                         {0xFFFFFF, 0x0000FF, 0x000000},
                                         {0x000100, 0x000000, 0x000000}};
    // Width 3 gives 9 pixel bytes and 3 filler bytes of 0x77 a row; colours[0] becomes the top
    // row, so row 0 keeps only its 000000 pixel, giving "#..", while 010101, 000001, 808080 and
    // the others turn white.
    m_host.m_clipboardDib = MakeInfoHeader({.m_nWidth = 3, .m_nHeight = 4}) +
                            MakeRows(
                                3, 4, false, [&](int x, int y) { return colours[y][x]; }, 0x77);
    m_doc.SetModifiedFlag(false);
    Paste();
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_EQ(m_view.m_nTool, TOOL_FLOATING);
    EXPECT_EQ(m_view.m_nHandle, 10);
    EXPECT_EQ(m_view.m_rcSelOrig, CRect(0, 0, 3, 4));
    EXPECT_EQ(m_view.m_rcSel, CRect(0, 0, 3, 4));
    EXPECT_EQ(m_view.m_ptQuad[2], CPoint(3, 4));
    // Integer halves of 3 × 4: (3 / 2, 4 / 2) = (1, 2).
    EXPECT_EQ(m_view.m_ptCentre, CPoint(1, 2));
    ASSERT_TRUE(m_view.m_pSelBitmap);
    EXPECT_EQ(SelGrid(), (Grid{"#..", ".#.", "..#", ".##"}));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(CanUndo());
    // It floats: the frame gets it only when it is committed.
    EXPECT_EQ(CountBlack(FrameGrid(0)), 0);
    m_view.ComposeCanvas();
    // After composing, the top-left 3 × 4 of the shown picture equals the floating selection.
    EXPECT_EQ(Part(ComposeGrid(), {0, 0, 3, 4}), SelGrid());
}

TEST_F(Clipboard, WhatWeCopyPastesBackTheSame) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    Select(3, 4, 24, 13);
    Copy();
    // Copy leaves the lifted selection floating where it was; Paste first lands it there,
    // restoring the frame, then floats the copy.
    Paste();
    ASSERT_TRUE(m_view.m_pSelBitmap);
    EXPECT_EQ(SelGrid(), Part(picture, {3, 4, 24, 13}));
    EXPECT_EQ(FrameGrid(0), picture) << "the lifted selection landed first";
}

TEST_F(Clipboard, PasteRefusesWithTheUsersMessage) {
    const Bytes rows = MakeRows(4, 2, false, [](int, int) { return 0u; });
    struct Case {
        const char* name;
        std::optional<Bytes> dib;
        EDibStatus nReadStatus;
        const char* message;
    };
    // With no data and DIB_OK the clipboard holds no picture; the other statuses stand for a
    // failed read. The 16385 × 16385 header over 4 × 2 rows gets the same message as
    // DIB_TOO_LARGE, so the header alone decides the refusal.
    const Case cases[] = {
        {"empty clipboard", std::nullopt, DIB_OK, "Failed to acquire data"},
        {"clipboard busy", std::nullopt, DIB_OPEN_FAILED, "Failed to open"},
        {"8 bits", MakeInfoHeader({.m_nWidth = 4, .m_nHeight = 2, .m_nBitCount = 8}) + rows, DIB_OK,
         "This is not a 24 bits DIB"},
        {"32 bits", MakeInfoHeader({.m_nWidth = 4, .m_nHeight = 2, .m_nBitCount = 32}) + rows,
         DIB_OK, "This is not a 24 bits DIB"},
        {"claims 16385 x 16385 in a few bytes",
         MakeInfoHeader({.m_nWidth = 16385, .m_nHeight = 16385}) + rows, DIB_OK,
         "The picture is too large to paste: its sides may be at most 16384 pixels."},
        {"too large for the shell", std::nullopt, DIB_TOO_LARGE,
         "The picture is too large to paste: its sides may be at most 16384 pixels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(40, 30);
        const Grid picture = Pattern(40, 30);
        PaintFrame(0, picture);
        m_host.m_messages.clear();
        // std::nullopt leaves the fake clipboard with no picture at all.
        m_host.m_clipboardDib = c.dib;
        m_host.m_nClipboardReadStatus = c.nReadStatus;
        Paste();
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        EXPECT_EQ(m_host.m_messages[0].text, c.message);
        EXPECT_EQ(m_host.m_messages[0].caption, "") << "the application's title";
        // No selection is created, so there is nothing to show or land.
        EXPECT_FALSE(m_view.m_pSelBitmap);
        EXPECT_TRUE(m_view.m_rcSel.IsRectEmpty());
        EXPECT_EQ(FrameGrid(0), picture);
        // Nothing floats, so a click, a copy or an undo find nothing to land.
        m_view.OnCommand(ID_EDIT_UNDO);
        // The undo after a refusal leaves the painted picture as it was.
        EXPECT_EQ(FrameGrid(0), picture);
    }
}

TEST_F(Clipboard, PasteWhileFloatingCommitsFirst) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    Select(0, 0, 10, 10);
    Drag({{5, 5}, {25, 15}}); // moved: (20, 10)-(30, 20)
    // With transparency off, the landed block copies its white pixels too, so the expected frame
    // is a plain overwrite.
    m_view.m_bTransparent = false;
    Grid moved = picture;
    // The block's old place, rows 0 to 9 and columns 0 to 9, turns all white in the expected grid.
    for (int y = 0; y < 10; ++y)
        moved[static_cast<std::size_t>(y)].replace(0, 10, 10, '.');
    // Rows 10 to 19, columns 20 to 29, take the original block's rows.
    for (int y = 0; y < 10; ++y)
        moved[static_cast<std::size_t>(y + 10)].replace(20, 10, Part(picture, {0, 0, 10, 10})[y]);
    // A 2 × 1 all-black picture to paste.
    m_host.m_clipboardDib = MakeInfoHeader({.m_nWidth = 2, .m_nHeight = 1}) +
                            MakeRows(2, 1, false, [](int, int) { return 0u; });
    Paste();
    EXPECT_EQ(FrameGrid(0), moved) << "the moved selection landed before the paste";
    EXPECT_EQ(m_view.m_rcSel, CRect(0, 0, 2, 1));
    // Undo lands the pasted picture, then goes back to the frame as the paste found it.
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(0), moved);
    // The second undo goes back past the move to the painted picture.
    m_view.OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(FrameGrid(0), picture);
}

TEST_F(Clipboard, LiftFromWorkTakesThePictureAsShown) {
    const Grid picture = Pattern(40, 30);
    PaintFrame(0, picture);
    Select(0, 0, 10, 10);
    Drag({{5, 5}, {25, 15}}); // floats at (20, 10)-(30, 20) over the frame
    // Composed first, so WorkGrid holds the frame with the floating block drawn over it.
    m_view.ComposeCanvas();
    const Grid shown = WorkGrid();
    // The area (15, 5)-(35, 25) covers the floating block at (20, 10)-(30, 20) and frame pixels
    // around it.
    m_view.LiftSelectionFromWork(15, 5, 35, 25);
    ASSERT_TRUE(m_view.m_pSelBitmap);
    // The lifted pixels equal the shown picture, floating block included, not the frame alone.
    EXPECT_EQ(SelGrid(), Part(shown, {15, 5, 35, 25}));
    EXPECT_EQ(m_view.m_rcSelOrig, CRect(15, 5, 35, 25));
    EXPECT_NE(CountBlack(SelGrid()), 0);
}
