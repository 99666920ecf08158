// The memory store through the view, and the panel's pictures: thumbnail sizes and
// thumbnails.
#include "CommandIds.h"
#include "MemoryThumbnail.h"
#include "ViewFixture.h"

namespace {

class MemoryStore : public CViewTest {
protected:
    MemoryStore() { Open(8, 2, 2); }
    bool CanUndo() { return m_view.IsCommandEnabled(ID_EDIT_UNDO); }
};

} // namespace

TEST(MemoryThumbnail, SizeFollowsTheListHeightAndThePicturesProportions) {
    EXPECT_EQ(ComputeThumbSize({160, 120}, 130), CSize(120, 90));
    EXPECT_EQ(ComputeThumbSize({100, 50}, 141), CSize(202, 101));
    EXPECT_EQ(ComputeThumbSize({0, 120}, 130), CSize(75, 75));
}

// Shrunk with black winning, inside a one-pixel black border — also when the picture is all
// white.
TEST(MemoryThumbnail, ShrinksWithBlackWinningInsideABorder) {
    CBitmap white = MonoFromGrid(Grid(8, std::string(16, '.')));
    white.SetBitmapDimension(16, 8);
    EXPECT_EQ(GridFrom(MakeThumbnail(white, 8, 4)),
              (Grid{"########", "#......#", "#......#", "########"}));

    CBitmap dot = MonoFromGrid({"................", "................", "......#.........",
                                "................", "................", "................",
                                "................", "................"});
    dot.SetBitmapDimension(16, 8);
    EXPECT_EQ(GridFrom(MakeThumbnail(dot, 8, 4)),
              (Grid{"########", "#..#...#", "#......#", "########"}));
}

TEST_F(MemoryStore, StoringCopiesTheActiveFrameAndChangesNothingElse) {
    PaintFrame(1, {"#.......", "........"});
    m_view.m_nFrame = 1;
    m_doc.SetModifiedFlag(false);
    m_view.MemoryOperation(true, 0);
    ASSERT_EQ(m_doc.GetMemoryList().size(), 1u);
    EXPECT_EQ(GridFrom(*m_doc.GetMemoryBitmap(0)), (Grid{"#.......", "........"}));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_view.m_nUndoPos, 0);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(m_host.CallsStartingWith("RefreshMemoryPanel").size(), 1u);
}

// Restoring adds the stored black pixels to the frame's own, as one undo step, and marks the
// document changed; an index that names no entry does nothing.
TEST_F(MemoryStore, RestoringStampsTheBlackPixelsAsOneUndoStep) {
    PaintFrame(0, {"##......", "........"});
    m_view.MemoryOperation(true, 0);
    PaintFrame(1, {"......#.", ".......#"});
    m_view.m_nFrame = 1;
    m_doc.SetModifiedFlag(false);

    m_view.MemoryOperation(false, 1);
    m_view.MemoryOperation(false, -1);
    EXPECT_EQ(FrameGrid(1), (Grid{"......#.", ".......#"}));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(CanUndo());

    m_view.MemoryOperation(false, 0);
    EXPECT_EQ(FrameGrid(1), (Grid{"##....#.", ".......#"}));
    EXPECT_EQ(ComposeGrid(), FrameGrid(1));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(CanUndo());
    m_view.OnEditUndo();
    EXPECT_EQ(FrameGrid(1), (Grid{"......#.", ".......#"}));
    EXPECT_FALSE(CanUndo()) << "one step";
    m_view.OnEditRedo();
    EXPECT_EQ(FrameGrid(1), (Grid{"##....#.", ".......#"}));
}

// A floating selection lands on the frame before the stored picture does, and the undo step
// that follows takes back only the stored picture.
TEST_F(MemoryStore, RestoringCommitsAFloatingSelectionFirst) {
    PaintFrame(0, {"#.......", "........"});
    m_view.MemoryOperation(true, 0);
    PaintFrame(0, {"........", "........"});
    m_view.m_bTransparent = true;
    m_view.FloatSelection(MonoFromGrid({"#"}), CRect(4, 1, 5, 2));
    ASSERT_EQ(m_view.m_nTool, TOOL_FLOATING);
    m_view.MemoryOperation(false, 0);
    EXPECT_EQ(FrameGrid(0), (Grid{"#.......", "....#..."}));
    m_view.OnEditUndo();
    EXPECT_EQ(FrameGrid(0), (Grid{"........", "....#..."}));
}
