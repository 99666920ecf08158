// Command identifiers the view handles or reports the state of; the shell binds its menus,
// buttons and keys to the same numbers.
#pragma once

constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_FRAME_PREVIOUS = 32772;

// Tools: ID_TOOL_SELECTION + m_nTool, up to the parallel lines.
constexpr int ID_TOOL_SELECTION = 32787;
constexpr int ID_TOOL_PARALLEL_LINES = 32796;
// Tones: ID_TONE_FIRST + m_nTone.
constexpr int ID_TONE_FIRST = 32836;
constexpr int ID_TONE_LAST = 32853;

constexpr int ID_PREV_OVERLAY = 32813;
constexpr int ID_NEXT_OVERLAY = 32814;

// Selection modes: ID_SELMODE_SCALE + m_nSelMode.
constexpr int ID_SELMODE_SCALE = 32826;
constexpr int ID_SELMODE_DISTORT = 32829;
constexpr int ID_SEL_TRANSPARENT = 32890;

// Frame effects.
constexpr int ID_MIRROR_HORIZONTAL = 61213;
constexpr int ID_MIRROR_VERTICAL = 61214;
constexpr int ID_NEGATIVE = 61215;
constexpr int ID_MASK = 32825;
constexpr int ID_SWAP_COLORS = 32815;

// Frame commands and the navigator.
constexpr int ID_FRAME_NEXT = 32773;
constexpr int ID_FRAME_DELETE = 32774;
constexpr int ID_FRAME_INSERT = 32775;
constexpr int ID_FRAME_CLEAR = 32776;
constexpr int ID_NAV_BACK_TEN = 32830;
constexpr int ID_NAV_BACK = 32831;
constexpr int ID_NAV_FORWARD = 32832;
constexpr int ID_NAV_FORWARD_TEN = 32833;
constexpr int ID_NAV_FIRST = 32834;
constexpr int ID_NAV_LAST = 32835;

constexpr int ID_NEXT_TONE_PAGE = 32888;
constexpr int ID_PREV_TONE_PAGE = 32889;
constexpr int ID_PREVIEW = 32780;
constexpr int ID_PREVIEW_SEGMENT = 32821;

// File import and export, and the view's dialogs.
constexpr int ID_FILE_IMPORT_TVM = 32823;
constexpr int ID_FILE_IMPORT_GIF = 148;
// Pictures of any colours: PNG, JPEG, BMP and numbered sequences of them, GIF.
constexpr int ID_FILE_IMPORT_PICTURE = 32950;
constexpr int ID_FILE_EXPORT_GIF = 32771;
constexpr int ID_FILE_EXPORT_BMP = 32810;
// Beside the BMP sequence: the same numbered files as 1-bit PNG pictures.
constexpr int ID_FILE_EXPORT_PNG = 33201;
// The sound kept with the animation.
constexpr int ID_FILE_IMPORT_SOUND = 33202;
constexpr int ID_SOUND_REMOVE = 33203;
// The GIF with each frame storing only what changed; video; animated WebP; the two colours
// the picture exports paint frames in.
constexpr int ID_FILE_EXPORT_GIF_OPTIMISED = 33204;
constexpr int ID_FILE_EXPORT_MP4 = 33205;
constexpr int ID_FILE_EXPORT_WEBM = 33206;
constexpr int ID_FILE_EXPORT_WEBP = 33207;
constexpr int ID_FILE_EXPORT_COLOURS = 33208;
constexpr int ID_VIEW_ZOOM = 32778;
constexpr int ID_VIEW_PROPERTIES = 32779;

// Clipboard, lettering and bitmap insertion.
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_TEXT_TOOL = 61230;
constexpr int ID_INSERT_BITMAP = 32824;

// Zoom keys beside the documented ones.
constexpr int ID_ZOOM_IN = 33100;
constexpr int ID_ZOOM_OUT = 33101;
constexpr int ID_ZOOM_FIT = 33102;

// Frame ranges: the strip's selected frames, or the active frame alone.
constexpr int ID_FRAME_DUPLICATE = 33110;
constexpr int ID_FRAME_CUT = 33111;
constexpr int ID_FRAME_COPY = 33112;
constexpr int ID_FRAME_PASTE = 33113;
constexpr int ID_FRAME_REVERSE = 33114;
constexpr int ID_FRAME_SET_TIME = 33115;
// Options: one undo history for the whole animation, and the tablet pen's pressure.
constexpr int ID_EDIT_HISTORY_ACROSS_FRAMES = 33116;
constexpr int ID_PEN_PRESSURE_WIDTH = 33117;
