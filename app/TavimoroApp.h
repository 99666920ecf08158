// CTavimoroApp: the application object. It sets up the settings and the recent-file list,
// creates the document, the main frame and the canvas view, processes the command line,
// and runs the file commands (New, Open, Save, Save As, the recent files, dropped files,
// Quit) with the save prompt around them. It lives beside the QApplication, which main
// creates first.
//
// Paths are kept as the file system's bytes (QByteArray) from the command line, drops and
// settings to the document, so that a name that is not valid UTF-8 opens and saves; QString
// forms are for showing them.
#pragma once

#include "MainFrame.h"
#include "RecoveryPrompt.h"
#include "RecoveryStore.h"
#include "TavimoroDoc.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCanvasWidget;
class CRecoveryKeeper;
class CTavimoroView;

// The window title of the document template; the caption is "<document> - " followed by it.
inline constexpr const char* APP_WINDOW_TITLE = "Tavimoro 1.9.9 EN";
inline constexpr const char* APP_TITLE = "Tavimoro";
// The folder of the per-user settings under the desktop's config folder
// (~/.config/tavimoro/Tavimoro.conf).
inline constexpr const char* APP_SETTINGS_FOLDER = "tavimoro";
inline constexpr int RECENT_FILE_COUNT = 4;

class CTavimoroApp : public QObject, public CDocumentHost, public CAppCommandTarget {
    Q_OBJECT

public:
    CTavimoroApp();
    ~CTavimoroApp() override;

    // Builds the windows and the first document from the arguments (without the program
    // name, as the bytes the program was given): none makes a new animation, a file name
    // opens it. False when start-up must end.
    // A file that cannot be opened leaves the editor on a new animation, with the reason
    // shown once the window is up.
    bool InitInstance(const QList<QByteArray>& arguments);
    // SIGTERM, SIGINT or SIGHUP (EndSignals.h): the program ends without asking anything.
    // Unsaved work stays behind as a recovery copy for the next start; the window's
    // settings are kept as at a clean exit.
    void EndInOrder();
    bool IsEnding() const { return m_bEnding; }
    // What must outlive the program goes to disk after the event loop: the window's settings,
    // and the recovery copy's removal after a clean end (kept after a signal). Once; the
    // destructor calls it too. The document and the windows are left as they are, so that
    // the program may end without freeing them.
    void ExitInstance();

    // --- file commands ---------------------------------------------------------------------
    void OnFileNew();
    void OnFileOpen();
    // False when the document was not saved (cancelled or failed).
    bool OnFileSave();
    bool OnFileSaveAs();
    // Asks to save a modified document first; false when nothing was opened, in which case
    // the open document stays as it was.
    bool OpenDocumentFile(const QByteArray& path);
    bool OpenDocumentFile(const QString& path) { return OpenDocumentFile(QFile::encodeName(path)); }

    // --- CAppCommandTarget -----------------------------------------------------------------
    bool OnAppCommand(int id) override;
    bool SaveModified() override;
    void OpenDroppedFile(const QByteArray& path) override;

    // --- CDocumentHost ---------------------------------------------------------------------
    bool IsFirstDocument() const override { return m_bFirstDocument; }
    void ClearFirstDocument() override { m_bFirstDocument = false; }
    // Hands over the size the user already chose in OnFileNew.
    void RunNewOptionDlg(int& width, int& height) override;

    CTavimoroDoc& GetDocument() { return m_doc; }
    CMainFrame& GetMainFrame() { return *m_pMainFrame; }
    CCanvasWidget& GetCanvas() { return *m_pCanvas; }
    CTavimoroView& GetView();
    // The recent files as shown in the menu.
    QStringList GetRecentFiles() const;

    // Tests answer the new-animation dialog with this instead of showing it; false cancels.
    std::function<bool(int& width, int& height)> m_fnNewOptionDlg;

    // --- recovery copies (RecoveryKeeper.h) -----------------------------------------------
    // Null when the state folder cannot be used.
    CRecoveryKeeper* GetRecoveryKeeper() { return m_pRecovery.get(); }
    // Answers "Restore" / "Discard" instead of the box, as tests need. The environment
    // variable TAVIMORO_RECOVERY_ANSWER ("restore" or "discard") does the same for a whole
    // program under test, and TAVIMORO_RECOVERY_INTERVAL_MS shortens the minute between
    // copies.
    std::function<ERecoveryAnswer(const CRecoveryCopy&)> m_fnRecoveryPrompt;

private:
    // Reads the file into the document; on failure the user is told and the document stays
    // as it was (at start-up the caller ends start-up).
    bool ReadDocumentFile(const QByteArray& path);
    // A picture (or numbered sequence), or a GIF of more than two colours, as the whole
    // document: taken as it is when it has two colours, else through the conversion the
    // user accepts (TavimoroAppPictures.cpp). Cancelling leaves the document as it was.
    bool ReadPictureFile(const QByteArray& path, bool bColourGif);
    bool DoSave(const QByteArray& path);
    // The message of a failed file command, with the file's name in front unless it names
    // it already; kept for later while start-up has no window to show it over.
    void ReportFileError(const QByteArray& path, const std::string& message,
                         const std::string& caption = {});
    // The new-animation dialog, preset with the size; false when the user cancelled.
    bool AskNewSize(int& width, int& height);
    // What the framework does after every new or opened document.
    void InitialUpdate();
    void UpdateCaption();
    // At start-up the list is read and written once the window has shown its first frame.
    void AddToRecentFiles(const QByteArray& path);
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    // The window's place and size, the bars' layout and the onion counts, from the last run.
    void RestoreWindowSettings();
    void SaveWindowSettings() const;
    // The switches beside the documented behaviour (history across frames, pressure width,
    // strip cells following time), read at start and written whenever one is switched.
    void RestoreOptions();
    void SaveOptions();
    // Starts the recovery copies and offers the ones earlier runs left, newest first, until
    // one is restored.
    void StartRecovery();
    ERecoveryAnswer AskRecovery(const CRecoveryCopy& orphan);
    bool RestoreRecoveryCopy(const CRecoveryCopy& orphan);
    // Start-up work that can wait: it runs once the canvas has been painted the first time,
    // or at the end if that never came.
    void AfterFirstFrame(std::function<void()> work);
    void RunAfterFirstFrame();
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_bFirstDocument = true;
    // Set once the window is shown with the settings of the last run: only such a window
    // writes them back, so a start that fails early never replaces them with defaults.
    bool m_bWindowRestored = false;
    // Set while start-up has no window yet; the failure messages wait in m_startErrors.
    bool m_bStarting = false;
    QList<std::pair<QString, QString>> m_startErrors;
    std::vector<std::function<void()>> m_afterFirstFrame;
    // The document's path came from a recovery copy and was not proven the user's own: the
    // first Save asks for a name, proposing it.
    bool m_bPathSuggested = false;
    bool m_bEnding = false;
    bool m_bExited = false;
    // The history lives in the document, which a new or opened animation starts afresh: the
    // user's choice is kept here and given to every document.
    bool m_bHistoryAcrossFrames = false;
    CSize m_newSize{160, 120}; // chosen before the document is emptied
    CTavimoroDoc m_doc;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    CCanvasWidget* m_pCanvas = nullptr; // owned by the main frame
    QList<QByteArray> m_recentFiles;
    std::unique_ptr<CRecoveryKeeper> m_pRecovery;
};
