#include "TavimoroApp.h"

#include "CanvasWidget.h"
#include "CommandTable.h"
#include "DocumentErrors.h"
#include "NewOptionDlg.h"
#include "PictureFiles.h"
#include "ProgressDisplay.h"
#include "RecoveryKeeper.h"
#include "ShellDialogs.h"
#include "SoundSidecar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Below this available height the first window takes the whole screen.
constexpr int SMALL_SCREEN_HEIGHT = 700;
constexpr const char* OPEN_FILTER =
    "Tavimoro Files (*.tvm)|*.tvm|GIF Files (*.gif)|*.gif|Pictures "
    "(*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp|All Files (*.*)|*.*||";
constexpr const char* SAVE_FILTER = "Tavimoro (*.tvm)|*.tvm|All Files (*.*)|*.*||";
constexpr const char* RECENT_SECTION = "Recent File List";
constexpr const char* WINDOW_SECTION = "Window";
constexpr const char* OPTIONS_SECTION = "Options";
constexpr const char* HISTORY_KEY = "HistoryAcrossFrames";
constexpr const char* PRESSURE_KEY = "PressureChangesPenWidth";
constexpr const char* CELLS_KEY = "CellsFollowTime";
constexpr const char* INK_KEY = "ExportInk";
constexpr const char* PAPER_KEY = "ExportPaper";
constexpr std::pair<const char*, int> ONION_COUNT_KEYS[] = {{"PreviousOverlays", IDC_PREV_OVERLAYS},
                                                            {"NextOverlays", IDC_NEXT_OVERLAYS}};

// A file read as a GIF: the name ends in exactly these three lower-case letters.
bool IsGifName(const QByteArray& path) {
    return path.endsWith("gif");
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

QByteArray PathBytes(const std::string& path) {
    return QByteArray::fromStdString(path);
}

QString ShownPath(const QByteArray& path) {
    return QFile::decodeName(path);
}

// A path made absolute without going through a QString, which would lose bytes that are not
// UTF-8.
QByteArray AbsolutePath(const QByteArray& path) {
    if (path.startsWith('/'))
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path.toStdString(), error);
    return error ? path : QByteArray::fromStdString(absolute.string());
}

} // namespace

CTavimoroApp::CTavimoroApp() = default;

CTavimoroApp::~CTavimoroApp() {
    ExitInstance();
    // The canvas's view refers to the document; the windows go first.
    m_pMainFrame.reset();
}

void CTavimoroApp::ExitInstance() {
    if (m_bExited)
        return;
    m_bExited = true;
    RunAfterFirstFrame();
    // A clean end: nothing is left to recover (an end by a signal has kept the copy).
    if (m_pRecovery)
        m_pRecovery->Close();
    if (m_pMainFrame && m_bWindowRestored)
        SaveWindowSettings();
}

CTavimoroView& CTavimoroApp::GetView() {
    return m_pCanvas->GetView();
}

