// The main window's actions, menus, command routing, idle-time update, closing, dropped
// files and Help. Bars and status panes are in MainFrameBars.cpp, the numeric fields and
// the services the view calls in MainFrameFields.cpp.
#include "MainFrame.h"

#include "AboutDlg.h"
#include "AccessibleNames.h"
#include "CanvasWidget.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "CompactLayout.h"
#include "FrameStrip.h"
#include "MemoryViewer.h"
#include "ShellDialogs.h"
#include "TavimoroView.h"
#include "ToolIcons.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

// The number of recent-file entries is the width of the MRU id range, both ends included.
// SetRecentFiles drops any paths beyond it.
constexpr int MAX_RECENT_FILES = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;

// The Frame menu's commands on the strip's selection, in menu order.
constexpr int FRAME_RANGE_COMMANDS[] = {ID_FRAME_DUPLICATE, ID_FRAME_CUT,     ID_FRAME_COPY,
                                        ID_FRAME_PASTE,     ID_FRAME_REVERSE, ID_FRAME_SET_TIME};

// These are the commands whose checked state is a setting. OnCommand emits OptionSwitched after
// them so that the application can write the settings.
bool IsRememberedOption(int id) {
    return id == ID_EDIT_HISTORY_ACROSS_FRAMES || id == ID_PEN_PRESSURE_WIDTH ||
           id == ID_VIEW_CELLS_BY_TIME || id == ID_FILE_EXPORT_COLOURS;
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Tavimoro");
    setAcceptDrops(true);
    // Order matters: the menus look up the actions with at(), and the bars look up actions, fields
    // and field labels. Each of these must therefore exist before the step that places it.
    CreateStatusBar();
    CreateActions();
    CreateMenus();
    CreateFields();
    CreateToolBars();
    m_pMemoryViewer = new CMemoryViewer(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_pMemoryViewer);
    // The frame strip: under the memory panel at first, movable to any side.
    m_pFrameStrip = new CFrameStrip(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_pFrameStrip, Qt::Vertical);
    // The strip's right button offers the commands on its selection.
    QList<QAction*> stripActions{GetAction(ID_FRAME_DUPLICATE), GetAction(ID_FRAME_DELETE)};
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    stripActions << separator;
    // The list is Delete, then a separator, then the Frame menu's range commands. Duplicate is
    // skipped in the loop because it already leads the list.
    for (int id : FRAME_RANGE_COMMANDS)
        if (id != ID_FRAME_DUPLICATE)
            stripActions << GetAction(id);
    m_pFrameStrip->GetList()->SetContextActions(stripActions);
    new CCompactLayout(this, {GetToolBar("Toolbox"), GetToolBar("Fill style")},
                       {GetToolBar("Navigator"), GetToolBar("Play options")}, m_pMemoryViewer,
                       m_pFrameStrip);
    // An empty list puts the disabled placeholder into the File menu, so the recent area is never
    // blank before the first real list arrives.
    SetRecentFiles({});
    // The framework's idle update: enabled and checked states and the status panes are
    // brought up to date whenever the event loop runs out of work. Unchanged states cost no
    // repaint, so running on every pause does not keep the loop awake.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // A hidden window skips the pass, since it has nothing to show while the loop pauses.
            if (isVisible())
                UpdateCommandUI();
        });
    NameWidgetsForAccessibility(*this);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::CreateActions() {
    for (const CCommandInfo& info : GetCommandTable()) {
        auto* action = new QAction(this);
        // A command without menu text takes its tooltip text as its label, so no action is left
        // without text.
        action->setText(info.strMenuText.isEmpty() ? PromptToolTip(info.strPrompt)
                                                   : info.strMenuText);
        action->setShortcuts(info.keys);
        action->setStatusTip(PromptStatusTip(info.strPrompt));
        const QString toolTip = PromptToolTip(info.strPrompt);
        if (!toolTip.isEmpty())
            action->setToolTip(toolTip);
        action->setCheckable(info.bCheckable);
        action->setIcon(GetCommandIcon(info.nId));
        // Icons appear on the bars only; the menus show the text alone.
        action->setIconVisibleInMenu(false);
        const int id = info.nId;
        // Each action carries its own id into OnCommand. The command table's ids are therefore the
        // one key for routing, for the idle update and for lookups in m_actions.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // On the window itself, so that keys work wherever the focus is inside it, also for
        // commands no menu shows.
        addAction(action);
        m_actions[id] = action;
    }
}

