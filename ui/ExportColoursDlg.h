// CExportColoursDlg: the ink and paper colours the GIF, PNG, WebP and video exports paint
// frames in, each on a button showing it that opens the colour chooser, and Reset for black
// on white, the documented files.
#pragma once

#include "ExportOptions.h"

#include <QColor>
#include <QDialog>

#include <functional>

class QPushButton;

class CExportColoursDlg : public QDialog {
    Q_OBJECT

public:
    CExportColoursDlg(QWidget* parent, const CExportColours& colours);

    const CExportColours& GetColours() const { return m_colours; }
    QPushButton* GetInkButton() const { return m_pInk; }
    QPushButton* GetPaperButton() const { return m_pPaper; }
    QPushButton* GetResetButton() const { return m_pReset; }

    // Asks for a colour starting from the current one; an invalid colour when cancelled.
    // QColorDialog unless a test sets another.
    std::function<QColor(const QColor& current, const QString& title)> m_pickColour;

private:
    void PickColour(std::uint32_t& rgb, const QString& title);
    void ShowColours();

    CExportColours m_colours;
    QPushButton* m_pInk = nullptr;
    QPushButton* m_pPaper = nullptr;
    QPushButton* m_pReset = nullptr;
};
