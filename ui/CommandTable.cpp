// The texts and keys of the command table, verbatim; the toolbar layouts and the fields.
// Commands whose behaviour the editor does not have yet are left out, so no menu entry,
// button or key does nothing.
#include "CommandTable.h"

#include "CommandIds.h"

#include <algorithm>

namespace {

using K = QKeySequence;
// Short names for the command target, the second member of every entry below, so each row of the
// table stays compact.
constexpr auto V = ECommandTarget::View;
constexpr auto F = ECommandTarget::Frame;
constexpr auto A = ECommandTarget::App;

// Each entry gives, in order, the id, the target, the menu text (label and shown key text split by
// a tab), the key sequences, the prompt and a flag. The prompt holds the status-bar text, then a
// newline, then the tooltip, which PromptStatusTip and PromptToolTip split apart. The drawing
// tools appear under bare numeric ids, and the toolbox layout below lists the same numbers.
std::vector<CCommandInfo> BuildCommandTable() {
    // Entries keep this order, so FindCommand meets them in it, and a menu or list built by
    // walking the table sees them in it too.
    std::vector<CCommandInfo> table = {
        {ID_FILE_NEW,
         A,
         "New\tCtrl+N",
         {K(Qt::CTRL | Qt::Key_N)},
         "Create a new animation\nCreate",
         false},
        {ID_FILE_OPEN,
         A,
         "Open...\tCtrl+O",
         {K(Qt::CTRL | Qt::Key_O)},
         "Open an existing animation\nOpen",
         false},
        {ID_FILE_SAVE,
         A,
         "Save\tCtrl+S",
         {K(Qt::CTRL | Qt::Key_S)},
         "Save the animation\nSave",
         false},
        {ID_FILE_SAVE_AS, A, "Save as...", {}, "Save the animation under a different name", false},
        {ID_FILE_IMPORT_TVM, V, "*.tvm", {}, "", false},
        {ID_FILE_IMPORT_GIF, V, "*.gif", {}, "", false},
        {ID_FILE_EXPORT_GIF,
         V,
         "*.gif",
         {},
         "Save as an animated gif\nSave as an animated gif",
         false},
        {ID_FILE_EXPORT_BMP,
         V,
         "*.bmp",
         {},
         "Saves the animation as a sequence of bitmap files\nSaves the animation as a sequence "
         "of bitmap files",
         false},
        {ID_APP_EXIT,
         A,
         "&Quit",
         {},
         "Quit the application and prompt to save if changes has been made",
         false},
        {ID_EDIT_UNDO,
         V,
         "Undo\tCtrl+Z",
         {K(Qt::CTRL | Qt::Key_Z), K(Qt::ALT | Qt::Key_Backspace)},
         "Undo the last action (Middle mouse button)\nUndo (Middle mouse button)",
         false},
        {ID_EDIT_REDO,
         V,
         "Redo\t Ctrl+Y",
         {K(Qt::CTRL | Qt::Key_Y)},
         "Redo the last action\nRedo",
         false},
        {ID_FRAME_PREVIOUS,
         V,
         "Previous Frame \tLeft",
         {K(Qt::Key_Left)},
         "Go back one frame (Left arrow key)\nGo back one frame (Left arrow)",
         false},
        {ID_FRAME_NEXT,
         V,
         "Next Frame\tRight",
         {K(Qt::Key_Right)},
         "Advance one frame (Right arrow key)\nAdvance one frame (Right arrow)",
         false},
        {ID_FRAME_INSERT,
         V,
         "Insert frame\tInser",
         {K(Qt::Key_Insert)},
         "Insert a blank frame at the current position (Inser)\nInsert frame (Inser)",
         false},
        {ID_FRAME_DELETE,
         V,
         "Delete frame\tDel",
         {K(Qt::Key_Delete)},
         "Delete the current frame (Del key)\nDelete frame (Del)",
         false},
        {ID_FRAME_CLEAR,
         V,
         "Clear frame\tEnd",
         {K(Qt::Key_End)},
         "Clear the current frame (End)\nClear frame (End)",
         false},
        {ID_VIEW_TOOLBAR, F, "Toolbar", {}, "Toggle toolbox", true},
        {ID_VIEW_TOOLBOX, F, "Toolbox", {}, "Toggle toolbar\nToggle toolbar", true},
        {ID_VIEW_STATUS_BAR, F, "Status bar", {}, "Toggle status bar", true},
        {ID_VIEW_NAVIGATOR, F, "Navigator", {}, "Show/Hide navigation bar", true},
        {ID_VIEW_FILL_STYLE, F, "Fill Style", {}, "Show/Hide filling tones bar", true},
        {ID_VIEW_PLAY_OPTIONS, F, "Play options", {}, "Show/Hide animation bar", true},
        {ID_VIEW_ZOOM, V, "Zoom...", {}, "Change the view options", false},
        {ID_VIEW_PROPERTIES,
         V,
         "Animation properties...",
         {},
         "Change the animation properties",
         false},
        {ID_PREVIEW,
         V,
         "Preview...",
         {K(Qt::Key_Space)},
         "Preview animation (Space bar)\nPreview animation (Space bar)",
         false},
        {ID_HELP_GUIDE, F, "Help", {}, "", false},
        {ID_APP_ABOUT, F, "About...", {}, "Display general informations about Tavimoro", false},
        {32788,
         V,
         "",
         {K(Qt::Key_F2)},
         "Draw using a tone with the selected pen style (F2)\nPen (F2)",
         true},
        {32789, V, "", {K(Qt::Key_F3)}, "Fill an area (F3)\nFilling (F3)", true},
        {32790,
         V,
         "",
         {K(Qt::Key_F4)},
         "Draw a line with the selected pen style (F4)\nLine (F4)",
         true},
        {32791,
         V,
         "",
         {K(Qt::Key_F5)},
         "Draw polylines with the selected pen style (re-click on the icon to change the "
         "angle) (F5)\nPolyline (F5)",
         true},
        {32796,
         V,
         "",
         {K(Qt::Key_F6)},
         "Draw parallel lines (re-click on the icon for change the angle) (F6)\nParallel lines "
         "(F6)",
         true},
        {32792,
         V,
         "",
         {K(Qt::Key_F7)},
         "Draw a rectangle with the selected pen style (Hold SHIFT key to draw a square) "
         "(F7)\nRectangle (F7)",
         true},
        {32793,
         V,
         "",
         {K(Qt::Key_F8)},
         "Draw filled rectangle with the selected pen style (hold SHIFT key to draw a filled "
         "square) (F8)\nFilled rectangle (F8)",
         true},
        {32794,
         V,
         "",
         {K(Qt::Key_F9)},
         "Draw an ellipse with the selected pen style ( hold SHIFT key to draw a circle)(F9)\n"
         "Ellipse (F9)",
         true},
        {32795,
         V,
         "",
         {K(Qt::Key_F10)},
         "Draw filled ellipse with the selected pen style (hold SHIFT key to draw a filled "
         "circle) (F10)\nFilled ellipse (F10)",
         true},
        // Typed characters; a keyboard that needs Shift for '+' is served by the frame's
        // key handler.
        {ID_PREV_OVERLAY,
         V,
         "",
         {K(Qt::Key_Minus)},
         "Toggle previous frame overlay\nToggle previous frame overlay",
         true},
        {ID_NEXT_OVERLAY,
         V,
         "",
         {K(Qt::Key_Plus)},
         "Toggle next frame overlay\nToggle next frame overlay",
         true},
        {ID_PREVIEW_SEGMENT, V, "", {}, "Preview the segment\nPreview segment", false},
        {ID_NAV_FIRST, V, "", {}, "Move to the first frame\nMove to the first frame", false},
        {ID_NAV_BACK_TEN, V, "", {}, "Go back ten frames\nGo back ten frames", false},
        {ID_NAV_BACK, V, "", {}, "Go back one frames\nGo back one frames", false},
        {ID_NAV_FORWARD, V, "", {}, "Advance one frame\nAdvance one frame", false},
        {ID_NAV_FORWARD_TEN, V, "", {}, "Advance ten frames\nAdvance ten frames", false},
        {ID_NAV_LAST, V, "", {}, "Move to the last frame\nMove to the last frame", false},
        // Shift+Tab arrives as Backtab; the shortcut map falls back to Shift+Tab for it.
        {ID_NEXT_TONE_PAGE, V, "", {K(Qt::Key_Tab)}, "", false},
        {ID_PREV_TONE_PAGE, V, "", {K(Qt::SHIFT | Qt::Key_Tab)}, "", false},
    };
    // One name per tone id, taken by the offset id - ID_TONE_FIRST. The loop below needs the range
    // ID_TONE_FIRST..ID_TONE_LAST to span at most these 18 ids.
    static const char* const toneNames[] = {
        "Tone 100%",   "Tone 93,75%", "Tone 87,50%", "Tone 81,25%", "Tone 75%",    "Tone 68,75%",
        "Tone 62,50%", "Tone 56,25%", "Tone 50%",    "Tone 43,75%", "Tone 37,50%", "Tone 31,25%",
        "Tone 25%",    "Tone 18,25%", "Tone 12,50%", "Tone 6,25%",  "Tone ~3%",    "Tone ~0%"};
    // Tone entries go after the fixed commands, in id order.
    for (int id = ID_TONE_FIRST; id <= ID_TONE_LAST; ++id) {
        const QString name = toneNames[id - ID_TONE_FIRST];
        // A tone has no menu text and no key; its name stands on both sides of the newline, so the
        // status bar and the tooltip show the same text.
        table.push_back({id, V, "", {}, name + "\n" + name, true});
    }
    return table;
}

} // namespace

