/*
 * Checks the view's check marks and enabled states against its fields. CheckedIds collects every
 * id from 32770 to 32900 that IsCommandChecked reports, so one set comparison covers all marks at
 * once; the second test follows undo, redo, previous frame and the selection modes.
 */
#include "CommandIds.h"
#include "ViewFixture.h"

#include <set>

namespace {

// The ids checked among the tool, tone, overlay, mode and transparency commands.
std::set<int> CheckedIds(const CTavimoroView& view) {
    std::set<int> checked;
    // Ids outside this range are never asked, so a mark on one would go unseen.
    for (int id = 32770; id <= 32900; ++id)
        if (view.IsCommandChecked(id))
            checked.insert(id);
    return checked;
}

} // namespace

TEST_F(CViewTest, CheckMarksFollowTheState) {
    Open(8, 8, 2);
    // Pen, tone 0, both overlays, scale mode, transparency.
    EXPECT_EQ(CheckedIds(m_view), (std::set<int>{32788, 32836, 32813, 32814, 32826, 32890}));

    m_view.m_nTool = TOOL_PARALLEL_LINES;
    m_view.m_nTone = 17;
    m_view.m_bPrevOverlay = false;
    m_view.m_nSelMode = SELMODE_DISTORT;
    m_view.m_bTransparent = false;
    // Six marks become four: clearing m_bPrevOverlay and m_bTransparent drops two, and the tool,
    // tone and mode marks move to other ids.
    EXPECT_EQ(CheckedIds(m_view), (std::set<int>{32796, 32853, 32814, 32829}));

    // A floating selection shows as the selection tool.
    m_view.m_nTool = TOOL_FLOATING;
    EXPECT_TRUE(m_view.IsCommandChecked(ID_TOOL_SELECTION));
    m_view.m_nTool = TOOL_SELECTION;
    EXPECT_TRUE(m_view.IsCommandChecked(ID_TOOL_SELECTION));
}

TEST_F(CViewTest, EnabledStateOfUndoRedoPreviousAndModes) {
    Open(8, 8, 2);
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_EDIT_REDO));
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_FRAME_PREVIOUS));
    // At frame 1 of 2 there is a previous frame; at frame 0 there was none.
    m_view.m_nFrame = 1;
    EXPECT_TRUE(m_view.IsCommandEnabled(ID_FRAME_PREVIOUS));
    for (int id = ID_SELMODE_SCALE; id <= ID_SELMODE_DISTORT; ++id)
        EXPECT_TRUE(m_view.IsCommandEnabled(id));
    // While a selection floats, every selection-mode command is disabled.
    m_view.m_nTool = TOOL_FLOATING;
    for (int id = ID_SELMODE_SCALE; id <= ID_SELMODE_DISTORT; ++id)
        EXPECT_FALSE(m_view.IsCommandEnabled(id));
}
