// CViewOptionDlg: the "Zoom" dialog, which edits the view's zoom factor.
#pragma once

#include <QDialog>

class QLineEdit;

class CViewOptionDlg : public QDialog {
    Q_OBJECT

public:
    explicit CViewOptionDlg(QWidget* parent = nullptr);

    // OK: the zoom must be 1..30.
    void accept() override;

    int m_nZoom = 0; // edit 1002

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_pZoomEdit = nullptr;
};
