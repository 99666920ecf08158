// The main window's toolbars and status bar: CreateToolBars, CreateStatusBar, the tone
// buttons' faces (RefreshToneIcons, ChangeTonePage) and the status panes (UpdatePanes,
// ShowCursorText, GetStatusPaneText).
#include "MainFrame.h"

#include "CommandIds.h"
#include "CommandTable.h"
#include "FrameRate.h"
#include "ImageBridge.h"
#include "StatusPanes.h"
#include "TavimoroView.h"
#include "TonePattern.h"
#include "ToolIcons.h"

#include <QAction>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

namespace {

const char* const READY_TEXT = "Ready";

// Each pane asks for the width of its widest expected text; the first pane shows the prompts
// and the cursor's place and stretches.
const char* const PANE_SIZING[] = {"9999,9999",
                                   "Frame dimensions: 9999x9999",
                                   "Default Frame Time Exposure: 200 ms",
                                   "Frame Time Exposure: 20000 ms",
                                   "Frame: 0000/0000",
                                   "33.3 fps"};

// When the bar is narrow, the frame number stays longest, the rate gives way first and the
// default time next.
constexpr int PANES_BY_IMPORTANCE[] = {4, 3, 1, 2, 5};
constexpr int RATE_PANE = 5;

// Times are stored in hundredths of a second; the panes say "ms" and show milliseconds.
constexpr int MS_PER_TIME_UNIT = 10;

} // namespace

void CMainFrame::CreateToolBars() {
    // One tone object serves the whole run; a second frame (tests) finds it ready.
    if (!g_tonePattern.IsInitialized())
        g_tonePattern.Init(IDB_TONE_SHEET);

    for (const CToolBarLayout& layout : GetToolBarLayouts()) {
        auto* bar = new QToolBar(layout.strCaption, this);
        bar->setObjectName(layout.strCaption);
        bar->setMovable(true);
        bar->setAllowedAreas(Qt::AllToolBarAreas);

        // Only what exists, separators neither doubled nor at an end.
        std::vector<int> items;
        for (int id : layout.items) {
            if (id == 0) {
                if (!items.empty() && items.back() != 0)
                    items.push_back(0);
            } else if (GetAction(id) || GetField(id) || m_fieldLabels.count(id)) {
                items.push_back(id);
            }
        }
        if (!items.empty() && items.back() == 0)
            items.pop_back();

        for (int id : items) {
            if (id == 0)
                bar->addSeparator();
            else if (QAction* action = GetAction(id))
                bar->addAction(action);
            else if (QSpinBox* field = GetField(id))
                bar->addWidget(field);
            else
                bar->addWidget(m_fieldLabels.at(id));
        }
        m_toolBars[layout.strCaption] = bar;
    }

    QToolBar* tones = GetToolBar("Fill style");
    tones->setIconSize(QSize(16, 15));
    RefreshToneIcons();

    addToolBar(Qt::TopToolBarArea, GetToolBar("Toolbar"));
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, GetToolBar("Toolbox"));
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tones);
    // In the same row, right of the tones.
    addToolBar(Qt::TopToolBarArea, GetToolBar("Select"));
    addToolBar(Qt::BottomToolBarArea, GetToolBar("Navigator"));
    addToolBar(Qt::BottomToolBarArea, GetToolBar("Play options"));
}

void CMainFrame::RefreshToneIcons() {
    const QImage page = MonoToImage(g_tonePattern.GetPageBitmap());
    // The faces change with the page, the names do not: the tip says which page is shown.
    const QString pageText = QStringLiteral("Page %1 of %2 (Tab, Shift+Tab)")
                                 .arg(g_tonePattern.GetPage() + 1)
                                 .arg(g_tonePattern.GetPageCount());
    for (int id = ID_TONE_FIRST; id <= ID_TONE_LAST; ++id) {
        QAction* action = GetAction(id);
        const CCommandInfo* info = FindCommand(id);
        if (!action || !info)
            continue;
        action->setIcon(GetToneFaceIcon(page, id - ID_TONE_FIRST));
        action->setToolTip(PromptToolTip(info->strPrompt) + QLatin1Char('\n') + pageText);
    }
}

void CMainFrame::ChangeTonePage(bool bNext) {
    if (bNext)
        g_tonePattern.NextPage();
    else
        g_tonePattern.PreviousPage();
    RefreshToneIcons();
    if (QToolBar* tones = GetToolBar("Fill style"))
        tones->update();
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    CStatusPane* panes[PANE_COUNT];
    for (int pane = 0; pane < PANE_COUNT; ++pane)
        m_pPanes[pane] = panes[pane] = new CStatusPane(PANE_SIZING[pane], bar);
    // Said only where the frames' time is uniform.
    panes[RATE_PANE]->SetHiddenWhenEmpty(true);
    m_pPanes[0]->setText(READY_TEXT);
    bar->addWidget(m_pPanes[0], 1);
    for (int pane = 1; pane < PANE_COUNT; ++pane)
        bar->addPermanentWidget(m_pPanes[pane]);
    std::vector<CStatusPane*> byImportance;
    for (int pane : PANES_BY_IMPORTANCE)
        byImportance.push_back(panes[pane]);
    m_pPaneFitter = new CStatusPaneFitter(bar, panes[0], std::move(byImportance));
    new CStatusTipRouter(this, panes[0], READY_TEXT);
    // After a prompt shown on hover, the idle text comes back.
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (message.isEmpty())
            m_pPanes[0]->setText(READY_TEXT);
    });
}

void CMainFrame::UpdatePanes() {
    const CTavimoroDoc* pDoc = m_pView ? m_pView->GetDocument() : nullptr;
    const QString rate = pDoc ? GetFrameRateText(*pDoc) : QString();
    if (rate != m_pPanes[RATE_PANE]->text()) {
        const bool bShownBefore = !m_pPanes[RATE_PANE]->text().isEmpty();
        m_pPanes[RATE_PANE]->setText(rate);
        if (bShownBefore != !rate.isEmpty())
            m_pPaneFitter->Fit();
    }
    if (!pDoc || m_pView->m_nFrame >= pDoc->GetFrameCount()) {
        for (int pane = 1; pane < RATE_PANE; ++pane)
            m_pPanes[pane]->clear();
        return;
    }
    const CTavimoroDoc& doc = *pDoc;
    const CSize size = doc.GetAnimSize();
    const int frame = m_pView->m_nFrame;
    const int time = doc.GetFrameTime(frame);
    m_pPanes[1]->setText(QString::asprintf("Frame dimensions: %ix%i", size.cx, size.cy));
    m_pPanes[2]->setText(QString::asprintf("Default Frame Time Exposure: %i ms",
                                           doc.GetDefaultTime() * MS_PER_TIME_UNIT));
    m_pPanes[3]->setText(
        QString::asprintf("Frame Time Exposure: %i ms",
                          (time != 0 ? time : doc.GetDefaultTime()) * MS_PER_TIME_UNIT));
    m_pPanes[4]->setText(QString::asprintf("Frame: %i/%i", frame + 1, doc.GetFrameCount()));
}

void CMainFrame::ShowCursorText(const QString& text) {
    statusBar()->clearMessage();
    m_pPanes[0]->setText(text);
    m_pPanes[0]->repaint();
}

QString CMainFrame::GetStatusPaneText(int pane) const {
    if (pane < 0 || pane >= PANE_COUNT)
        return {};
    if (pane == 0 && !statusBar()->currentMessage().isEmpty())
        return statusBar()->currentMessage();
    return m_pPanes[pane]->text();
}