// The table is built on the first call only, and a function-local static is initialised once even
// with concurrent first callers. It lives until the program ends, so pointers returned by
// FindCommand stay valid.
const std::vector<CCommandInfo>& GetCommandTable() {
    static const std::vector<CCommandInfo> table = BuildCommandTable();
    return table;
}

// A linear search that returns the first entry with that id, or nullptr when the table has none. A
// command left out of the table therefore finds nothing here.
const CCommandInfo* FindCommand(int id) {
    const auto& table = GetCommandTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [id](const CCommandInfo& c) { return c.nId == id; });
    return it == table.end() ? nullptr : &*it;
}

// Returns the text before the first newline, or the whole prompt when it has none. For example,
// "Fill an area (F3)\nFilling (F3)" gives "Fill an area (F3)", and "Toggle status bar" gives
// itself.
QString PromptStatusTip(const QString& prompt) {
    return prompt.section('\n', 0, 0);
}

// Returns the text after the first newline, or an empty string when there is no newline. "Fill an
// area (F3)\nFilling (F3)" gives "Filling (F3)", "Toggle status bar" gives nothing, and "a\nb\nc"
// gives "b\nc".
QString PromptToolTip(const QString& prompt) {
    const qsizetype at = prompt.indexOf('\n');
    return at < 0 ? QString() : prompt.mid(at + 1);
}

