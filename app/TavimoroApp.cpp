#include "TavimoroApp.h"

#include "CanvasWidget.h"
#include "NewOptionDlg.h"
#include "ProgressDisplay.h"
#include "ShellDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <cerrno>

namespace {

// The application's and the framework's commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_MRU_FIRST = 57616;
constexpr int ID_FILE_MRU_LAST = 57631;
constexpr int ID_APP_EXIT = 57665;

constexpr const char* OPEN_FILTER =
    "Tavimoro Files (*.tvm)|*.tvm|GIF Files (*.gif)|*.gif|All Files (*.*)|*.*||";
constexpr const char* SAVE_FILTER = "Tavimoro (*.tvm)|*.tvm|All Files (*.*)|*.*||";
constexpr const char* RECENT_SECTION = "Recent File List";

// A file read as a GIF: the name ends in exactly these three lower-case letters.
bool IsGifName(const QString& path) {
    return path.endsWith("gif", Qt::CaseSensitive);
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CTavimoroApp::CTavimoroApp() = default;

CTavimoroApp::~CTavimoroApp() {
    // The canvas's view refers to the document; the windows go first.
    m_pMainFrame.reset();
}

CTavimoroView& CTavimoroApp::GetView() {
    return m_pCanvas->GetView();
}

bool CTavimoroApp::InitInstance(const QStringList& arguments) {
    QCoreApplication::setOrganizationName(APP_REGISTRY_KEY);
    QCoreApplication::setApplicationName(APP_TITLE);
    LoadRecentFiles();

    m_doc.SetHost(this);
    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pCanvas = new CCanvasWidget(m_doc, *m_pMainFrame, m_pMainFrame.get());
    m_pMainFrame->setCentralWidget(m_pCanvas);
    m_pMainFrame->AttachView(&m_pCanvas->GetView());
    m_pMainFrame->SetAppCommandTarget(this);
    m_pMainFrame->SetRecentFiles(m_recentFiles);
    m_pMainFrame->setAcceptDrops(true);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableSize();
        m_pMainFrame->resize(std::min(1180, available.width() * 9 / 10),
                             std::min(860, available.height() * 9 / 10));
    }

    // The framework's other switches have no meaning here; the first non-switch argument
    // is the file to open.
    QString file;
    for (const QString& argument : arguments)
        if (!argument.startsWith('-')) {
            file = argument;
            break;
        }
    if (file.isEmpty()) {
        m_doc.OnNewDocument();
        InitialUpdate();
    } else if (!ReadDocumentFile(QFileInfo(file).absoluteFilePath(), true)) {
        return false;
    }

    m_pMainFrame->showNormal();
    // Keys go to the canvas, not to the first field of the bars.
    m_pCanvas->setFocus();
    m_pMainFrame->repaint();
    return true;
}

// --- file commands ---------------------------------------------------------------------------

void CTavimoroApp::OnFileNew() {
    if (!SaveModified())
        return;
    m_doc.OnNewDocument();
    InitialUpdate();
}

void CTavimoroApp::OnFileOpen() {
    const auto path = ShellDialogs::GetOpenFileName(m_pMainFrame.get(), OPEN_FILTER, "gif");
    if (path)
        OpenDocumentFile(*path);
}

bool CTavimoroApp::OpenDocumentFile(const QString& path) {
    if (!SaveModified())
        return false;
    return ReadDocumentFile(QFileInfo(path).absoluteFilePath(), false);
}

bool CTavimoroApp::ReadDocumentFile(const QString& path, bool bStartup) {
    CFileResult result;
    {
        CProgressDisplay progress(m_pMainFrame.get(),
                                  tr("Opening %1…").arg(QFileInfo(path).fileName()));
        result = m_doc.OnOpenDocument(path.toStdString(), &progress);
    }
    if (result.IsOk()) {
        AddToRecentFiles(path);
        InitialUpdate();
        return true;
    }
    if (result.m_nError == ECANCELED)
        return false;
    ShellDialogs::MessageBox(m_pMainFrame.get(), FromStd(result.m_strMessage), {},
                             MB_OK | MB_ICONERROR);
    if (result.m_nError != EINVAL || bStartup) {
        // The file could not be read at all (missing, no permission, no memory): the
        // document stays as it was, and a dead entry leaves the recent-file list.
        if (!QFileInfo::exists(path) && m_recentFiles.removeAll(path) > 0) {
            SaveRecentFiles();
            m_pMainFrame->SetRecentFiles(m_recentFiles);
        }
        return false;
    }
    // A file of the wrong format: the framework starts over with a new document.
    m_doc.OnNewDocument();
    InitialUpdate();
    return false;
}

bool CTavimoroApp::OnFileSave() {
    const QString path = FromStd(m_doc.GetPathName());
    // A document opened from a GIF is saved as an animation file beside it, never over the
    // GIF.
    if (path.isEmpty() || IsGifName(path))
        return OnFileSaveAs();
    return DoSave(path);
}

bool CTavimoroApp::OnFileSaveAs() {
    QString proposed = FromStd(m_doc.GetPathName());
    if (proposed.isEmpty())
        proposed = FromStd(m_doc.GetTitle());
    const QFileInfo info(proposed);
    proposed = info.path() == "." && !proposed.startsWith("./")
                   ? info.completeBaseName() + ".tvm"
                   : info.path() + "/" + info.completeBaseName() + ".tvm";
    const auto path =
        ShellDialogs::GetSaveFileName(m_pMainFrame.get(), SAVE_FILTER, "tvm", proposed);
    return path && DoSave(*path);
}

bool CTavimoroApp::DoSave(const QString& path) {
    CFileResult result;
    {
        CProgressDisplay progress(m_pMainFrame.get(),
                                  tr("Saving %1…").arg(QFileInfo(path).fileName()));
        result = m_doc.OnSaveDocument(path.toStdString(), &progress);
    }
    if (!result.IsOk()) {
        if (result.m_nError != ECANCELED)
            ShellDialogs::MessageBox(m_pMainFrame.get(), FromStd(result.m_strMessage), {},
                                     MB_OK | MB_ICONERROR);
        return false;
    }
    AddToRecentFiles(path);
    UpdateCaption();
    return true;
}

bool CTavimoroApp::SaveModified() {
    if (!m_doc.IsModified())
        return true;
    const QString name =
        m_doc.GetPathName().empty() ? FromStd(m_doc.GetTitle()) : FromStd(m_doc.GetPathName());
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

void CTavimoroApp::OpenDroppedFile(const QString& path) {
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
    if (m_fnNewOptionDlg) {
        m_fnNewOptionDlg(width, height);
        return;
    }
    CNewOptionDlg dialog(m_pMainFrame.get());
    dialog.m_nWidth = width;
    dialog.m_nHeight = height;
    dialog.exec();
    width = dialog.m_nWidth;
    height = dialog.m_nHeight;
}

// --- after every new or opened document --------------------------------------------------------

void CTavimoroApp::InitialUpdate() {
    GetView().OnInitialUpdate();
    m_pCanvas->Invalidate(true);
    UpdateCaption();
    m_pMainFrame->UpdateCommandUI();
}

void CTavimoroApp::UpdateCaption() {
    m_pMainFrame->setWindowTitle(FromStd(m_doc.GetTitle()) + " - " + APP_WINDOW_TITLE);
}

// --- recent files ------------------------------------------------------------------------------

void CTavimoroApp::AddToRecentFiles(const QString& path) {
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > RECENT_FILE_COUNT)
        m_recentFiles.removeLast();
    SaveRecentFiles();
    m_pMainFrame->SetRecentFiles(m_recentFiles);
}

void CTavimoroApp::LoadRecentFiles() {
    QSettings settings;
    settings.beginGroup(RECENT_SECTION);
    m_recentFiles.clear();
    for (int i = 1; i <= RECENT_FILE_COUNT; ++i) {
        const QString path = settings.value(QString("File%1").arg(i)).toString();
        if (!path.isEmpty())
            m_recentFiles << path;
    }
}

void CTavimoroApp::SaveRecentFiles() const {
    QSettings settings;
    settings.beginGroup(RECENT_SECTION);
    for (int i = 1; i <= RECENT_FILE_COUNT; ++i) {
        if (i <= m_recentFiles.size())
            settings.setValue(QString("File%1").arg(i), m_recentFiles[i - 1]);
        else
            settings.remove(QString("File%1").arg(i));
    }
}
