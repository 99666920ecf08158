// Room for the canvas in small windows: below a height the Memory Viewer and the frame strip
// share one tabbed dock, and below a lower one the toolbars of the top rows and the bottom
// join one row at the top, each folding what does not fit into its extension menu (») rather
// than hiding a field for good. Going back above a height undoes what this did, and only that.
#pragma once

#include <QObject>
#include <QSize>

#include <vector>

class QDockWidget;
class QMainWindow;
class QToolBar;

class CCompactLayout : public QObject {
public:
    // Window heights (device-independent pixels) below which each step applies.
    static constexpr int TAB_DOCKS_BELOW = 900;
    static constexpr int ONE_BAR_ROW_BELOW = 600;

    // rowStarts: the top bars that begin a row of their own; bottomBars: the bars at the
    // window's foot; the docks are split one above the other while there is room.
    CCompactLayout(QMainWindow* window, std::vector<QToolBar*> rowStarts,
                   std::vector<QToolBar*> bottomBars, QDockWidget* upperDock,
                   QDockWidget* lowerDock);

    void Apply(QSize window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetDocksTabbed(bool bTabbed);
    void SetOneBarRow(bool bOneRow);

    QMainWindow* m_pWindow;
    std::vector<QToolBar*> m_rowStarts;
    std::vector<QToolBar*> m_bottomBars;
    QDockWidget* m_pUpperDock;
    QDockWidget* m_pLowerDock;
    bool m_bDocksTabbed = false;
    bool m_bOneBarRow = false;
};
