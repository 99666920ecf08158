// CAboutDlg: the modal "About Tavimoro" box: the version and credits, four buttons that open
// the pages shipping with the program (user guide, keyboard reference, licence, the
// project's page), the list of keyboard shortcuts, and the animated picture. It changes
// nothing in the document.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class CPaletteBitmap;
class QPlainTextEdit;

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    // The link buttons, from the top.
    static constexpr int IDC_LINK_GUIDE = 1006;
    static constexpr int IDC_LINK_KEYS = 1007;
    static constexpr int IDC_LINK_LICENCE = 1012;
    static constexpr int IDC_LINK_PROJECT = 1008;
    static constexpr int IDC_SHORTCUTS = 1011;
    static constexpr int IDC_PICTURE = 1042;

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // The shortcut list as it is shipped: CR LF line ends, no terminating zero.
    static QByteArray LoadShortcutText();

    // Passed on to the picture; set it before the dialog is shown.
    void SetTickSource(std::function<std::uint32_t()> source);

    // Link button commands.
    void OnLink(int id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    bool m_bInitialized = false;
    QPlainTextEdit* m_pShortcuts = nullptr;
    CPaletteBitmap* m_pPicture = nullptr;
};
