// Command identifiers the view handles or reports the state of; the shell binds its menus,
// buttons and keys to the same numbers.
#pragma once

constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
