#include "FieldKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

bool CFieldKeys::IsFieldKey(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    const QString text = key.text();
    return text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

QWidget* CFieldKeys::HandOver(QAbstractSpinBox& field) {
    auto* window = qobject_cast<QMainWindow*>(field.window());
    QWidget* canvas = window ? window->centralWidget() : nullptr;
    if (!canvas)
        return nullptr;
    field.interpretText();
    canvas->setFocus(Qt::OtherFocusReason);
    return canvas;
}

bool CFieldKeys::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QAbstractSpinBox*>(watched);
    if (!field)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // The click that brought the focus places the caret after this; the selection
        // comes once it has.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
            QPointer<QAbstractSpinBox> clicked(field);
            QTimer::singleShot(0, field, [clicked] {
                if (clicked && clicked->hasFocus())
                    clicked->selectAll();
            });
        }
        break;
    case QEvent::ShortcutOverride: {
        // Declining the override lets the window's shortcut for the key run; the keyboard
        // then belongs to the canvas.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsFieldKey(*key) && !key->text().isEmpty() && key->key() != Qt::Key_Return &&
            key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape &&
            HandOver(*field) != nullptr)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsFieldKey(*key))
            break;
        // Enter, Escape, and any other key no shortcut took: back to the canvas, which
        // gets the key itself unless it only ended the edit.
        const bool bEndsEdit = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                               key->key() == Qt::Key_Escape;
        QWidget* canvas = HandOver(*field);
        if (!canvas)
            break;
        if (!bEndsEdit) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(),
                           key->isAutoRepeat(), static_cast<ushort>(key->count()));
            QCoreApplication::sendEvent(canvas, &copy);
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
