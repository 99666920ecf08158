// CMemoryViewer: the "Memory Viewer" panel docked at the bottom of the main window. Three
// buttons store the active frame, stamp the selected stored picture onto it and delete the
// selected entry; the list shows the store as thumbnails numbered from 1.
#pragma once

#include <QDockWidget>

#include <memory>
#include <vector>

class CBitmap;
class CTavimoroView;
class QListWidget;
class QToolButton;

class CMemoryViewer : public QDockWidget {
    Q_OBJECT

public:
    explicit CMemoryViewer(QWidget* parent = nullptr);

    void SetView(CTavimoroView* view) { m_pView = view; }
    // The document's store; thumbnails are sized for it and rebuilt.
    void SetMemoryList(std::vector<std::unique_ptr<CBitmap>>* list);
    // Rebuilds every thumbnail from the store.
    void RefreshList();

    // The entry the buttons act on; -1 for none.
    int GetSelected() const { return m_nSelected; }
    QListWidget* GetList() const { return m_pList; }
    QSize GetThumbSize() const { return {m_nThumbWidth, m_nThumbHeight}; }

    // The buttons' work.
    void OnStore();
    void OnRestore();
    void OnDelete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComputeThumbSize();

    std::vector<std::unique_ptr<CBitmap>>* m_pMemoryList = nullptr;
    QListWidget* m_pList = nullptr;
    CTavimoroView* m_pView = nullptr;
    QToolButton* m_pStore = nullptr;
    QToolButton* m_pDelete = nullptr;
    QToolButton* m_pRestore = nullptr;
    int m_nSelected = -1;
    int m_nThumbWidth = 75;
    int m_nThumbHeight = 75;
};
