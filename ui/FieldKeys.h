// CFieldKeys: the toolbar fields keep only the keys that edit a number. Enter or Escape hands
// the keyboard back to the canvas, so the drawing keys work again without a click; any other
// key that is not a digit or an editing key goes to the window as well, so a letter command
// works straight after a field edit. The fields apply each value as it is typed, so handing
// over keeps what the field shows; a half-typed text goes back to the last value. A click into
// a field selects its whole value, so typing replaces it.
#pragma once

#include <QObject>

class QAbstractSpinBox;
class QKeyEvent;
class QWidget;

class CFieldKeys : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the key stays with a numeric field: digits, and the keys that move, select,
    // delete or step its value, with Ctrl for the field's own copy, paste and undo.
    static bool IsFieldKey(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The field's text taken, and the focus given to the canvas, which is returned; null
    // without one.
    static QWidget* HandOver(QAbstractSpinBox& field);
};
