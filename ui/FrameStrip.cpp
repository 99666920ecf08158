#include "FrameStrip.h"

#include "ImageBridge.h"
#include "MemoryThumbnail.h"
#include "TavimoroView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

// Thumbnails fit a square of this side, keeping the animation's proportions.
constexpr int THUMB_BOX = 64;
constexpr int PAD = 4;
// How close to an end of the strip a drag scrolls it.
constexpr int AUTO_SCROLL_ZONE = 24;

// Tells a changed picture from its thumbnail's: xor then multiply by an odd number is a
// bijection at every step, so pictures that differ in a single 8-byte word never share a
// hash. A 1024 × 1024 frame is hashed in some ten microseconds.
std::uint64_t HashPicture(const CBitmap& bitmap) {
    const std::uint8_t* bits = bitmap.GetBits();
    const std::size_t size = bitmap.GetByteSize();
    std::uint64_t hash = 0xCBF29CE484222325ull ^ size;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bits + i, 8);
        hash = (hash ^ word) * 0x100000001B3ull;
    }
    for (; i < size; ++i)
        hash = (hash ^ bits[i]) * 0x100000001B3ull;
    return hash;
}

QSize FitThumb(CSize animation) {
    if (animation.cx <= 0 || animation.cy <= 0)
        return {THUMB_BOX, THUMB_BOX};
    if (animation.cx >= animation.cy)
        return {THUMB_BOX, std::max(2, THUMB_BOX * animation.cy / animation.cx)};
    return {std::max(2, THUMB_BOX * animation.cx / animation.cy), THUMB_BOX};
}

} // namespace

CFrameStripList::CFrameStripList(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("FrameStripList"));
    // The keyboard stays with the canvas: a click here only picks a frame.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CFrameStripList::SetView(CTavimoroView* view) {
    m_pView = view;
    m_frames.clear();
    m_thumbs.clear();
    m_pWatched = nullptr;
    m_nActive = -1;
    m_shownTimes.clear();
    m_nThumbsMade = 0;
    m_bDragging = false;
    m_nPressed = -1;
    m_thumbSize = FitThumb(view ? view->GetDocument()->GetAnimSize() : CSize{0, 0});
    Sync();
    viewport()->update();
}

bool CFrameStripList::CheckThumb(const CBitmap* bitmap) {
    const auto it = m_thumbs.find(bitmap);
    if (it == m_thumbs.end())
        return false;
    if (HashPicture(*bitmap) != it->second.nHash) {
        m_thumbs.erase(it);
        return true;
    }
    it->second.nChecked = m_nGeneration;
    return false;
}

void CFrameStripList::Sync() {
    bool bChanged = false;
    const int count = m_pView ? m_pView->GetDocument()->GetFrameCount() : 0;
    bool bOrder = count != static_cast<int>(m_frames.size());
    for (int i = 0; !bOrder && i < count; ++i)
        bOrder = m_pView->GetDocument()->GetFrameBitmap(i) != m_frames[static_cast<std::size_t>(i)];
    if (bOrder) {
        m_frames.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            m_frames[static_cast<std::size_t>(i)] = m_pView->GetDocument()->GetFrameBitmap(i);
        // The thumbnails of departed frames go before anything could read their pictures.
        const std::unordered_set<const CBitmap*> present(m_frames.begin(), m_frames.end());
        std::erase_if(m_thumbs,
                      [&present](const auto& entry) { return present.count(entry.first) == 0; });
        ++m_nGeneration;
        UpdateScrollBars();
        bChanged = true;
    }

    const int active = m_pView && m_pView->m_nFrame < count ? m_pView->m_nFrame : -1;
    const CBitmap* activeBitmap =
        active >= 0 ? m_frames[static_cast<std::size_t>(active)] : nullptr;
    // Only the active frame is edited; the one active at the last pass may have been edited
    // by the command that left it (a selection landing on it, a stroke ended).
    if (m_pWatched && m_pWatched != activeBitmap)
        bChanged |= CheckThumb(m_pWatched);
    if (activeBitmap)
        bChanged |= CheckThumb(activeBitmap);
    m_pWatched = activeBitmap;

    if (active != m_nActive) {
        m_nActive = active;
        if (active >= 0)
            EnsureVisible(active);
        bChanged = true;
    }
    std::vector<int> times = GetShownTimes();
    if (times != m_shownTimes) {
        m_shownTimes = std::move(times);
        bChanged = true;
    }
    if (bChanged)
        viewport()->update();
}

std::vector<int> CFrameStripList::GetShownTimes() const {
    std::vector<int> times;
    if (!m_pView)
        return times;
    const CTavimoroDoc& doc = *m_pView->GetDocument();
    times.push_back(doc.GetDefaultTime());
    const auto [first, last] = GetVisibleRange();
    for (int i = first; i <= last; ++i)
        times.push_back(doc.GetFrameTime(i));
    return times;
}

// --- geometry ---------------------------------------------------------------------------------

bool CFrameStripList::IsHorizontal() const {
    return width() >= height();
}