void CMainFrame::CreateMenus() {
    auto add = [this](QMenu* menu, int id) { menu->addAction(m_actions.at(id)); };

    m_pFileMenu = menuBar()->addMenu("&File");
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS})
        add(m_pFileMenu, id);
    m_pFileMenu->addSeparator();
    QMenu* import = m_pFileMenu->addMenu("Import");
    add(import, ID_FILE_IMPORT_TVM);
    add(import, ID_FILE_IMPORT_GIF);
    add(import, ID_FILE_IMPORT_PICTURE);
    add(import, ID_FILE_IMPORT_SOUND);
    QMenu* exportMenu = m_pFileMenu->addMenu("Export");
    add(exportMenu, ID_FILE_EXPORT_GIF);
    add(exportMenu, ID_FILE_EXPORT_BMP);
    add(exportMenu, ID_FILE_EXPORT_PNG);
    add(exportMenu, ID_FILE_EXPORT_GIF_OPTIMISED);
    add(exportMenu, ID_FILE_EXPORT_MP4);
    add(exportMenu, ID_FILE_EXPORT_WEBM);
    add(exportMenu, ID_FILE_EXPORT_WEBP);
    exportMenu->addSeparator();
    add(exportMenu, ID_FILE_EXPORT_COLOURS);
    add(m_pFileMenu, ID_SOUND_REMOVE);
    m_pFileMenu->addSeparator();
    m_pRecentEnd = m_pFileMenu->addSeparator();
    add(m_pFileMenu, ID_APP_EXIT);

    QMenu* edit = menuBar()->addMenu("&Edit");
    add(edit, ID_EDIT_UNDO);
    add(edit, ID_EDIT_REDO);
    add(edit, ID_EDIT_HISTORY_ACROSS_FRAMES);
    edit->addSeparator();
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_INSERT_BITMAP})
        add(edit, id);
    // The tablet pen's option: there is no menu of tools to hold it.
    edit->addSeparator();
    add(edit, ID_PEN_PRESSURE_WIDTH);

    QMenu* frame = menuBar()->addMenu("Frame");
    for (int id :
         {ID_FRAME_PREVIOUS, ID_FRAME_NEXT, ID_FRAME_INSERT, ID_FRAME_DELETE, ID_FRAME_CLEAR})
        add(frame, id);
    frame->addSeparator();
    for (int id : FRAME_RANGE_COMMANDS)
        add(frame, id);

    QMenu* view = menuBar()->addMenu("View");
    for (int id :
         {ID_VIEW_TOOLBAR, ID_VIEW_TOOLBOX, ID_VIEW_STATUS_BAR, ID_VIEW_NAVIGATOR,
          ID_VIEW_FILL_STYLE, ID_VIEW_SELECTION_OPTIONS, ID_VIEW_PLAY_OPTIONS, ID_VIEW_MEMORY})
        add(view, id);
    add(view, ID_VIEW_FRAME_STRIP);
    add(view, ID_VIEW_CELLS_BY_TIME);
    view->addSeparator();
    for (int id : {ID_VIEW_ZOOM, ID_VIEW_PROPERTIES, ID_PREVIEW})
        add(view, id);
    view->addSeparator();
    for (int id : {ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_FIT})
        add(view, id);

    QMenu* help = menuBar()->addMenu("Help");
    add(help, ID_HELP_GUIDE);
    add(help, ID_APP_ABOUT);
}

void CMainFrame::SetRecentFiles(const QStringList& paths) {
    // Every entry from the previous call, the placeholder included, is removed from the menu and
    // from m_actions. This keeps UpdateCommandUI and GetAction from ever reaching a deleted
    // action. The placeholder's data 0 is the id erased for it.
    for (QAction* action : m_recentActions) {
        m_actions.erase(action->data().toInt());
        m_pFileMenu->removeAction(action);
        delete action;
    }
    m_recentActions.clear();

    if (paths.isEmpty()) {
        // The placeholder stays disabled until there is a file to offer.
        auto* placeholder = new QAction("Recent file", this);
        placeholder->setEnabled(false);
        placeholder->setData(0);
        m_pFileMenu->insertAction(m_pRecentEnd, placeholder);
        m_recentActions.push_back(placeholder);
        return;
    }
    // At most MAX_RECENT_FILES entries are made. For example, the third path gets id
    // ID_FILE_MRU_FIRST + 2 and the text "&3 " plus the path in native separators; the & makes 3
    // its mnemonic.
    for (int i = 0; i < paths.size() && i < MAX_RECENT_FILES; ++i) {
        const int id = ID_FILE_MRU_FIRST + i;
        auto* action =
            new QAction(QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(paths[i])), this);
        action->setStatusTip("Open recently opened animation");
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_pFileMenu->insertAction(m_pRecentEnd, action);
        m_recentActions.push_back(action);
        // Recent entries are registered in m_actions like the table's commands, so GetAction and
        // the idle pass find them. They are not added to the window, so they carry no shortcut.
        m_actions[id] = action;
    }
}