// Each layout pairs a bar's name with its item ids in display order, where 0 marks a separator.
// The IDC_ ids are the fields and labels of GetFieldTable, and the other ids are commands of the
// table above.
const std::vector<CToolBarLayout>& GetToolBarLayouts() {
    // Buttons of commands the editor lacks are left out; the frame drops the separators
    // that are left doubled or at an end.
    static const std::vector<CToolBarLayout> layouts = {
        {"Toolbar",
         {ID_FILE_NEW,
          ID_FILE_OPEN,
          ID_FILE_SAVE,
          ID_FILE_EXPORT_GIF,
          0,
          ID_EDIT_UNDO,
          ID_EDIT_REDO,
          0,
          ID_FRAME_PREVIOUS,
          ID_FRAME_NEXT,
          0,
          ID_PREVIEW,
          0,
          ID_FRAME_INSERT,
          ID_FRAME_DELETE,
          ID_FRAME_CLEAR,
          0,
          IDC_DURATION_LABEL,
          IDC_DURATION,
          0,
          IDC_PREV_OVERLAYS,
          ID_PREV_OVERLAY,
          0,
          ID_NEXT_OVERLAY,
          IDC_NEXT_OVERLAYS,
          0,
          IDC_ZOOM_LABEL,
          IDC_ZOOM}},
        {"Toolbox",
         {32788, 32789, 32790, 32791, 0, 32796, 32792, 32793, 32794, 32795, 0, IDC_PEN_LABEL,
          IDC_PEN_WIDTH, 0, IDC_ERASER_LABEL, IDC_ERASER, 0}},
        {"Play options",
         {ID_PREVIEW, 0, IDC_SEGMENT_LABEL, IDC_SEGMENT_START, 0, ID_PREVIEW_SEGMENT, 0,
          IDC_SEGMENT_END}},
        {"Navigator",
         {ID_NAV_FIRST, ID_NAV_BACK_TEN, ID_NAV_BACK, ID_NAV_FORWARD, ID_NAV_FORWARD_TEN,
          ID_NAV_LAST}},
        {"Fill style",
         {32836, 32837, 32838, 32839, 32840, 32841, 32842, 32843, 32844, 32845, 32846, 32847, 32848,
          32849, 32850, 32851, 32852, 32853}},
    };
    // Built once, on the first call, like the command table, so references to it stay valid.
    return layouts;
}

// Each field gives its id, its label's id (0 when it has none), the label text, the lowest and
// highest value, then an int, two flags and a prompt split by newline like a command's. Zoom
// accepts 1 to 30, pen and eraser 1 to 64, and both segment bounds 1 to 255.
const std::vector<CFieldInfo>& GetFieldTable() {
    // Only the segment start carries the shared "Segment range" label. The end field has label id
    // 0, which matches the play-options layout, where IDC_SEGMENT_LABEL stands before the start
    // alone.
    static const std::vector<CFieldInfo> fields = {
        {IDC_DURATION, IDC_DURATION_LABEL, "Duration", 0, 32767, 0, true, true,
         "Change the frame duration"},
        // The two onion counts have no label of their own: their tips name them.
        {IDC_PREV_OVERLAYS, 0, "", 0, 32767, 1, false, true,
         "Number of previous frames shown under the active one\nPrevious frames shown"},
        {IDC_NEXT_OVERLAYS, 0, "", 0, 32767, 1, false, true,
         "Number of next frames shown under the active one\nNext frames shown"},
        {IDC_ZOOM, IDC_ZOOM_LABEL, "Zoom", 1, 30, 0, true, true, "Change the zoom factor\nZoom"},
        {IDC_PEN_WIDTH, IDC_PEN_LABEL, "Pen", 1, 64, 0, true, false,
         "Change the pen width.\nWidth pen"},
        {IDC_ERASER, IDC_ERASER_LABEL, "Eraser", 1, 64, 0, true, true,
         "Change eraser size\nChange eraser size"},
        {IDC_SEGMENT_START, IDC_SEGMENT_LABEL, "Segment range", 1, 255, 0, true, true, ""},
        {IDC_SEGMENT_END, 0, "", 1, 255, 0, true, true, ""},
    };
    // Static like the layouts: built on the first call and kept for the program's lifetime.
    return fields;
}
