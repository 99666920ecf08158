#include "IntegerField.h"

#include "ShellDialogs.h"
#include "ViewHost.h"

#include <QLineEdit>

namespace {

std::optional<int> Refuse(QLineEdit& edit, const QString& text) {
    ShellDialogs::MessageBox(edit.window(), text, {}, MB_OK | MB_ICONWARNING);
    edit.setFocus(Qt::OtherFocusReason);
    edit.selectAll();
    return std::nullopt;
}

} // namespace

std::optional<int> ReadIntegerField(QLineEdit& edit, int min, int max) {
    // Blanks around the number are allowed, anything else (or a number beyond int) is not
    // an integer.
    bool bOk = false;
    const int value = edit.text().toInt(&bOk, 10);
    if (!bOk)
        return Refuse(edit, QStringLiteral("Enter an integer."));
    if (value < min || value > max)
        return Refuse(edit,
                      QStringLiteral("Enter an integer between %1 and %2.").arg(min).arg(max));
    return value;
}

void WriteIntegerField(QLineEdit& edit, int value) {
    edit.setText(QString::number(value));
}
