// CFontDlgEt: the font dialog with a text box under it. The user picks face, style and size
// as usual and types the text to letter; the box shows the text in the font as it is chosen.
#pragma once

#include "ViewHost.h"

#include <QFontDialog>

class QLabel;
class QPlainTextEdit;

class CFontDlgEt : public QFontDialog {
    Q_OBJECT

public:
    explicit CFontDlgEt(QWidget* parent = nullptr);

    // The text as typed, lines separated by "\n"; filled when the user presses OK.
    QString GetText() const { return m_strText; }
    QPlainTextEdit* GetTextEdit() const { return m_pEdit; }
    // The chosen font as the view takes it.
    static CTextFont ToTextFont(const QFont& font);

    void accept() override;

private:
    QLabel* m_pLabel = nullptr;
    QPlainTextEdit* m_pEdit = nullptr;
    QString m_strText;
};