void CMainFrame::AttachView(CTavimoroView* view) {
    m_pView = view;
    m_pFrameStrip->SetView(view);
    // States are refreshed at once rather than at the next idle pass, so the new view's enabled
    // and checked states show immediately.
    UpdateCommandUI();
}

void CMainFrame::OnCommand(int id) {
    // Quit or a new document may take this window or the view with it.
    QPointer<CMainFrame> self(this);
    // A paste decodes its picture first; cancelled there, it changes nothing.
    auto* canvas = qobject_cast<CCanvasWidget*>(centralWidget());
    if (id == ID_EDIT_PASTE && canvas && !canvas->PreparePaste())
        return;
    // The empty branches only stop the chain: the first target that takes the command ends the
    // routing. The application gets whatever neither the view nor the frame took, and its answer
    // is not used.
    if (m_pView && m_pView->OnCommand(id)) {
    } else if (OnFrameCommand(id)) {
    } else if (m_pAppTarget) {
        m_pAppTarget->OnAppCommand(id);
    }
    if (!self)
        return;
    // States are refreshed right away, so OptionSwitched is emitted after the action's check mark
    // already shows the new setting.
    UpdateCommandUI();
    if (IsRememberedOption(id))
        emit OptionSwitched(id);
}

// Handles Help, About, the bar toggles and the cells-by-time option. Every other id returns false
// and goes on to the application.
bool CMainFrame::OnFrameCommand(int id) {
    if (id == ID_HELP_GUIDE) {
        OnHelp();
        return true;
    }
    if (id == ID_APP_ABOUT) {
        CAboutDlg dialog(this);
        dialog.exec();
        return true;
    }
    if (QWidget* bar = GetToggledBar(id)) {
        // isVisibleTo(this) reads the bar's own setting, which holds even while the window itself
        // is hidden. The toggle therefore flips what the user chose, not what happens to be on
        // screen.
        bar->setVisible(!bar->isVisibleTo(this));
        return true;
    }
    if (id == ID_VIEW_CELLS_BY_TIME) {
        // This flips the strip's setting, and SetCellsFollowTime also moves the action's check
        // mark with it.
        SetCellsFollowTime(!IsCellsFollowTime());
        return true;
    }
    return false;
}

void CMainFrame::SetCellsFollowTime(bool bOn) {
    m_pFrameStrip->GetList()->SetCellsFollowTime(bOn);
    if (QAction* action = GetAction(ID_VIEW_CELLS_BY_TIME))
        action->setChecked(bOn);
}

bool CMainFrame::IsCellsFollowTime() const {
    return m_pFrameStrip->GetList()->IsCellsFollowTime();
}

// A caption that is not in m_toolBars gives null here. The command then falls through
// OnFrameCommand to the application.
QWidget* CMainFrame::GetToggledBar(int id) const {
    switch (id) {
    case ID_VIEW_TOOLBAR:
        return GetToolBar("Toolbar");
    case ID_VIEW_TOOLBOX:
        return GetToolBar("Toolbox");
    case ID_VIEW_NAVIGATOR:
        return GetToolBar("Navigator");
    case ID_VIEW_FILL_STYLE:
        return GetToolBar("Fill style");
    case ID_VIEW_PLAY_OPTIONS:
        return GetToolBar("Play options");
    case ID_VIEW_SELECTION_OPTIONS:
        return GetToolBar("Select");
    case ID_VIEW_STATUS_BAR:
        return statusBar();
    case ID_VIEW_MEMORY:
        return m_pMemoryViewer;
    case ID_VIEW_FRAME_STRIP:
        return m_pFrameStrip;
    default:
        return nullptr;
    }
}

