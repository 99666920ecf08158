// CNewOptionDlg: the "New" dialog that chooses the size of a new animation, either typed
// freely or picked from predefined sizes grouped by aspect ratio. The caller presets
// m_nWidth and m_nHeight, runs it and reads them back.
#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;

class CNewOptionDlg : public QDialog {
    Q_OBJECT

public:
    explicit CNewOptionDlg(QWidget* parent = nullptr);

    // Handler of every radio button: a predefined size fills and locks the edits, the
    // free-dimensions button (1035) unlocks them.
    void OnPredefinedSize(int id);

    // OK: height, then width, each 8..1024; the members change only when both pass.
    void accept() override;

    int m_nWidth = 0;  // edit 1000
    int m_nHeight = 0; // edit 1001

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_pWidthEdit = nullptr;
    QLineEdit* m_pHeightEdit = nullptr;
    QButtonGroup* m_pSizeGroup = nullptr;
};