bool CTavimoroApp::InitInstance(const QList<QByteArray>& arguments) {
    QCoreApplication::setOrganizationName(APP_SETTINGS_FOLDER);
    QCoreApplication::setApplicationName(APP_TITLE);
    LoadRecentFiles();

    m_doc.SetHost(this);
    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pCanvas = new CCanvasWidget(m_doc, *m_pMainFrame, m_pMainFrame.get());
    m_pMainFrame->setCentralWidget(m_pCanvas);
    m_pMainFrame->AttachView(&m_pCanvas->GetView());
    m_pMainFrame->SetAppCommandTarget(this);
    m_pMainFrame->SetRecentFiles(GetRecentFiles());
    m_pMainFrame->setAcceptDrops(true);
    RestoreOptions();
    connect(m_pMainFrame.get(), &CMainFrame::OptionSwitched, this, [this] { SaveOptions(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        // A small screen is given whole: a tenth of it is the canvas's room.
        const int share = available.height() < SMALL_SCREEN_HEIGHT ? 10 : 9;
        m_pMainFrame->resize(std::min(1180, available.width() * share / 10),
                             std::min(860, available.height() * share / 10));
    }

    // The framework's other switches have no meaning here; the first non-switch argument
    // is the file to open.
    QByteArray file;
    for (const QByteArray& argument : arguments)
        if (!argument.startsWith('-')) {
            file = argument;
            break;
        }
    bool bOpened = false;
    if (!file.isEmpty()) {
        m_bStarting = true;
        bOpened = ReadDocumentFile(AbsolutePath(file));
        m_bStarting = false;
    }
    // Without a file, or when it cannot be opened (or its conversion was cancelled), the
    // editor starts on a new animation.
    if (!bOpened) {
        m_doc.OnNewDocument();
        InitialUpdate();
    }

    RestoreWindowSettings();
    m_pMainFrame->show();
    m_bWindowRestored = true;
    // Keys go to the canvas, not to the first field of the bars.
    m_pCanvas->setFocus();
    m_pMainFrame->repaint();
    StartRecovery();
    // Why the file did not open, over the window that stayed.
    for (const auto& [text, caption] : std::exchange(m_startErrors, {}))
        ShellDialogs::MessageBox(m_pMainFrame.get(), text, caption, MB_OK | MB_ICONERROR);
    return true;
}

void CTavimoroApp::EndInOrder() {
    if (m_bEnding)
        return;
    m_bEnding = true;
    if (m_pRecovery)
        m_pRecovery->KeepForNextStart();
    // Every event loop ends, those of open dialogs too; none starts again.
    QCoreApplication::exit(0);
}

// --- file commands ---------------------------------------------------------------------------

void CTavimoroApp::OnFileNew() {
    if (!SaveModified())
        return;
    // The size is asked before the document is emptied: Cancel keeps the open animation,
    // and nothing shows an animation without frames while the dialog is up.
    int width = 160;
    int height = 120;
    if (!m_bFirstDocument && !AskNewSize(width, height))
        return;
    m_newSize = {width, height};
    m_doc.OnNewDocument();
    InitialUpdate();
    if (m_pRecovery)
        m_pRecovery->DocumentSettled();
}

void CTavimoroApp::OnFileOpen() {
    const auto path = ShellDialogs::GetOpenFileName(m_pMainFrame.get(), OPEN_FILTER, "gif");
    if (path)
        OpenDocumentFile(QFile::encodeName(*path));
}

bool CTavimoroApp::OpenDocumentFile(const QByteArray& path) {
    if (!SaveModified())
        return false;
    return ReadDocumentFile(AbsolutePath(path));
}

// A file that cannot be read, or is refused, leaves the open animation as it was: the user
// may just have answered No to saving it.
bool CTavimoroApp::ReadDocumentFile(const QByteArray& path) {
    if (PictureFiles::IsPictureName(path))
        return ReadPictureFile(path, false);
    // A GIF on a FIFO or a pipe can be read only once: straight to the compositor, which
    // serves both a two-colour file and the conversion of a coloured one.
    std::error_code error;
    if (IsGifName(path) && std::filesystem::exists(path.toStdString(), error) &&
        !std::filesystem::is_regular_file(path.toStdString(), error))
        return ReadPictureFile(path, true);
    CFileResult result;
    {
        CProgressDisplay progress(m_pMainFrame.get(),
                                  tr("Opening %1…").arg(QFileInfo(ShownPath(path)).fileName()));
        result = m_doc.OnOpenDocument(path.toStdString(), &progress);
    }
    if (result.IsOk()) {
        AddToRecentFiles(path);
        InitialUpdate();
        // Opened, but the sound beside it could not be read: said, not a failure.
        if (!result.m_strMessage.empty())
            ReportFileError(path, result.m_strMessage, {});
        if (m_pRecovery)
            m_pRecovery->DocumentSettled();
        return true;
    }
    if (result.m_nError == ECANCELED)
        return false;
    if (result.m_nError == ERR_NEEDS_CONVERSION)
        return ReadPictureFile(path, true);
    ReportFileError(path, result.m_strMessage, result.m_strCaption);
    // A dead entry leaves the recent-file list.
    if (!std::filesystem::exists(path.toStdString(), error) && m_recentFiles.removeAll(path) > 0) {
        SaveRecentFiles();
        m_pMainFrame->SetRecentFiles(GetRecentFiles());
    }
    return false;
}

bool CTavimoroApp::OnFileSave() {
    const QByteArray path = PathBytes(m_doc.GetPathName());
    // A document opened from a GIF or a picture is saved as an animation file beside it,
    // never over the GIF or the picture; a restored copy's path is only proposed.
    if (path.isEmpty() || m_bPathSuggested || IsGifName(path) || PictureFiles::IsPictureName(path))
        return OnFileSaveAs();
    return DoSave(path);
}

bool CTavimoroApp::OnFileSaveAs() {
    QString proposed = ShownPath(PathBytes(m_doc.GetPathName()));
    if (proposed.isEmpty())
        proposed = FromStd(m_doc.GetTitle());
    const QFileInfo info(proposed);
    proposed = info.path() == "." && !proposed.startsWith("./")
                   ? info.completeBaseName() + ".tvm"
                   : info.path() + "/" + info.completeBaseName() + ".tvm";
    const auto path =
        ShellDialogs::GetSaveFileName(m_pMainFrame.get(), SAVE_FILTER, "tvm", proposed);
    return path && DoSave(QFile::encodeName(*path));
}

bool CTavimoroApp::DoSave(const QByteArray& path) {
    // The file holds what the canvas shows, not the white a lifted selection left.
    GetView().LandSelection();
    CFileResult result;
    {
        CProgressDisplay progress(m_pMainFrame.get(),
                                  tr("Saving %1…").arg(QFileInfo(ShownPath(path)).fileName()));
        result = m_doc.OnSaveDocument(path.toStdString(), &progress);
    }
    if (!result.IsOk()) {
        if (result.m_nError != ECANCELED)
            ReportFileError(path, result.m_strMessage, result.m_strCaption);
        return false;
    }
    m_bPathSuggested = false;
    AddToRecentFiles(path);
    UpdateCaption();
    if (m_pRecovery)
        m_pRecovery->DocumentSettled();
    return true;
}

void CTavimoroApp::ReportFileError(const QByteArray& path, const std::string& message,
                                   const std::string& caption) {
    const QString name = ShownPath(path);
    QString text = FromStd(message);
    if (!text.contains(name))
        text = name + ": " + text;
    if (m_bStarting)
        m_startErrors.append({text, FromStd(caption)});
    else
        ShellDialogs::MessageBox(m_pMainFrame.get(), text, FromStd(caption), MB_OK | MB_ICONERROR);
}

bool CTavimoroApp::SaveModified() {
    if (!m_doc.IsModified())
        return true;
    const QString name = m_doc.GetPathName().empty() ? FromStd(m_doc.GetTitle())
                                                     : ShownPath(PathBytes(m_doc.GetPathName()));
    switch (ShellDialogs::MessageBox(m_pMainFrame.get(), tr("Save changes to %1?").arg(name), {},
                                     MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
        return OnFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void CTavimoroApp::OpenDroppedFile(const QByteArray& path) {
    // The window comes forward so that the save prompt is seen.
    m_pMainFrame->activateWindow();
    OpenDocumentFile(path);
}

bool CTavimoroApp::OnAppCommand(int id) {
    switch (id) {
    case ID_FILE_NEW:
        OnFileNew();
        return true;
    case ID_FILE_OPEN:
        OnFileOpen();
        return true;
    case ID_FILE_SAVE:
        OnFileSave();
        return true;
    case ID_FILE_SAVE_AS:
        OnFileSaveAs();
        return true;
    case ID_APP_EXIT:
        m_pMainFrame->close();
        return true;
    default:
        break;
    }
    if (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) {
        const int index = id - ID_FILE_MRU_FIRST;
        if (index < m_recentFiles.size())
            OpenDocumentFile(m_recentFiles[index]);
        return true;
    }
    return false;
}

void CTavimoroApp::RunNewOptionDlg(int& width, int& height) {
    width = m_newSize.cx;
    height = m_newSize.cy;
}

bool CTavimoroApp::AskNewSize(int& width, int& height) {
    if (m_fnNewOptionDlg)
        return m_fnNewOptionDlg(width, height);
    CNewOptionDlg dialog(m_pMainFrame.get());
    dialog.m_nWidth = width;
    dialog.m_nHeight = height;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    width = dialog.m_nWidth;
    height = dialog.m_nHeight;
    return true;
}

// --- after every new or opened document --------------------------------------------------------

void CTavimoroApp::InitialUpdate() {
    m_bPathSuggested = false;
    GetView().OnInitialUpdate();
    GetView().SetHistoryAcrossFrames(m_bHistoryAcrossFrames);
    // A document opens at its top-left corner, wherever the pointer happens to be: the zoom
    // field's echo into SetZoom follows the pointer, which means nothing before the window
    // is laid out.
    m_pCanvas->ScrollToOrigin();
    m_pCanvas->Invalidate(true);
    UpdateCaption();
    m_pMainFrame->UpdateCommandUI();
}

void CTavimoroApp::UpdateCaption() {
    // "[*]" is where the desktop's unsaved-changes mark goes.
    m_pMainFrame->setWindowTitle(ShownPath(PathBytes(m_doc.GetTitle())) + "[*] - " +
                                 APP_WINDOW_TITLE);
}

// --- recent files ------------------------------------------------------------------------------

QStringList CTavimoroApp::GetRecentFiles() const {
    QStringList shown;
    for (const QByteArray& path : m_recentFiles)
        shown << ShownPath(path);
    return shown;
}

void CTavimoroApp::AddToRecentFiles(const QByteArray& path) {
    // Reading and rewriting the settings file costs more than building the window's first
    // frame does: the file named at start joins the list once the frame is up.
    if (m_bStarting) {
        AfterFirstFrame([this, path] { AddToRecentFiles(path); });
        return;
    }
    // Another instance may have added files since this one read the list: keep those too.
    const QList<QByteArray> ours = m_recentFiles;
    LoadRecentFiles();
    for (const QByteArray& entry : ours)
        if (!m_recentFiles.contains(entry))
            m_recentFiles << entry;
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > RECENT_FILE_COUNT)
        m_recentFiles.removeLast();
    SaveRecentFiles();
    m_pMainFrame->SetRecentFiles(GetRecentFiles());
}

void CTavimoroApp::LoadRecentFiles() {
    QSettings settings;
    settings.sync(); // what another instance wrote since
    settings.beginGroup(RECENT_SECTION);
    m_recentFiles.clear();
    for (int i = 1; i <= RECENT_FILE_COUNT; ++i) {
        // Stored as bytes; an entry written as text reads back as its UTF-8 bytes.
        const QByteArray path = settings.value(QString("File%1").arg(i)).toByteArray();
        if (!path.isEmpty())
            m_recentFiles << path;
    }
}

void CTavimoroApp::SaveRecentFiles() const {
    QSettings settings;
    settings.beginGroup(RECENT_SECTION);
    for (int i = 1; i <= RECENT_FILE_COUNT; ++i) {
        if (i <= m_recentFiles.size()) {
            // Readable text where the name is UTF-8; bytes only where text would lose some.
            const QByteArray& path = m_recentFiles[i - 1];
            const QString text = ShownPath(path);
            settings.setValue(QString("File%1").arg(i),
                              QFile::encodeName(text) == path ? QVariant(text) : QVariant(path));
        } else {
            settings.remove(QString("File%1").arg(i));
        }
    }
}

void CTavimoroApp::AfterFirstFrame(std::function<void()> work) {
    if (m_afterFirstFrame.empty())
        m_pCanvas->installEventFilter(this);
    m_afterFirstFrame.push_back(std::move(work));
}

void CTavimoroApp::RunAfterFirstFrame() {
    if (m_pCanvas)
        m_pCanvas->removeEventFilter(this);
    for (const auto& work : std::exchange(m_afterFirstFrame, {}))
        work();
}

bool CTavimoroApp::eventFilter(QObject* watched, QEvent* event) {
    // Queued, so the whole window is painted and on the screen first.
    if (watched == m_pCanvas && event->type() == QEvent::Paint)
        QMetaObject::invokeMethod(this, &CTavimoroApp::RunAfterFirstFrame, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// --- the window between runs ---------------------------------------------------------------

void CTavimoroApp::RestoreWindowSettings() {
    QSettings settings;
    settings.beginGroup(WINDOW_SECTION);
    m_pMainFrame->restoreGeometry(settings.value("Geometry").toByteArray());
    m_pMainFrame->restoreState(settings.value("Bars").toByteArray());
    // The fields' change handlers hand the counts to the document and the view.
    for (const auto& [key, id] : ONION_COUNT_KEYS)
        if (settings.contains(key))
            m_pMainFrame->GetField(id)->setValue(settings.value(key).toInt());
}

void CTavimoroApp::SaveWindowSettings() const {
    QSettings settings;
    settings.beginGroup(WINDOW_SECTION);
    settings.setValue("Geometry", m_pMainFrame->saveGeometry());
    settings.setValue("Bars", m_pMainFrame->saveState());
    for (const auto& [key, id] : ONION_COUNT_KEYS)
        settings.setValue(key, m_pMainFrame->GetField(id)->value());
}

// --- the options between runs --------------------------------------------------------------

void CTavimoroApp::RestoreOptions() {
    QSettings settings;
    settings.beginGroup(OPTIONS_SECTION);
    // Off unless the user turned them on: the documented behaviour.
    m_bHistoryAcrossFrames = settings.value(HISTORY_KEY, false).toBool();
    GetView().m_bPressureWidth = settings.value(PRESSURE_KEY, false).toBool();
    m_pMainFrame->SetCellsFollowTime(settings.value(CELLS_KEY, false).toBool());
    // RRGGBB; anything else keeps black or white.
    CExportColours colours;
    ParseRgbHex(settings.value(INK_KEY).toString().toStdString(), colours.m_ink);
    ParseRgbHex(settings.value(PAPER_KEY).toString().toStdString(), colours.m_paper);
    GetView().SetExportColours(colours);
}

void CTavimoroApp::SaveOptions() {
    m_bHistoryAcrossFrames = GetView().IsHistoryAcrossFrames();
    QSettings settings;
    settings.beginGroup(OPTIONS_SECTION);
    settings.setValue(HISTORY_KEY, m_bHistoryAcrossFrames);
    settings.setValue(PRESSURE_KEY, GetView().m_bPressureWidth);
    settings.setValue(CELLS_KEY, m_pMainFrame->IsCellsFollowTime());
    const CExportColours& colours = GetView().GetExportColours();
    settings.setValue(INK_KEY, QString::fromStdString(FormatRgbHex(colours.m_ink)));
    settings.setValue(PAPER_KEY, QString::fromStdString(FormatRgbHex(colours.m_paper)));
}

// --- recovery copies ---------------------------------------------------------------------------

void CTavimoroApp::StartRecovery() {
    int interval = CRecoveryKeeper::DEFAULT_INTERVAL_MS;
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("TAVIMORO_RECOVERY_INTERVAL_MS", &ok);
    if (ok && asked > 0)
        interval = asked;
    auto keeper = std::make_unique<CRecoveryKeeper>(m_doc, CRecoveryStore::GetDefaultFolder());
    std::string reason;
    if (!keeper->Start(interval, &reason)) {
        // Said once; the editor works on without copies.
        ShellDialogs::MessageBox(m_pMainFrame.get(),
                                 FromStd(reason) + "\n" +
                                     tr("Unsaved work is not copied for recovery in this session."),
                                 {}, MB_OK | MB_ICONWARNING);
        return;
    }
    m_pRecovery = std::move(keeper);
    CRecoveryStore& store = m_pRecovery->GetStore();
    bool bRestored = false;
    for (const CRecoveryCopy& orphan : store.ClaimOrphans()) {
        if (bRestored) {
            store.Release(orphan);
            continue;
        }
        switch (AskRecovery(orphan)) {
        case ERecoveryAnswer::Restore:
            bRestored = RestoreRecoveryCopy(orphan);
            break;
        case ERecoveryAnswer::Discard:
            store.Discard(orphan);
            break;
        case ERecoveryAnswer::Later:
            store.Release(orphan);
            break;
        }
    }
}

ERecoveryAnswer CTavimoroApp::AskRecovery(const CRecoveryCopy& orphan) {
    if (m_fnRecoveryPrompt)
        return m_fnRecoveryPrompt(orphan);
    const QByteArray answer = qgetenv("TAVIMORO_RECOVERY_ANSWER");
    if (answer == "restore")
        return ERecoveryAnswer::Restore;
    if (answer == "discard")
        return ERecoveryAnswer::Discard;
    // The whole path, so the user sees where the work would go.
    const QString name = orphan.m_strDocumentPath.empty()
                             ? QString("Untitled")
                             : ShownPath(PathBytes(orphan.m_strDocumentPath));
    // A file named on the command line is open by now; the question says what happens to it.
    const QString opened =
        m_doc.GetPathName().empty() ? QString() : ShownPath(PathBytes(m_doc.GetPathName()));
    return AskRestoreRecovery(m_pMainFrame.get(), name,
                              QDateTime::fromSecsSinceEpoch(orphan.m_time), opened);
}

bool CTavimoroApp::RestoreRecoveryCopy(const CRecoveryCopy& orphan) {
    CFileResult result;
    {
        CProgressDisplay progress(m_pMainFrame.get(), tr("Restoring…"));
        result = m_doc.OnOpenDocument(orphan.m_copyPath.string(), &progress);
    }
    if (!result.IsOk()) {
        // Kept for a later start: it may open where there is more memory.
        if (result.m_nError != ECANCELED)
            ShellDialogs::MessageBox(m_pMainFrame.get(),
                                     tr("The recovery copy could not be read.\n%1\n%2")
                                         .arg(QString::fromStdString(orphan.m_copyPath.string()),
                                              FromStd(result.m_strMessage)),
                                     {}, MB_OK | MB_ICONERROR);
        m_pRecovery->GetStore().Release(orphan);
        return false;
    }
    // The sound is not in the copy: it is read again from where the copy's note says.
    if (auto sound = ReadRecoverySound(orphan.m_copyPath))
        m_doc.SetSound(std::move(sound));
    // The work as it was: under its own name, with its changes still to save.
    m_doc.SetPathName(orphan.m_strDocumentPath);
    m_doc.SetModifiedFlag(true);
    InitialUpdate();
    // The copy's word for the path is taken only for a file of the user's own in a folder of
    // the user's own; anything else is proposed by the first Save.
    m_bPathSuggested = !orphan.m_strDocumentPath.empty() &&
                       !CRecoveryStore::IsOwnDocumentPath(orphan.m_strDocumentPath);
    m_pRecovery->DiscardAfterNextCopy(orphan);
    m_pRecovery->Check();
    return true;
}