QSize CFrameStripList::GetCellSize() const {
    return {THUMB_BOX + 2 * PAD, THUMB_BOX + fontMetrics().height() + 3 * PAD};
}

int CFrameStripList::GetStep() const {
    return IsHorizontal() ? GetCellSize().width() : GetCellSize().height();
}

int CFrameStripList::GetOffset() const {
    return IsHorizontal() ? horizontalScrollBar()->value() : verticalScrollBar()->value();
}

QRect CFrameStripList::GetCellRect(int index) const {
    const int along = index * GetStep() - GetOffset();
    return {IsHorizontal() ? QPoint(along, 0) : QPoint(0, along), GetCellSize()};
}

int CFrameStripList::GetIndexAt(QPoint pos) const {
    const bool bHorizontal = IsHorizontal();
    const int along = (bHorizontal ? pos.x() : pos.y()) + GetOffset();
    const int across = bHorizontal ? pos.y() : pos.x();
    const QSize cell = GetCellSize();
    if (along < 0 || across < 0 || across >= (bHorizontal ? cell.height() : cell.width()))
        return -1;
    const int index = along / GetStep();
    return index < static_cast<int>(m_frames.size()) ? index : -1;
}

int CFrameStripList::GetGapAt(QPoint pos) const {
    const int along = (IsHorizontal() ? pos.x() : pos.y()) + GetOffset();
    const int step = GetStep();
    const int gap = along < 0 ? 0 : (along + step / 2) / step;
    return std::min(gap, static_cast<int>(m_frames.size()));
}

std::pair<int, int> CFrameStripList::GetVisibleRange() const {
    const int count = static_cast<int>(m_frames.size());
    const int length = IsHorizontal() ? viewport()->width() : viewport()->height();
    if (count == 0 || length <= 0)
        return {0, -1};
    const int offset = GetOffset();
    const int step = GetStep();
    return {std::min(offset / step, count - 1), std::min(count - 1, (offset + length - 1) / step)};
}

void CFrameStripList::UpdateScrollBars() {
    const bool bHorizontal = IsHorizontal();
    setHorizontalScrollBarPolicy(bHorizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(bHorizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const int total = static_cast<int>(m_frames.size()) * GetStep();
    const int length = bHorizontal ? viewport()->width() : viewport()->height();
    QScrollBar* bar = bHorizontal ? horizontalScrollBar() : verticalScrollBar();
    QScrollBar* other = bHorizontal ? verticalScrollBar() : horizontalScrollBar();
    bar->setRange(0, std::max(0, total - length));
    bar->setPageStep(std::max(1, length));
    bar->setSingleStep(GetStep());
    other->setRange(0, 0);
}

void CFrameStripList::EnsureVisible(int index) {
    QScrollBar* bar = IsHorizontal() ? horizontalScrollBar() : verticalScrollBar();
    const int length = IsHorizontal() ? viewport()->width() : viewport()->height();
    const int start = index * GetStep();
    if (start < bar->value())
        bar->setValue(start);
    else if (start + GetStep() > bar->value() + length)
        bar->setValue(start + GetStep() - length);
}

QSize CFrameStripList::sizeHint() const {
    const QSize cell = GetCellSize();
    return {cell.width() * 8,
            cell.height() + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth()};
}

QSize CFrameStripList::minimumSizeHint() const {
    const QSize cell = GetCellSize();
    return {cell.width() + 2 * frameWidth(),
            cell.height() + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth()};
}

// --- what a cell shows ------------------------------------------------------------------------

QString CFrameStripList::GetNumberText(int index) const {
    return QString::number(index + 1);
}

QString CFrameStripList::GetTimeText(int index) const {
    if (!m_pView)
        return {};
    const CTavimoroDoc& doc = *m_pView->GetDocument();
    const int own = doc.GetFrameTime(index);
    return QString::number(own != 0 ? own : doc.GetDefaultTime());
}

QPixmap CFrameStripList::GetThumb(int index) {
    if (index < 0 || index >= static_cast<int>(m_frames.size()))
        return {};
    const CBitmap* bitmap = m_frames[static_cast<std::size_t>(index)];
    auto it = m_thumbs.find(bitmap);
    if (it != m_thumbs.end() && it->second.nChecked != m_nGeneration) {
        if (HashPicture(*bitmap) == it->second.nHash) {
            it->second.nChecked = m_nGeneration;
        } else {
            m_thumbs.erase(it);
            it = m_thumbs.end();
        }
    }
    if (it == m_thumbs.end()) {
        // The memory panel's thumbnails: shrunk with black winning, framed in black.
        const CBitmap thumbnail = MakeThumbnail(*bitmap, m_thumbSize.width(), m_thumbSize.height());
        CThumb thumb{QPixmap::fromImage(MonoToImage(thumbnail)), HashPicture(*bitmap),
                     m_nGeneration};
        it = m_thumbs.emplace(bitmap, std::move(thumb)).first;
        ++m_nThumbsMade;
    }
    return it->second.pixmap;
}

// --- painting ---------------------------------------------------------------------------------

void CFrameStripList::paintEvent(QPaintEvent* event) {
    // Frames may have come or gone since the last pass; never draw from a departed one.
    Sync();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().base());
    const auto [first, last] = GetVisibleRange();
    for (int i = first; i <= last; ++i)
        DrawCell(painter, i);
    if (m_bDragging && m_nDropGap >= 0) {
        const QRect cell = GetCellRect(m_nDropGap);
        painter.setPen(QPen(palette().highlight().color(), 3));
        if (IsHorizontal())
            painter.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom());
        else
            painter.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
    }
}

