// CTavimoroApp: the application object. It sets up the settings and the recent-file list,
// creates the document, the main frame and the canvas view, processes the command line,
// and runs the file commands (New, Open, Save, Save As, the recent files, dropped files,
// Quit) with the save prompt around them. It lives beside the QApplication, which main
// creates first.
#pragma once

#include "MainFrame.h"
#include "TavimoroDoc.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class CCanvasWidget;
class CTavimoroView;

// The window title of the document template; the caption is "<document> - " followed by it.
inline constexpr const char* APP_WINDOW_TITLE = "Tavimoro 1.9.9 EN";
inline constexpr const char* APP_TITLE = "Tavimoro";
// The settings key the per-user profile lives under.
inline constexpr const char* APP_REGISTRY_KEY = "Local AppWizard-Generated Applications";
inline constexpr int RECENT_FILE_COUNT = 4;

class CTavimoroApp : public QObject, public CDocumentHost, public CAppCommandTarget {
    Q_OBJECT

public:
    CTavimoroApp();
    ~CTavimoroApp() override;

    // Builds the windows and the first document from the arguments (without the program
    // name): none makes a new animation, a file name opens it. False when start-up must end.
    bool InitInstance(const QStringList& arguments);

    // --- file commands ---------------------------------------------------------------------
    void OnFileNew();
    void OnFileOpen();
    // False when the document was not saved (cancelled or failed).
    bool OnFileSave();
    bool OnFileSaveAs();
    // Asks to save a modified document first; false when nothing was opened.
    bool OpenDocumentFile(const QString& path);

    // --- CAppCommandTarget -----------------------------------------------------------------
    bool OnAppCommand(int id) override;
    bool SaveModified() override;
    void OpenDroppedFile(const QString& path) override;

    // --- CDocumentHost ---------------------------------------------------------------------
    bool IsFirstDocument() const override { return m_bFirstDocument; }
    void ClearFirstDocument() override { m_bFirstDocument = false; }
    void RunNewOptionDlg(int& width, int& height) override;

    CTavimoroDoc& GetDocument() { return m_doc; }
    CMainFrame& GetMainFrame() { return *m_pMainFrame; }
    CCanvasWidget& GetCanvas() { return *m_pCanvas; }
    CTavimoroView& GetView();
    const QStringList& GetRecentFiles() const { return m_recentFiles; }

    // Tests answer the new-animation dialog with this instead of showing it.
    std::function<void(int& width, int& height)> m_fnNewOptionDlg;

private:
    // Reads the file into the document. bStartup: a failure ends start-up instead of
    // starting a new document.
    bool ReadDocumentFile(const QString& path, bool bStartup);
    bool DoSave(const QString& path);
    // What the framework does after every new or opened document.
    void InitialUpdate();
    void UpdateCaption();
    void AddToRecentFiles(const QString& path);
    void LoadRecentFiles();
    void SaveRecentFiles() const;

    bool m_bFirstDocument = true;
    CTavimoroDoc m_doc;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    CCanvasWidget* m_pCanvas = nullptr; // owned by the main frame
    QStringList m_recentFiles;
};
