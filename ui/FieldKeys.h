// CFieldKeys: Enter or Escape in a toolbar field hands the keyboard back to the canvas, so
// the drawing keys work again without a click. The fields apply each value as it is typed,
// so both keys keep what the field shows; a half-typed text goes back to the last value.
#pragma once

#include <QObject>

class CFieldKeys : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
