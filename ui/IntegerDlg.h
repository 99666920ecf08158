// CIntegerDlg: a small dialog around one checked integer field — a label, the edit, OK and
// Cancel. The field shows the bound value when the dialog opens; OK takes it back only
// when it is an integer in range.
#pragma once

#include <QDialog>

class QGridLayout;
class QLineEdit;

class CIntegerDlg : public QDialog {
    Q_OBJECT

public:
    void accept() override;

protected:
    // widthSample: the widest text the edit should show.
    CIntegerDlg(QWidget* parent, const QString& caption, const QString& label, int editId, int min,
                int max, const QString& widthSample);
    // The member the field exchanges with; the derived dialog binds its own.
    void BindValue(int& value) { m_pValue = &value; }
    // Rows 0 and 1 hold the field and the buttons; rows below are the derived dialog's.
    QGridLayout* GetGrid() const { return m_pGrid; }
    QLineEdit* GetEdit() const { return m_pEdit; }
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_pEdit = nullptr;
    QGridLayout* m_pGrid = nullptr;
    int* m_pValue = nullptr;
    int m_nMin;
    int m_nMax;
};