void CMainFrame::UpdateCommandUI() {
    // A call made while a pass is already running returns at once instead of nesting inside it.
    if (m_bUpdating)
        return;
    m_bUpdating = true;
    for (const auto& [id, action] : m_actions) {
        const CCommandInfo* info = FindCommand(id);
        // View commands take both their states from the view and are disabled when no view is
        // attached. Bar toggles and the cells option only get their check mark here, and their
        // enabled state is left as it is. Any other id is left untouched.
        if (info && info->target == ECommandTarget::View) {
            action->setEnabled(m_pView && m_pView->IsCommandEnabled(id));
            if (action->isCheckable())
                action->setChecked(m_pView && m_pView->IsCommandChecked(id));
        } else if (const QWidget* bar = GetToggledBar(id)) {
            action->setChecked(bar->isVisibleTo(this));
        } else if (id == ID_VIEW_CELLS_BY_TIME) {
            action->setChecked(IsCellsFollowTime());
        }
    }
    UpdatePanes();
    // The title's "[*]" shows while there are unsaved changes. Set only on a change: setting
    // it rewrites the window's title, whose echo from the window system would wake this
    // idle pass again without end.
    const bool bModified = m_pView && m_pView->GetDocument()->IsModified();
    if (bModified != isWindowModified())
        setWindowModified(bModified);
    m_bUpdating = false;
}

// The guide beside the program (a build tree), else in the documentation of the installation
// the program runs from (installed under any prefix), else where this build installs it.
void CMainFrame::OnHelp() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString besideProgram = programDir.filePath("tavimoro.html");
    QString path;
    // The candidates are tried in order and the first that exists wins. Later ones are still
    // tested but never replace it.
    for (const QString& candidate :
         {besideProgram,
          QDir::cleanPath(programDir.filePath(TAVIMORO_DOC_FROM_BINDIR "/tavimoro.html")),
          QDir(QStringLiteral(TAVIMORO_DOC_DIR)).filePath("tavimoro.html")})
        if (path.isEmpty() && QFileInfo::exists(candidate))
            path = candidate;
    if (path.isEmpty()) {
        // The message names the path beside the program, the first candidate, even though the
        // other places were searched as well.
        ShellDialogs::MessageBox(
            this, QString("%1 was not found.").arg(QDir::toNativeSeparators(besideProgram)),
            QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShellDialogs::MessageBox(this,
                                 QString("No program could open the user guide. It is the file "
                                         "%1; open it with a web browser.")
                                     .arg(QDir::toNativeSeparators(path)),
                                 QString(), MB_OK | MB_ICONWARNING);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Without an application target the window closes without asking. A false from SaveModified,
    // meaning the user cancelled, ignores the event and keeps the window open.
    if (m_pAppTarget && !m_pAppTarget->SaveModified()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

namespace {

// The path's bytes come from the URL's percent-encoding, so a name that is not UTF-8 keeps
// them.
QByteArray FirstLocalFile(const QMimeData* mime) {
    // Only the first local file among the URLs counts; remote URLs are skipped. An empty result
    // means there is nothing to open. For example, a segment encoded as %E9 comes back as the
    // single byte 0xE9.
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return {};
}

} // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that carries no local file is not accepted, so the window does not offer it a drop.
    if (!FirstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QByteArray path = FirstLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    if (m_pAppTarget)
        m_pAppTarget->OpenDroppedFile(path);
}

void CMainFrame::OpenDocumentLater(const QByteArray& path) {
    // A zero-time single shot runs the open after the current command has returned to the event
    // loop. With this window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, path] {
        if (m_pAppTarget)
            m_pAppTarget->OpenDroppedFile(path);
    });
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Only the typed characters '+' and '-' map to the overlay commands. Any other key, or a
    // missing or disabled action, goes on to QMainWindow's own handling.
    const int id = text == "+" ? ID_NEXT_OVERLAY : text == "-" ? ID_PREV_OVERLAY : 0;
    QAction* action = id ? GetAction(id) : nullptr;
    if (action && action->isEnabled()) {
        OnCommand(id);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Returns null for an id without an action, such as a recent-file id beyond the current list.
// CreateMenus instead uses at() and expects every id it names to exist.
QAction* CMainFrame::GetAction(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

QToolBar* CMainFrame::GetToolBar(const QString& caption) const {
    const auto it = m_toolBars.find(caption);
    return it == m_toolBars.end() ? nullptr : it->second;
}

QSpinBox* CMainFrame::GetField(int editId) const {
    const auto it = m_fields.find(editId);
    return it == m_fields.end() ? nullptr : it->second;
}
