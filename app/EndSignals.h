// SIGTERM, SIGINT and SIGHUP as a Qt signal, so that the program ends in order (settings
// written, unsaved work kept as a recovery copy) rather than at whatever instruction the
// signal found. A second signal while the first is handled ends the program at once, as the
// signal would by default.
#pragma once

#include <QObject>

class QSocketNotifier;

class CEndSignals : public QObject {
    Q_OBJECT

public:
    // Takes over the signals that are not ignored; one object per program.
    explicit CEndSignals(QObject* parent = nullptr);
    // Gives the signals back their default course.
    ~CEndSignals() override;

signals:
    void EndAsked();

private:
    QSocketNotifier* m_pNotifier = nullptr;
};
