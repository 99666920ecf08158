#include "FieldKeys.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QMainWindow>

bool CFieldKeys::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QAbstractSpinBox*>(watched);
    if (!field || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return QObject::eventFilter(watched, event);
    auto* window = qobject_cast<QMainWindow*>(field->window());
    QWidget* canvas = window ? window->centralWidget() : nullptr;
    if (!canvas)
        return QObject::eventFilter(watched, event);
    field->interpretText();
    canvas->setFocus(Qt::OtherFocusReason);
    return true;
}
