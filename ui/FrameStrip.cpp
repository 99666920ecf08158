// The strip's state and layout: SetView, Sync, the cells' places along the strip, the
// scroll bars, the thumbnails, and the dock that holds the strip. Painting is in
// FrameStripPaint.cpp, mouse, wheel and keys in FrameStripInput.cpp.
#include "FrameStrip.h"

#include "FrameRate.h"
#include "FrameStripMetrics.h"
#include "ImageBridge.h"
#include "MemoryThumbnail.h"
#include "TavimoroView.h"

#include <QAbstractEventDispatcher>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

using namespace frame_strip;

namespace {

// Tells a changed picture from its thumbnail's: xor then multiply by an odd number is a
// bijection at every step, so pictures that differ in a single 8-byte word never share a
// hash. A 1024 × 1024 frame is hashed in some ten microseconds.
std::uint64_t HashPicture(const CBitmap& bitmap) {
    const std::uint8_t* bits = bitmap.GetBits();
    const std::size_t size = bitmap.GetByteSize();
    // The byte count is mixed into the seed, so two pictures of different sizes start from
    // different hashes even where their leading bytes agree.
    std::uint64_t hash = 0xCBF29CE484222325ull ^ size;
    std::size_t i = 0;
    // Whole 8-byte words go first, copied out with memcpy so the bits need no 64-bit alignment;
    // the tail of fewer than eight bytes is folded in one byte at a time below.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bits + i, 8);
        hash = (hash ^ word) * 0x100000001B3ull;
    }
    for (; i < size; ++i)
        hash = (hash ^ bits[i]) * 0x100000001B3ull;
    return hash;
}

// Scales the animation into a THUMB_BOX square and keeps its proportions: the longer side gets
// THUMB_BOX and the shorter side never drops below 2 pixels. An empty or negative size gets the
// whole square. For a 640 × 480 animation the height is THUMB_BOX * 480 / 640, rounded down by
// integer division.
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
    // A click gives the strip the keyboard, so arrows, Delete and the frame clipboard keys
    // act on its frames; the canvas has it back with a click there.
    setFocusPolicy(Qt::StrongFocus);
    // The viewport is marked as painting every pixel itself, so Qt does not clear it before each
    // paint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The cursor tells where a cell's time edge can be grabbed.
    viewport()->setMouseTracking(true);
    // Only the bar along the strip's running direction is ever used; UpdateScrollBars swaps these
    // two policies when the strip turns taller than wide.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // This timer runs only while UpdateAutoScroll keeps it going for a drag held near an end of
    // the strip.
    m_autoScroll.setInterval(AUTO_SCROLL_INTERVAL_MS);
    connect(&m_autoScroll, &QTimer::timeout, this, &CFrameStripList::OnAutoScrollTick);
}

// A press in progress is forgotten first, because its indices belong to the old document. Every
// cache keyed by the old frames' pictures is then cleared. Emptying m_frames makes Sync see a
// change of order and rebuild the frames, the times, the rate and the generation from the new
// view.
void CFrameStripList::SetView(CTavimoroView* view) {
    EndPress();
    m_pView = view;
    m_frames.clear();
    m_thumbs.clear();
    m_pWatched = nullptr;
    m_nActive = -1;
    m_selection.clear();
    m_nAnchor = -1;
    m_ownTimes.clear();
    m_nThumbsMade = 0;
    m_thumbSize = FitThumb(view ? view->GetDocument()->GetAnimSize() : CSize{0, 0});
    UpdateLayout();
    Sync();
    viewport()->update();
}

void CFrameStripList::SetCellsFollowTime(bool bOn) {
    // Returning early spares a relayout and a scroll when the option is already set.
    if (bOn == m_bCellsFollowTime)
        return;
    m_bCellsFollowTime = bOn;
    UpdateLayout();
    // The active cell's length and place along the strip changed, so it is brought back into
    // sight.
    if (m_nActive >= 0)
        EnsureVisible(m_nActive);
    viewport()->update();
}

