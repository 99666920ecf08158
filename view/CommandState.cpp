// IsCommandEnabled and IsCommandChecked: the enabled and checked state of the view's
// commands, computed here so that the shell's actions only mirror it.
#include "CommandIds.h"
#include "TavimoroView.h"

bool CTavimoroView::IsCommandEnabled(int id) const {
    switch (id) {
    case ID_EDIT_UNDO:
        return m_bCanUndo;
    case ID_EDIT_REDO:
        return m_bCanRedo;
    default:
        return true;
    }
}

bool CTavimoroView::IsCommandChecked(int /*id*/) const {
    return false;
}
