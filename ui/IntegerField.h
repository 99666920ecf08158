// The integer fields of the dialogs, exchanged and checked the way the window framework
// does it: a field that is not an integer gives "Enter an integer.", one out of range gives
// "Enter an integer between %1 and %2."; the shell's message box shows it, the focus goes
// back to the field with its text selected, and the dialog stays open.
#pragma once

#include <QString>

#include <optional>

class QLineEdit;
class QWidget;

// The edit's text as an integer in min..max. On a refusal: the message, then the focus on
// the edit with all its text selected, and no value.
std::optional<int> ReadIntegerField(QLineEdit& edit, int min, int max);

// The value as the edit's text, in decimal.
void WriteIntegerField(QLineEdit& edit, int value);