// A frame without a thumbnail counts as unchanged, because GetThumb makes one when the frame is
// painted. On a hash mismatch the entry goes, so the next GetThumb makes it again. On a match the
// entry is stamped with this generation, so GetThumb does not hash the picture a second time.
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
    // A change in count already means a new order; otherwise the pictures' addresses are compared
    // one by one until the first difference.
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
        // A new frame may reuse a departed frame's address, so from now on every kept thumbnail
        // must pass a hash check before it is shown.
        ++m_nGeneration;
        bChanged = true;
    }
    const CTavimoroDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
    // The size hint includes the band's thickness, so it is asked for again whenever the wave
    // reports a change.
    if (m_wave.Update(doc ? doc->GetSound() : nullptr, doc ? doc->GetSoundStartHundredths() : 0)) {
        // The band comes or goes across the strip.
        updateGeometry();
        bChanged = true;
    }
    // The last entry is the default time, so a change to the default alone also triggers a
    // relayout and a new rate text.
    std::vector<int> times = GetOwnTimes();
    if (bOrder || times != m_ownTimes) {
        m_ownTimes = std::move(times);
        m_strRate = m_pView ? GetFrameRateText(*m_pView->GetDocument()) : QString();
        UpdateLayout();
        bChanged = true;
    }

    // An active index at or past the frame count gives -1, so the frame lookup below never reads
    // past m_frames.
    const int active = m_pView && m_pView->m_nFrame < count ? m_pView->m_nFrame : -1;
    const CBitmap* activeBitmap =
        active >= 0 ? m_frames[static_cast<std::size_t>(active)] : nullptr;
    // Only the active frame is edited; the one active at the last pass may have been edited
    // by the command that left it (a selection landing on it, a stroke ended).
    if (m_pWatched && m_pWatched != activeBitmap)
        bChanged |= CheckThumb(m_pWatched);
    if (activeBitmap)
        bChanged |= CheckThumb(activeBitmap);
    // This is kept for the next pass, which checks it even if another frame has become active by
    // then.
    m_pWatched = activeBitmap;

    if (active != m_nActive) {
        m_nActive = active;
        // A drag in progress scrolls only where the pointer takes it.
        if (active >= 0 && m_ePress == PRESS_NONE)
            EnsureVisible(active);
        bChanged = true;
    }
    // Indices outside the frames are dropped, so the painting and input code never see a stale
    // one.
    std::vector<int> selection;
    if (m_pView)
        for (int i : m_pView->GetFrameSelection())
            if (i >= 0 && i < count)
                selection.push_back(i);
    if (selection != m_selection) {
        m_selection = std::move(selection);
        bChanged = true;
    }
    // A selection of one frame, or an anchor gone with its frame: Shift extends from the
    // active frame.
    if (m_selection.size() <= 1 || m_nAnchor < 0 || m_nAnchor >= count)
        m_nAnchor = active;
    if (bChanged)
        viewport()->update();
}

// Holds one entry per frame, then the default time. Comparing two of these vectors catches a
// change to any frame's own time or to the default.
std::vector<int> CFrameStripList::GetOwnTimes() const {
    std::vector<int> times;
    if (!m_pView)
        return times;
    const CTavimoroDoc& doc = *m_pView->GetDocument();
    const int count = doc.GetFrameCount();
    times.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        times.push_back(doc.GetFrameTime(i));
    times.push_back(doc.GetDefaultTime());
    return times;
}

int CFrameStripList::GetShownTime(int index) const {
    // The last entry is the default, so valid indices stop one short of the size. Before the first
    // Sync the vector is empty and every index gives 0.
    if (index < 0 || index + 1 >= static_cast<int>(m_ownTimes.size()))
        return 0;
    const int own = m_ownTimes[static_cast<std::size_t>(index)];
    return own != 0 ? own : m_ownTimes.back();
}

// --- geometry ---------------------------------------------------------------------------------

bool CFrameStripList::IsHorizontal() const {
    // A square strip counts as horizontal.
    return width() >= height();
}

QSize CFrameStripList::GetCellSize() const {
    return {THUMB_BOX + 2 * PAD, THUMB_BOX + fontMetrics().height() + 3 * PAD};
}

int CFrameStripList::GetBaseLength() const {
    return m_bLayoutHorizontal ? GetCellSize().width() : GetCellSize().height();
}

int CFrameStripList::GetRulerThickness() const {
    // A vertical ruler is made wide enough for four digits plus a margin.
    return m_bLayoutHorizontal ? fontMetrics().height() + 4
                               : fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8;
}

int CFrameStripList::GetWaveThickness() const {
    return m_wave.HasSound() ? WAVE_THICKNESS : 0;
}

double CFrameStripList::GetTimeScale() const {
    const int defaultTime = m_ownTimes.empty() ? 0 : m_ownTimes.back();
    // The default time maps to the base length. For example, with a base of 80 pixels and a
    // default of 10 hundredths, the scale is 8 pixels per hundredth. The max keeps an empty or
    // zero default from dividing by zero.
    return static_cast<double>(GetBaseLength()) / std::max(1, defaultTime);
}

int CFrameStripList::GetOffset() const {
    return m_bLayoutHorizontal ? horizontalScrollBar()->value() : verticalScrollBar()->value();
}

int CFrameStripList::GetViewLength() const {
    return m_bLayoutHorizontal ? viewport()->width() : viewport()->height();
}

