// The integer fields of the dialogs, exchanged and checked the way the window framework
// does it: a field that is not an integer gives "Enter an integer.", one out of range gives
// "Enter an integer between %1 and %2."; the message is shown, the focus goes back to the
// field with its text selected, and the dialog stays open.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

// Shows a refusal to the user. The default is a warning box, modal to the dialog.
using CFieldMessageHook = std::function<void(QWidget* dialog, const QString& text)>;

// Replaces the message box, so tests can read the refusals without a modal loop; an empty
// hook brings the box back.
void SetFieldMessageHook(CFieldMessageHook hook);

// The edit's text as an integer in min..max. On a refusal: the message, then the focus on
// the edit with all its text selected, and no value.
std::optional<int> ReadIntegerField(QLineEdit& edit, int min, int max);

// The value as the edit's text, in decimal.
void WriteIntegerField(QLineEdit& edit, int value);
