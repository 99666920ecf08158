// The command table of the main window: every command the menus, buttons and keys offer,
// with its menu text, keys, prompt and icon, the layout of each toolbar, and the numeric
// fields that sit inside the toolbars.
#pragma once

#include "CommandIds.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

// The frame's own commands and the application's; the view's are in CommandIds.h.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_MRU_FIRST = 57616;
constexpr int ID_FILE_MRU_LAST = 57631;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_TOOLBOX = 32777;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int ID_VIEW_NAVIGATOR = 61209;
constexpr int ID_VIEW_FILL_STYLE = 61210;
constexpr int ID_VIEW_PLAY_OPTIONS = 61211;
constexpr int ID_VIEW_SELECTION_OPTIONS = 61212;
constexpr int ID_VIEW_MEMORY = 32886;
constexpr int ID_HELP_GUIDE = 32887;
// Shows and hides the frame strip.
constexpr int ID_VIEW_FRAME_STRIP = 33103;
// The frame strip's cells as wide as their frames' time exposure.
constexpr int ID_VIEW_CELLS_BY_TIME = 33118;

// The numeric fields by their edit ids, and the labels before them.
constexpr int IDC_DURATION = 32786;
constexpr int IDC_PREV_OVERLAYS = 32863;
constexpr int IDC_NEXT_OVERLAYS = 32864;
constexpr int IDC_ZOOM = 32817;
constexpr int IDC_PEN_WIDTH = 32807;
constexpr int IDC_ERASER = 32781;
constexpr int IDC_SEGMENT_START = 32820;
constexpr int IDC_SEGMENT_END = 32822;
constexpr int IDC_DURATION_LABEL = 32785;
constexpr int IDC_ZOOM_LABEL = 32816;
constexpr int IDC_PEN_LABEL = 32806;
constexpr int IDC_ERASER_LABEL = 32808;
constexpr int IDC_SEGMENT_LABEL = 32819;

// Who runs a command first in its route; the rest of the route is tried only when it
// declines.
enum class ECommandTarget { View, Frame, App };

struct CCommandInfo {
    int nId;
    ECommandTarget target;
    // Menu text with the key shown after "\t"; empty for commands only keys or buttons reach.
    QString strMenuText;
    QList<QKeySequence> keys;
    // Status-bar text, then "\n" and the tooltip.
    QString strPrompt;
    bool bCheckable;
};

const std::vector<CCommandInfo>& GetCommandTable();
// The entry of that command, or null.
const CCommandInfo* FindCommand(int id);
// The two halves of a prompt: before the first "\n", and after it (empty without one).
QString PromptStatusTip(const QString& prompt);
QString PromptToolTip(const QString& prompt);

struct CToolBarLayout {
    QString strCaption;
    // Command ids, field and label ids; 0 is a separator.
    std::vector<int> items;
};
// In creation order: "Toolbar", "Toolbox", "Play options", "Select", "Navigator",
// "Fill style".
const std::vector<CToolBarLayout>& GetToolBarLayouts();

struct CFieldInfo {
    int nEditId;
    int nLabelId; // 0 for a field without a label
    QString strLabel;
    int nMin, nMax, nStart;
    bool bFieldFont;
    bool bTabStop;
    QString strPrompt;
};
const std::vector<CFieldInfo>& GetFieldTable();