// Builds running sums of cell lengths. With the numbers above, a frame of 5 hundredths gets 40
// pixels, clamped to between MIN_CELL_LENGTH and MAX_CELL_FACTOR times the base. Cells {10, 5, 10}
// give starts {0, 80, 120, 200}.
void CFrameStripList::UpdateLayout() {
    m_bLayoutHorizontal = IsHorizontal();
    const int count = static_cast<int>(m_frames.size());
    const int base = GetBaseLength();
    const double scale = GetTimeScale();
    // There are count + 1 entries, so the last one is the strip's whole length and cell i spans
    // starts[i] to starts[i+1].
    m_cellStarts.assign(static_cast<std::size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
        int length = base;
        if (m_bCellsFollowTime)
            length = std::clamp(static_cast<int>(std::lround(GetShownTime(i) * scale)),
                                MIN_CELL_LENGTH, MAX_CELL_FACTOR * base);
        m_cellStarts[static_cast<std::size_t>(i) + 1] =
            m_cellStarts[static_cast<std::size_t>(i)] + length;
    }
    UpdateScrollBars();
}

QRect CFrameStripList::GetRulerRect() const {
    const int thickness = GetRulerThickness();
    return m_bLayoutHorizontal ? QRect(0, 0, viewport()->width(), thickness)
                               : QRect(0, 0, thickness, viewport()->height());
}

QRect CFrameStripList::GetCellRect(int index) const {
    if (m_cellStarts.empty())
        return {};
    const int count = static_cast<int>(m_frames.size());
    // An index equal to the count gives the place just past the last cell, with the usual length.
    index = std::clamp(index, 0, count);
    const auto i = static_cast<std::size_t>(index);
    const int start = m_cellStarts[i] - GetOffset();
    const int length = index < count ? m_cellStarts[i + 1] - m_cellStarts[i] : GetBaseLength();
    const QSize cell = GetCellSize();
    const int ruler = GetRulerThickness();
    return m_bLayoutHorizontal ? QRect(start, ruler, length, cell.height())
                               : QRect(ruler, start, cell.width(), length);
}

QRect CFrameStripList::GetWaveRect(int index) const {
    const int thickness = GetWaveThickness();
    if (thickness == 0 || index < 0 || index >= static_cast<int>(m_frames.size()))
        return {};
    const QRect cell = GetCellRect(index);
    return m_bLayoutHorizontal ? QRect(cell.left(), cell.bottom() + 1, cell.width(), thickness)
                               : QRect(cell.right() + 1, cell.top(), thickness, cell.height());
}

// Sums the shown times of every frame before this one, so the cost grows with the index. For
// example, with times {10, 10, 5} and a sound starting at 15, frame 2 begins at 20 - 15 = 5.
std::pair<int, int> CFrameStripList::GetSoundStretch(int index) const {
    int start = 0;
    for (int i = 0; i < index; ++i)
        start += GetShownTime(i);
    return {start - m_wave.GetStartHundredths(), GetShownTime(index)};
}

int CFrameStripList::GetIndexAlong(int along) const {
    if (m_frames.empty())
        return -1;
    // upper_bound finds the first start past `along`, and the cell just before it holds `along`.
    // With starts {0, 80, 120, 200} and along 100, it points at 120 (entry 2), giving frame 1. The
    // clamp maps points before 0 or past the end onto the first or last frame.
    const auto it = std::upper_bound(m_cellStarts.begin(), m_cellStarts.end(), along);
    const int index = static_cast<int>(it - m_cellStarts.begin()) - 1;
    return std::clamp(index, 0, static_cast<int>(m_frames.size()) - 1);
}

int CFrameStripList::GetIndexAt(QPoint pos) const {
    if (m_cellStarts.empty())
        return -1;
    const int along = GetAlong(pos) + GetOffset();
    const int across = (m_bLayoutHorizontal ? pos.y() : pos.x()) - GetRulerThickness();
    const QSize cell = GetCellSize();
    // The across test leaves out the ruler and the sound band, so only the cells themselves count
    // as hits.
    if (along < 0 || along >= m_cellStarts.back() || across < 0 ||
        across >= (m_bLayoutHorizontal ? cell.height() : cell.width()))
        return -1;
    return GetIndexAlong(along);
}

int CFrameStripList::GetTimeEdgeAt(QPoint pos) const {
    if (!m_bCellsFollowTime || GetIndexAt(pos) < 0)
        return -1;
    const int along = GetAlong(pos) + GetOffset();
    const int index = GetIndexAlong(along);
    const auto i = static_cast<std::size_t>(index);
    // The grip reaches TIME_EDGE_GRIP pixels back from the cell's far edge.
    if (m_cellStarts[i + 1] - along <= TIME_EDGE_GRIP)
        return index;
    // Just past an edge still grabs it: the frame before.
    if (index > 0 && along - m_cellStarts[i] < TIME_EDGE_GRIP)
        return index - 1;
    return -1;
}

