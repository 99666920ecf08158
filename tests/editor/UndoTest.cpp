#include "CommandIds.h"
#include "ViewFixture.h"

namespace {

class Undo : public CViewTest {
protected:
    Undo() { Open(8, 2); }

    // An action on the active frame as the tools record it: the picture before it is kept,
    // the change is made, and the action becomes the newest one.
    void Act(int x, int y = 0) {
        m_view.RecordUndoStep();
        FrameDC(0).SetPixel(x, y, CR_BLACK);
        m_view.m_nUndoTop = m_view.m_nUndoPos;
    }
    std::string Row(int y = 0) { return FrameGrid(0)[static_cast<std::size_t>(y)]; }
    bool CanUndo() { return m_view.IsCommandEnabled(ID_EDIT_UNDO); }
    bool CanRedo() { return m_view.IsCommandEnabled(ID_EDIT_REDO); }
};

} // namespace

TEST_F(Undo, ThreeActionsGoBackAndComeBack) {
    Act(0);
    Act(1);
    Act(2);
    EXPECT_EQ(Row(), "###.....");
    EXPECT_TRUE(CanUndo());
    EXPECT_FALSE(CanRedo());

    const char* undone[] = {"##......", "#.......", "........"};
    for (const char* expected : undone) {
        m_view.OnEditUndo();
        EXPECT_EQ(Row(), expected);
        EXPECT_TRUE(CanRedo());
    }
    EXPECT_FALSE(CanUndo());

    const char* redone[] = {"#.......", "##......", "###....."};
    for (const char* expected : redone) {
        m_view.OnEditRedo();
        EXPECT_EQ(Row(), expected);
        EXPECT_TRUE(CanUndo());
    }
    EXPECT_FALSE(CanRedo());
    // Each step shows the whole picture at once.
    m_view.OnEditUndo();
    EXPECT_EQ(ComposeGrid()[0], "##......");
}

// Undo and Redo change the picture: after a save, the picture undone or redone to is not the
// one saved, so quitting must ask. Disabled, they change nothing and leave the flag alone.
TEST_F(Undo, UndoAndRedoMarkTheDocumentModified) {
    Act(0);
    Act(1);
    m_doc.SetModifiedFlag(false);
    EXPECT_TRUE(m_view.OnCommand(ID_EDIT_UNDO));
    EXPECT_EQ(Row(), "#.......");
    EXPECT_TRUE(m_doc.IsModified());
    m_doc.SetModifiedFlag(false);
    EXPECT_TRUE(m_view.OnCommand(ID_EDIT_REDO));
    EXPECT_EQ(Row(), "##......");
    EXPECT_TRUE(m_doc.IsModified());

    m_doc.SetModifiedFlag(false);
    EXPECT_TRUE(m_view.OnCommand(ID_EDIT_REDO)) << "nothing left to redo";
    m_view.ResetUndo();
    EXPECT_TRUE(m_view.OnCommand(ID_EDIT_UNDO));
    m_view.OnMButtonDown({});
    EXPECT_EQ(Row(), "##......");
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(Undo, NewActionAfterUndoLosesTheRedo) {
    Act(0);
    Act(1);
    m_view.OnEditUndo();
    Act(5);
    EXPECT_FALSE(CanRedo());
    m_view.OnEditRedo();
    EXPECT_EQ(Row(), "#....#..");
    m_view.OnEditUndo();
    EXPECT_EQ(Row(), "#.......");
    m_view.OnEditUndo();
    EXPECT_EQ(Row(), "........");
    EXPECT_FALSE(CanUndo());
}

// A stroke records at its press and completes at its release.
TEST_F(Undo, PenStrokeSplitOverPressAndRelease) {
    Act(0);
    m_view.OnEditUndo(); // back at slot 0 with one action above it
    m_view.SaveUndo(0);  // the press
    FrameDC(0).SetPixel(3, 0, CR_BLACK);
    FrameDC(0).SetPixel(4, 0, CR_BLACK);
    // An undo arriving mid-stroke at slot 0 has nothing below it to go back to.
    m_view.OnEditUndo();
    EXPECT_EQ(Row(), "...##...");
    m_view.NextUndoSlot(); // the release
    m_view.SaveUndo(0);
    m_view.m_nUndoTop = m_view.m_nUndoPos;
    m_view.OnEditUndo();
    EXPECT_EQ(Row(), "........");
    m_view.OnEditRedo();
    EXPECT_EQ(Row(), "...##...");
}

TEST_F(Undo, ForgottenAtResetAndNewDocumentMiddleButtonThenDoesNothing) {
    Act(0);
    Act(1);
    m_view.ResetUndo(); // what every change of the active frame does
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
    m_view.OnMButtonDown({0, 0});
    EXPECT_EQ(Row(), "##......");

    // The next recorded action is undoable again, by the middle button too.
    Act(2);
    m_view.OnMButtonDown({0, 0});
    EXPECT_EQ(Row(), "##......");
    EXPECT_FALSE(CanUndo());
    m_view.OnMButtonDown({0, 0});
    EXPECT_EQ(Row(), "##......");

    Act(3);
    m_view.OnInitialUpdate();
    EXPECT_FALSE(CanUndo());
    m_view.OnMButtonDown({0, 0});
    EXPECT_EQ(Row(), "##.#....");
}

// A cut or paste keeps the top where it was; undoing it right after a reset gives the
// picture before it back and leaves both commands off.
TEST_F(Undo, UndoWithNoCompletedActionRestoresThePictureBefore) {
    m_view.RecordUndoStep();
    FrameDC(0).SetPixel(6, 1, CR_BLACK);
    m_view.OnEditUndo();
    EXPECT_EQ(Row(1), "........");
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());
}

TEST_F(Undo, UndoDropsAFloatingSelectionIntoTheFrameFirst) {
    Act(0);
    m_view.FloatSelection(MonoFromGrid({"##"}), CRect(4, 1, 6, 2));
    m_view.m_nSelMode = SELMODE_SCALE;
    m_view.OnEditUndo();
    // The selection landed, then the picture from before the last action came back.
    EXPECT_TRUE(m_view.m_rcSel.IsRectEmpty());
    EXPECT_EQ(FrameGrid(0), (Grid{"........", "........"}));
    m_view.OnEditRedo();
    EXPECT_EQ(FrameGrid(0), (Grid{"#.......", "....##.."}));
}

// The hundredth action in one visit of a frame drops the oldest step instead of writing past
// the last slot; the latest 99 steps stay reachable.
TEST_F(Undo, HundredthActionDropsTheOldestStep) {
    Open(128, 2);
    for (int i = 0; i < 105; ++i)
        Act(i);
    EXPECT_EQ(m_view.m_nUndoPos, 99);
    EXPECT_EQ(m_view.m_nUndoTop, 99);

    int undos = 0;
    while (CanUndo()) {
        m_view.OnEditUndo();
        ++undos;
    }
    EXPECT_EQ(undos, 99);
    // Back to the picture after the sixth action: the first five went with their slots.
    EXPECT_EQ(Row(), std::string(6, '#') + std::string(122, '.'));

    int redos = 0;
    while (CanRedo()) {
        m_view.OnEditRedo();
        ++redos;
    }
    EXPECT_EQ(redos, 99);
    EXPECT_EQ(Row(), std::string(105, '#') + std::string(23, '.'));
}
