/*
 * Builds the bottom dock that shows the document's frame store: three tool buttons above a single
 * row of thumbnails. The list only pictures the store, which is reached through the pointer given
 * to SetMemoryList. The entry the buttons act on is m_nSelected; the viewport's event filter sets
 * it at each mouse press, and list rebuilds keep it. SetView must come before SetMemoryList,
 * because the thumbnail size is taken from the view's document.
 */
#include "MemoryViewer.h"

#include "ImageBridge.h"
#include "MemoryIcons.h"
#include "MemoryThumbnail.h"
#include "PixelHelpers.h"
#include "TavimoroView.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The list is 130 pixels high, so thumbnails of 90 rows fit with their numbers below.
constexpr int LIST_HEIGHT = 130;

QToolButton* MakeButton(QWidget* parent, int id, const QIcon& icon, const QString& prompt) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::number(id));
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setToolTip(prompt);
    button->setStatusTip(prompt);
    return button;
}

} // namespace

CMemoryViewer::CMemoryViewer(QWidget* parent)
    : QDockWidget(QStringLiteral("Memory Viewer"), parent) {
    setObjectName(QStringLiteral("Memory Viewer"));
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);

    auto* body = new QWidget(this);
    m_pStore = MakeButton(body, 1038, MakeMemoryIcon(EMemoryIcon::Store),
                          QStringLiteral("Insert active frame into memory."));
    m_pRestore = MakeButton(body, 1039, MakeMemoryIcon(EMemoryIcon::Restore),
                            QStringLiteral("Restore selected frame to the active frame."));
    m_pDelete = MakeButton(body, 1041, MakeMemoryIcon(EMemoryIcon::Delete),
                           QStringLiteral("Delete selected frame from memory."));
    connect(m_pStore, &QToolButton::clicked, this, &CMemoryViewer::OnStore);
    connect(m_pRestore, &QToolButton::clicked, this, &CMemoryViewer::OnRestore);
    connect(m_pDelete, &QToolButton::clicked, this, &CMemoryViewer::OnDelete);

    m_pList = new QListWidget(body);
    m_pList->setObjectName(QStringLiteral("1036"));
    m_pList->setViewMode(QListView::IconMode);
    m_pList->setFlow(QListView::LeftToRight);
    m_pList->setWrapping(false);
    m_pList->setMovement(QListView::Static);
    m_pList->setResizeMode(QListView::Adjust);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setFixedHeight(LIST_HEIGHT);
    // A click of either button picks the entry the buttons act on; beside every item, none.
    m_pList->viewport()->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_pStore);
    buttons->addWidget(m_pRestore);
    buttons->addWidget(m_pDelete);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(5, 3, 5, 3);
    layout->addLayout(buttons);
    layout->addWidget(m_pList);
    setWidget(body);
}

bool CMemoryViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QListWidgetItem* item = m_pList->itemAt(mouse->position().toPoint());
        m_nSelected = item ? m_pList->row(item) : -1;
    }
    // The press is only observed: the base filter's answer is returned, so the list still handles
    // the click and draws its own highlight.
    return QDockWidget::eventFilter(watched, event);
}

void CMemoryViewer::SetMemoryList(std::vector<std::unique_ptr<CBitmap>>* list) {
    m_pMemoryList = list;
    ComputeThumbSize();
    m_pList->setIconSize({m_nThumbWidth, m_nThumbHeight});
    // Each grid cell is the thumbnail plus 5 pixels across, and downward the thumbnail plus one
    // text line for the number plus 4 pixels.
    m_pList->setGridSize({m_nThumbWidth + 5, m_nThumbHeight + m_pList->fontMetrics().height() + 4});
    RefreshList();
}

void CMemoryViewer::ComputeThumbSize() {
    // Without a view, the size is computed for an empty 0 × 0 animation.
    const CSize animation = m_pView ? m_pView->GetDocument()->GetAnimSize() : CSize{0, 0};
    const CSize size = ::ComputeThumbSize(animation, LIST_HEIGHT);
    m_nThumbWidth = size.cx;
    m_nThumbHeight = size.cy;
}

void CMemoryViewer::RefreshList() {
    // Updates are off while every item is cleared and rebuilt, so the list repaints once at the
    // end rather than once per item. clear() also drops the visual highlight, while m_nSelected
    // stays as it was.
    m_pList->setUpdatesEnabled(false);
    m_pList->clear();
    if (m_pMemoryList) {
        int number = 1;
        for (const auto& entry : *m_pMemoryList) {
            const CBitmap thumbnail = MakeThumbnail(*entry, m_nThumbWidth, m_nThumbHeight);
            // The item text is the 1-based position, so the entry at index 0 shows as 1; addItem
            // hands ownership of the item to the list.
            auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(MonoToImage(thumbnail))),
                                             QString::number(number++));
            m_pList->addItem(item);
        }
    }
    m_pList->setUpdatesEnabled(true);
}

void CMemoryViewer::OnStore() {
    if (m_pView)
        m_pView->MemoryOperation(true, 0);
}

void CMemoryViewer::OnRestore() {
    // With nothing picked (-1) a restore does nothing; otherwise the picked index goes to the view
    // as it is.
    if (m_pView && m_nSelected >= 0)
        m_pView->MemoryOperation(false, m_nSelected);
}

// After deleting entry k the one before it counts as selected; after entry 0, none.
void CMemoryViewer::OnDelete() {
    // The index is checked against the list's row count, which equals the store's size as of the
    // last RefreshList.
    if (!m_pView || m_nSelected < 0 || m_nSelected >= m_pList->count())
        return;
    m_pView->GetDocument()->RemoveMemory(m_nSelected);
    --m_nSelected;
    // The list is rebuilt here because the store has just shrunk, and the numbers shown would
    // otherwise be stale.
    RefreshList();
}