void CFrameStripList::DrawCell(QPainter& painter, int index) {
    const QRect cell = GetCellRect(index);
    const bool bActive = index == m_nActive;
    if (bActive)
        painter.fillRect(cell, palette().highlight());
    const QPixmap thumb = GetThumb(index);
    const QRect box(cell.left() + PAD, cell.top() + PAD, THUMB_BOX, THUMB_BOX);
    painter.drawPixmap(box.left() + (THUMB_BOX - thumb.width()) / 2,
                       box.top() + (THUMB_BOX - thumb.height()) / 2, thumb);
    if (m_bDragging && index == m_nPressed)
        painter.fillRect(box, QColor(128, 128, 128, 96));

    const QRect text(cell.left() + PAD, box.bottom() + PAD, cell.width() - 2 * PAD,
                     fontMetrics().height());
    const QColor ink = bActive ? palette().highlightedText().color() : palette().text().color();
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, GetNumberText(index));
    // A frame that takes the default time shows it in a fainter ink.
    font.setBold(false);
    painter.setFont(font);
    const bool bOwnTime = m_pView->GetDocument()->GetFrameTime(index) != 0;
    QColor timeInk = ink;
    if (!bOwnTime)
        timeInk.setAlpha(150);
    painter.setPen(timeInk);
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, GetTimeText(index));
}

void CFrameStripList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    if (m_nActive >= 0)
        EnsureVisible(m_nActive);
}

void CFrameStripList::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // While hidden nothing was watched: every kept thumbnail is checked before use.
    ++m_nGeneration;
    m_pWatched = nullptr;
    UpdateScrollBars();
    Sync();
}

void CFrameStripList::scrollContentsBy(int /*dx*/, int /*dy*/) {
    viewport()->update();
}

bool CFrameStripList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_pView) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = GetIndexAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            return true;
        }
        const bool bOwnTime = m_pView->GetDocument()->GetFrameTime(index) != 0;
        QToolTip::showText(help->globalPos(),
                           QString("Frame %1\nTime exposure: %2 hundredths of a second%3")
                               .arg(GetNumberText(index), GetTimeText(index),
                                    bOwnTime ? QString() : QString(" (the default)")),
                           viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// --- click and drag ---------------------------------------------------------------------------

void CFrameStripList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Another button cancels a drag.
        if (m_bDragging) {
            m_bDragging = false;
            m_nPressed = -1;
            viewport()->update();
        }
        return;
    }
    m_nPressed = GetIndexAt(event->position().toPoint());
    m_ptPress = event->position().toPoint();
    m_bDragging = false;
}

void CFrameStripList::mouseMoveEvent(QMouseEvent* event) {
    if (m_nPressed < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    if (!m_bDragging && (pos - m_ptPress).manhattanLength() < QApplication::startDragDistance())
        return;
    m_bDragging = true;
    // Near an end the strip scrolls, so a frame can travel past what is in sight.
    const int along = IsHorizontal() ? pos.x() : pos.y();
    const int length = IsHorizontal() ? viewport()->width() : viewport()->height();
    QScrollBar* bar = IsHorizontal() ? horizontalScrollBar() : verticalScrollBar();
    if (along < AUTO_SCROLL_ZONE)
        bar->setValue(bar->value() - GetStep() / 4);
    else if (along > length - AUTO_SCROLL_ZONE)
        bar->setValue(bar->value() + GetStep() / 4);
    m_nDropGap = GetGapAt(pos);
    viewport()->update();
}

void CFrameStripList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_nPressed < 0)
        return;
    const QPoint pos = event->position().toPoint();
    const int from = m_nPressed;
    const bool bDragging = m_bDragging;
    m_nPressed = -1;
    m_bDragging = false;
    viewport()->update();
    if (!m_pView)
        return;
    if (bDragging) {
        // Dropped outside the strip: nothing moves.
        if (!viewport()->rect().contains(pos))
            return;
        const int gap = GetGapAt(pos);
        m_pView->OnMoveFrame(from, gap > from ? gap - 1 : gap);
    } else if (GetIndexAt(pos) == from) {
        m_pView->GoToFrame(from);
    }
    Sync();
}

// --- the dock ---------------------------------------------------------------------------------

CFrameStrip::CFrameStrip(QWidget* parent) : QDockWidget(QStringLiteral("Frame strip"), parent) {
    setObjectName(QStringLiteral("Frame strip"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setFocusPolicy(Qt::NoFocus);
    m_pList = new CFrameStripList(this);
    setWidget(m_pList);
    // The framework's idle time, as for the status panes: the strip catches up with what
    // the last commands did.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_pList->isVisible())
                m_pList->Sync();
        });
}
