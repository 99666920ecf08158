// CMainFrame: the one main window. It holds the canvas in its client area and, around it,
// the toolbars with their numeric fields and the status bar; it owns the menus and keys of
// the command table and routes every command to the active view first, then to itself,
// then to the application. The view reaches it through the canvas (the main-frame services
// below).
#pragma once

#include <QFont>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSpinBox;
class QToolBar;
class CTavimoroView;

// What the application object does for the main frame: its own commands (New, Open, Save,
// Save As, the recent files, Quit), the save prompt before the window closes, and files
// dropped on the window.
class CAppCommandTarget {
public:
    virtual ~CAppCommandTarget() = default;
    // Runs the command when it is one of the application's; false otherwise.
    virtual bool OnAppCommand(int id) = 0;
    // "Save changes to %1?" for a modified document; false when the user cancelled.
    virtual bool SaveModified() = 0;
    // The dropped file's path as the file system's bytes.
    virtual void OpenDroppedFile(const QByteArray& path) = 0;
};

class CMemoryViewer;
class CFrameStrip;
class CStatusPaneFitter;

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The view whose commands, fields and status panes the frame serves; null for none.
    void AttachView(CTavimoroView* view);
    void SetAppCommandTarget(CAppCommandTarget* target) { m_pAppTarget = target; }
    // Opens the file as the document, as a dropped file is opened, once the event loop is
    // back from the command running now.
    void OpenDocumentLater(const QByteArray& path);
    // The File menu's recent-file entries (57616 onwards), most recent first.
    void SetRecentFiles(const QStringList& paths);

    // Command routing: the view, then the frame (bar toggles, Help), then the application.
    void OnCommand(int id);
    // What the framework does at idle time: every action's enabled and checked state and
    // the four status panes, read from the view and its document.
    void UpdateCommandUI();

    // --- main-frame services -------------------------------------------------------------
    void SetDurationSpin(int t);
    void SetPenWidthSpin(int n);
    void SetEraserSpin(int n);
    void SetZoomSpin(int n);
    void SetSegmentRange(int n);
    void SetSegmentSpins(int start, int end);
    int GetSegmentStart() const;
    int GetSegmentEnd() const;
    void ChangeTonePage(bool bNext);
    void RefreshMemoryPanel();
    void AttachMemoryPanel();
    void ShowCursorText(const QString& text);

    // --- for the application and tests ---------------------------------------------------
    QAction* GetAction(int id) const;
    // The bar of that caption ("Toolbar", "Toolbox", …), or null.
    QToolBar* GetToolBar(const QString& caption) const;
    // A numeric field by its edit id (32786 duration, 32817 zoom, …), or null.
    QSpinBox* GetField(int editId) const;
    CMemoryViewer* GetMemoryViewer() const { return m_pMemoryViewer; }
    CFrameStrip* GetFrameStrip() const { return m_pFrameStrip; }
    // Status pane 0 to 4 as shown; pane 5 is the frames per second, empty unless every
    // frame shows for the same time.
    QString GetStatusPaneText(int pane) const;

    // View > "Cells follow time exposure": the strip's cells as wide as their frames' time.
    void SetCellsFollowTime(bool bOn);
    bool IsCellsFollowTime() const;

signals:
    // One of the remembered options was switched by its command (history across frames,
    // pressure width, cells following time, export colours): the application writes the
    // settings.
    void OptionSwitched(int id);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Typed '+' and '-' that reached no shortcut (keyboards that need Shift for them).
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Built by the implementation files; declared here so they share the members.
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateFields();
    void CreateStatusBar();
    void OnHelp();
    // The bar toggles; false for other ids.
    bool OnFrameCommand(int id);
    // The bar or status bar a View command shows and hides, or null.
    QWidget* GetToggledBar(int id) const;
    void OnFieldChanged(int editId, int value);
    void SetFieldValue(int editId, int value);
    void RefreshToneIcons();
    void UpdatePanes();

    CTavimoroView* m_pView = nullptr;
    CAppCommandTarget* m_pAppTarget = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, QSpinBox*> m_fields;
    std::map<QString, QToolBar*> m_toolBars;
    std::map<int, QLabel*> m_fieldLabels;
    static constexpr int PANE_COUNT = 6;
    QLabel* m_pPanes[PANE_COUNT] = {};
    CStatusPaneFitter* m_pPaneFitter = nullptr;
    CMemoryViewer* m_pMemoryViewer = nullptr;
    CFrameStrip* m_pFrameStrip = nullptr;
    QFont m_fontField;
    QMenu* m_pFileMenu = nullptr;
    // The recent-file entries sit before this separator (the one above Quit).
    QAction* m_pRecentEnd = nullptr;
    std::vector<QAction*> m_recentActions;
    bool m_bUpdating = false;
};