// Each cell's midpoint decides which gap a point falls in. For a cell spanning 80 to 120, along 90
// gives gap 1 and along 110 gives gap 2.
int CFrameStripList::GetGapAt(QPoint pos) const {
    if (m_frames.empty())
        return 0;
    const int along = GetAlong(pos) + GetOffset();
    if (along < 0)
        return 0;
    if (along >= m_cellStarts.back())
        return static_cast<int>(m_frames.size());
    const int index = GetIndexAlong(along);
    const auto i = static_cast<std::size_t>(index);
    return along < (m_cellStarts[i] + m_cellStarts[i + 1]) / 2 ? index : index + 1;
}

std::pair<int, int> CFrameStripList::GetVisibleRange() const {
    const int length = GetViewLength();
    if (m_frames.empty() || length <= 0)
        return {0, -1};
    const int offset = GetOffset();
    // The last pixel in sight is offset + length - 1, so a cell that only touches the far end is
    // left out.
    return {GetIndexAlong(offset), GetIndexAlong(offset + length - 1)};
}

void CFrameStripList::UpdateScrollBars() {
    const bool bHorizontal = m_bLayoutHorizontal;
    setHorizontalScrollBarPolicy(bHorizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(bHorizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const int total = m_cellStarts.empty() ? 0 : m_cellStarts.back();
    const int length = GetViewLength();
    QScrollBar* bar = bHorizontal ? horizontalScrollBar() : verticalScrollBar();
    QScrollBar* other = bHorizontal ? verticalScrollBar() : horizontalScrollBar();
    // The range stops where the strip's end meets the viewport's end; a strip shorter than the
    // view cannot scroll.
    bar->setRange(0, std::max(0, total - length));
    bar->setPageStep(std::max(1, length));
    bar->setSingleStep(GetBaseLength());
    // The crosswise bar gets an empty range, so it never scrolls the strip sideways.
    other->setRange(0, 0);
}

void CFrameStripList::EnsureVisible(int index) {
    if (index < 0 || index >= static_cast<int>(m_frames.size()))
        return;
    QScrollBar* bar = m_bLayoutHorizontal ? horizontalScrollBar() : verticalScrollBar();
    const int length = GetViewLength();
    const int start = m_cellStarts[static_cast<std::size_t>(index)];
    const int end = m_cellStarts[static_cast<std::size_t>(index) + 1];
    // A cell longer than the strip shows its beginning, where the picture is.
    if (start < bar->value() || end - start > length)
        bar->setValue(start);
    else if (end > bar->value() + length)
        bar->setValue(end - length);
}

QSize CFrameStripList::sizeHint() const {
    const QSize cell = GetCellSize();
    // The strip asks for eight cells along its length. Its height adds the horizontal ruler (font
    // height + 4), the sound band, the scroll bar and the frame around it.
    return {cell.width() * 8, cell.height() + GetWaveThickness() + fontMetrics().height() + 4 +
                                  horizontalScrollBar()->sizeHint().height() + 2 * frameWidth()};
}

QSize CFrameStripList::minimumSizeHint() const {
    const QSize cell = GetCellSize();
    return {cell.width() + 2 * frameWidth(),
            cell.height() + GetWaveThickness() + fontMetrics().height() + 4 +
                horizontalScrollBar()->sizeHint().height() + 2 * frameWidth()};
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
    // An entry from an older generation is checked against its frame's picture once. After that it
    // is trusted until the next generation.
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
        // Counts thumbnails made since SetView, so the cost of laziness can be observed.
        ++m_nThumbsMade;
    }
    return it->second.pixmap;
}

void CFrameStripList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Turned between wider and taller, the cells' lengths run the other way.
    if (IsHorizontal() != m_bLayoutHorizontal)
        UpdateLayout();
    else
        UpdateScrollBars();
    if (m_nActive >= 0)
        EnsureVisible(m_nActive);
}

void CFrameStripList::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // While hidden nothing was watched: every kept thumbnail is checked before use.
    ++m_nGeneration;
    m_pWatched = nullptr;
    UpdateLayout();
    Sync();
}

void CFrameStripList::scrollContentsBy(int /*dx*/, int /*dy*/) {
    // Every rectangle is placed from GetOffset, so nothing is shifted in place; the whole viewport
    // is simply repainted at the new offset.
    viewport()->update();
}

// --- the dock ---------------------------------------------------------------------------------

CFrameStrip::CFrameStrip(QWidget* parent) : QDockWidget(QStringLiteral("Frame strip"), parent) {
    setObjectName(QStringLiteral("Frame strip"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    // The dock takes no focus itself; the list inside it takes the keyboard on a click.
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
