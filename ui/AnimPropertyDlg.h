// CAnimPropertyDlg: the "Animation properties" dialog, which edits the default time
// exposure (hundredths of a second) of the animation's frames.
#pragma once

#include <QDialog>

class QLineEdit;

class CAnimPropertyDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAnimPropertyDlg(QWidget* parent = nullptr);

    // OK: the default time exposure must be 1..65535.
    void accept() override;

    int m_nDefaultTimeEdit = 10; // edit 1003

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_pTimeEdit = nullptr;
};
