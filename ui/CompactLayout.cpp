#include "CompactLayout.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr int DOCK_SLACK = 4;

} // namespace

CCompactLayout::CCompactLayout(QMainWindow* window, std::vector<QToolBar*> rowStarts,
                               std::vector<QToolBar*> bottomBars, QDockWidget* upperDock,
                               QDockWidget* lowerDock)
    : QObject(window), m_pWindow(window), m_rowStarts(std::move(rowStarts)),
      m_bottomBars(std::move(bottomBars)), m_pUpperDock(upperDock), m_pLowerDock(lowerDock) {
    window->installEventFilter(this);
}

void CCompactLayout::Apply(QSize window) {
    SetDocksTabbed(window.height() < TAB_DOCKS_BELOW);
    // One row only where it does not make the window wider than it is.
    int rowWidth = 0;
    for (QToolBar* bar : m_pWindow->findChildren<QToolBar*>())
        if (bar->isVisible() && m_pWindow->toolBarArea(bar) != Qt::NoToolBarArea &&
            !bar->isFloating())
            rowWidth += bar->minimumSizeHint().width();
    SetOneBarRow(window.height() < ONE_BAR_ROW_BELOW && rowWidth <= window.width());
}

bool CCompactLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pWindow)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        Apply(static_cast<QResizeEvent*>(event)->size());
    } else if ((event->type() == QEvent::Polish && m_pWindow->testAttribute(Qt::WA_Resized)) ||
               event->type() == QEvent::Show) {
        // Polished just before it is first shown, a window still has the size it was given,
        // not yet the least size of the panels as they were laid out, which would otherwise
        // make it taller than a small screen. A window that cannot be as tall as it asked
        // is laid out for the screen it is on.
        QSize size = m_pWindow->size();
        if (const QScreen* screen = m_pWindow->screen())
            size.setHeight(std::min(size.height(), screen->availableGeometry().height()));
        Apply(size);
    }
    return QObject::eventFilter(watched, event);
}

void CCompactLayout::SetDocksTabbed(bool bTabbed) {
    if (bTabbed == m_bDocksTabbed)
        return;
    const auto docked = [this](QDockWidget* dock) {
        return !dock->isFloating() && m_pWindow->dockWidgetArea(dock) == Qt::BottomDockWidgetArea;
    };
    if (bTabbed) {
        // Only the arrangement we start with: docks the user moved elsewhere stay there.
        if (!docked(m_pUpperDock) || !docked(m_pLowerDock) ||
            m_pWindow->tabifiedDockWidgets(m_pUpperDock).contains(m_pLowerDock))
            return;
        m_pWindow->tabifyDockWidget(m_pUpperDock, m_pLowerDock);
        // The strip is the one in use while drawing. The tabs name the panels, so their
        // title bars go, and the shared dock starts as low as the strip allows.
        m_pLowerDock->raise();
        for (QDockWidget* dock : {m_pUpperDock, m_pLowerDock})
            dock->setTitleBarWidget(new QWidget(dock));
        // The memory list can scroll in the strip's height.
        // A few pixels over the strip's own height, which the dock's frame takes.
        const int height = m_pLowerDock->sizeHint().height() + DOCK_SLACK;
        if (QWidget* panel = m_pUpperDock->widget())
            panel->setMinimumHeight(std::min(height, panel->minimumSizeHint().height()));
        m_pWindow->resizeDocks({m_pLowerDock}, {height}, Qt::Vertical);
    } else {
        for (QDockWidget* dock : {m_pUpperDock, m_pLowerDock}) {
            QWidget* blank = dock->titleBarWidget();
            dock->setTitleBarWidget(nullptr);
            delete blank;
        }
        if (QWidget* panel = m_pUpperDock->widget())
            panel->setMinimumHeight(0);
        // Split by taking the strip out of the tabs and docking it under the other again.
        if (m_pWindow->tabifiedDockWidgets(m_pUpperDock).contains(m_pLowerDock)) {
            m_pWindow->removeDockWidget(m_pLowerDock);
            m_pWindow->addDockWidget(Qt::BottomDockWidgetArea, m_pLowerDock, Qt::Vertical);
            m_pLowerDock->show();
        }
    }
    m_bDocksTabbed = bTabbed;
}

void CCompactLayout::SetOneBarRow(bool bOneRow) {
    if (bOneRow == m_bOneBarRow)
        return;
    if (bOneRow) {
        for (QToolBar* bar : m_rowStarts)
            if (m_pWindow->toolBarArea(bar) == Qt::TopToolBarArea && m_pWindow->toolBarBreak(bar))
                m_pWindow->removeToolBarBreak(bar);
        for (QToolBar* bar : m_bottomBars)
            if (m_pWindow->toolBarArea(bar) == Qt::BottomToolBarArea)
                m_pWindow->addToolBar(Qt::TopToolBarArea, bar);
    } else {
        for (QToolBar* bar : m_bottomBars)
            if (m_pWindow->toolBarArea(bar) == Qt::TopToolBarArea)
                m_pWindow->addToolBar(Qt::BottomToolBarArea, bar);
        for (QToolBar* bar : m_rowStarts)
            if (m_pWindow->toolBarArea(bar) == Qt::TopToolBarArea && !m_pWindow->toolBarBreak(bar))
                m_pWindow->insertToolBarBreak(bar);
    }
    m_bOneBarRow = bOneRow;
}
