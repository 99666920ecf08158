// The frame strip's input: clicks that select, drags that move frames, a cell's time edge
// and the ruler's scrub, the timer that scrolls a drag held near an end, the wheel, the keys
// and the right button's menu. Every change goes through the view.
#include "FrameStrip.h"

#include "CommandIds.h"
#include "FrameStripMetrics.h"
#include "TavimoroView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace frame_strip;

namespace {

// The strip's own keys, taken before the window's shortcuts while the strip has the focus.
struct CStripKey {
    // Compared against KeyOf's result, so the keypad flag is already gone, but every other
    // modifier must match exactly: Ctrl+Shift+V matches no entry.
    QKeyCombination key;
    int nCommand; // 0: a move of the active frame
};

// FindStripKey searches this list in order, so a combination listed twice would only ever reach
// its first entry. The Shift variants take the same branch in keyPressEvent as the plain keys and
// only turn on extending the selection.
const CStripKey STRIP_KEYS[] = {
    {QKeyCombination(Qt::Key_Left), 0},
    {QKeyCombination(Qt::Key_Right), 0},
    {QKeyCombination(Qt::Key_Up), 0},
    {QKeyCombination(Qt::Key_Down), 0},
    {QKeyCombination(Qt::Key_Home), 0},
    {QKeyCombination(Qt::Key_End), 0},
    {QKeyCombination(Qt::SHIFT, Qt::Key_Left), 0},
    {QKeyCombination(Qt::SHIFT, Qt::Key_Right), 0},
    {QKeyCombination(Qt::SHIFT, Qt::Key_Up), 0},
    {QKeyCombination(Qt::SHIFT, Qt::Key_Down), 0},
    {QKeyCombination(Qt::SHIFT, Qt::Key_Home), 0},
    {QKeyCombination(Qt::SHIFT, Qt::Key_End), 0},
    {QKeyCombination(Qt::Key_Delete), ID_FRAME_DELETE},
    {QKeyCombination(Qt::CTRL, Qt::Key_D), ID_FRAME_DUPLICATE},
    {QKeyCombination(Qt::CTRL, Qt::Key_C), ID_FRAME_COPY},
    {QKeyCombination(Qt::CTRL, Qt::Key_X), ID_FRAME_CUT},
    {QKeyCombination(Qt::CTRL, Qt::Key_V), ID_FRAME_PASTE},
};

// The key without the keypad's flag, so the keypad's arrows and Del count too.
QKeyCombination KeyOf(const QKeyEvent* event) {
    return QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
}

// A linear search that returns nullptr when the combination is not one of the strip's keys, which
// lets keyPressEvent pass the event on to the base class.
const CStripKey* FindStripKey(const QKeyEvent* event) {
    const QKeyCombination key = KeyOf(event);
    for (const CStripKey& entry : STRIP_KEYS)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

// Returns every frame from the lower to the higher of a and b, both included and ascending, so the
// order of the ends does not matter. RangeOf(5, 2) gives 2, 3, 4, 5, and the result is never
// empty.
std::vector<int> RangeOf(int a, int b) {
    std::vector<int> frames;
    for (int i = std::min(a, b); i <= std::max(a, b); ++i)
        frames.push_back(i);
    return frames;
}

} // namespace

// Without a view this is false, so the window's shortcuts keep these keys while the strip has
// nothing to act on.
bool CFrameStripList::IsStripKey(const QKeyEvent* event) const {
    return m_pView && FindStripKey(event);
}

bool CFrameStripList::event(QEvent* event) {
    // Accepting ShortcutOverride makes Qt deliver the key to keyPressEvent instead of firing a
    // window shortcut with the same keys. Ctrl+C, for example, then copies frames rather than
    // running the window's copy.
    if (event->type() == QEvent::ShortcutOverride && IsStripKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool CFrameStripList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_pView) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = GetIndexAt(help->pos());
        // Over empty space the tip is hidden and the event still counts as handled, so a tip from
        // an earlier cell does not linger.
        if (index < 0) {
            QToolTip::hideText();
            return true;
        }
        // A stored time of 0 means the frame takes the animation's default, and the tip says so.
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

// --- selection --------------------------------------------------------------------------------

void CFrameStripList::OnClickFrame(int index, Qt::KeyboardModifiers modifiers) {
    // This works on a copy. With no explicit selection, the active frame counts as the selection,
    // so Ctrl-clicking another frame leaves both selected.
    std::vector<int> selection = m_selection;
    if (selection.empty() && m_nActive >= 0)
        selection.push_back(m_nActive);
    const bool bShift = modifiers & Qt::ShiftModifier;
    const bool bControl = modifiers & Qt::ControlModifier;
    if (bShift) {
        // Without an anchor, the clicked frame is its own anchor and the range is just that frame.
        // The anchor is not moved, so a later Shift-click measures from the same frame. With Ctrl,
        // the old selection is appended, and the list passed on may then hold a frame twice.
        const int anchor = m_nAnchor >= 0 ? m_nAnchor : index;
        std::vector<int> frames = RangeOf(anchor, index);
        if (bControl)
            frames.insert(frames.end(), selection.begin(), selection.end());
        m_pView->SelectFrames(std::move(frames), index);
    } else if (bControl) {
        // Ctrl-clicking the only selected frame changes nothing, because a selection is never left
        // empty.
        const auto it = std::find(selection.begin(), selection.end(), index);
        if (it == selection.end()) {
            selection.push_back(index);
            m_pView->SelectFrames(std::move(selection), index);
            m_nAnchor = index;
        } else if (selection.size() > 1) {
            // The active frame is always selected: taking it out hands the part to the
            // nearest frame left in the selection.
            selection.erase(it);
            // Removing a frame that is not active keeps the active one. Example: the selection is
            // 2, 5, 9 with 5 active, and 5 is Ctrl-clicked. What is left is 2 and 9, at distances
            // 3 and 4, so 2 becomes active. On a tie, min_element keeps the earlier entry.
            int active = m_nActive;
            if (index == m_nActive)
                active =
                    *std::min_element(selection.begin(), selection.end(), [index](int a, int b) {
                        return std::abs(a - index) < std::abs(b - index);
                    });
            m_pView->SelectFrames(std::move(selection), active);
        }
    } else {
        m_pView->SelectFrames({index}, index);
        m_nAnchor = index;
    }
    Sync();
}

void CFrameStripList::OnKeyToFrame(int index, bool bExtend) {
    // The keys can pass -1 or count here. Clamping holds the active frame at the ends, so Left on
    // frame 0 stays on 0.
    const int count = static_cast<int>(m_frames.size());
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (bExtend) {
        // Shift extends from the anchor and leaves the anchor where it is, so repeated
        // Shift+arrows grow or shrink the same range.
        m_pView->SelectFrames(RangeOf(m_nAnchor >= 0 ? m_nAnchor : index, index), index);
    } else {
        m_pView->SelectFrames({index}, index);
        m_nAnchor = index;
    }
    Sync();
}

// The command runs only when the view reports it enabled, so the key for a disabled command does
// nothing.
void CFrameStripList::RunCommand(int id) {
    if (m_pView && m_pView->IsCommandEnabled(id))
        m_pView->OnCommand(id);
    Sync();
}

// --- the mouse --------------------------------------------------------------------------------

void CFrameStripList::mousePressEvent(QMouseEvent* event) {
    // Focus is taken first, even for other buttons, so the keys that follow reach keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        // Another button cancels a move; a time drag or a scrub goes on to its release.
        if (m_ePress == PRESS_FRAME) {
            EndPress();
            viewport()->update();
        }
        return;
    }
    if (!m_pView)
        return;
    // A release this strip never saw (a window took the mouse) ends the press before.
    FinishPress();
    Sync();
    const QPoint pos = event->position().toPoint();
    // m_ptLast holds the latest pointer position, which lets the auto-scroll timer and the wheel
    // recompute the drop gap or the scrub while the pointer is still.
    m_ptPress = m_ptLast = pos;
    m_bDragging = false;
    // The order of the tests settles overlaps: the ruler wins over a time edge, and a time edge
    // wins over the body of a cell. A press that matches none of them leaves m_ePress at
    // PRESS_NONE, as FinishPress set it.
    if (GetRulerRect().contains(pos) && !m_frames.empty()) {
        m_ePress = PRESS_RULER;
        // Resetting to -1 makes the first OnScrubMove always scrub, even to the frame the last
        // scrub ended on.
        m_nScrubbed = -1;
        OnScrubMove(pos);
    } else if (const int edge = GetTimeEdgeAt(pos); edge >= 0) {
        m_ePress = PRESS_TIME;
        m_nPressed = edge;
        // The frame being timed becomes the active one, so the Duration field follows it.
        if (edge != m_pView->m_nFrame)
            m_pView->SelectFrames({edge}, edge);
        // m_nTimeAtPress is the base each drag step measures from, while m_nTimeShown is what the
        // cell shows during the drag.
        m_nTimeAtPress = m_nTimeShown = GetShownTime(edge);
        m_bTimeChanged = false;
        viewport()->update();
    } else if (const int index = GetIndexAt(pos); index >= 0) {
        // A press on a cell only records the frame. Selecting waits for the release, so a drag can
        // move the frame without selecting it first.
        m_ePress = PRESS_FRAME;
        m_nPressed = index;
    }
}

void CFrameStripList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // If the left button is no longer held, its release went elsewhere. The press then ends the
    // way a release would (a changed time is committed, a scrub is ended), and this move is
    // handled as a hover.
    if (m_ePress != PRESS_NONE && !(event->buttons() & Qt::LeftButton))
        FinishPress();
    if (m_ePress == PRESS_NONE) {
        if (GetTimeEdgeAt(pos) >= 0)
            viewport()->setCursor(m_bLayoutHorizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    m_ptLast = pos;
    switch (m_ePress) {
    case PRESS_FRAME:
        // A frame drag starts only once the pointer has travelled the platform's drag distance
        // from the press. After that it stays a drag, even if the pointer comes back.
        if (!m_bDragging && (pos - m_ptPress).manhattanLength() < QApplication::startDragDistance())
            return;
        m_bDragging = true;
        OnDragMove(pos);
        UpdateAutoScroll(pos);
        break;
    case PRESS_TIME:
        OnTimeDragMove(pos);
        break;
    // Scrubbing auto-scrolls like a frame drag does, while a time drag never scrolls.
    case PRESS_RULER:
        OnScrubMove(pos);
        UpdateAutoScroll(pos);
        break;
    case PRESS_NONE:
        break;
    }
}

void CFrameStripList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_ePress == PRESS_NONE)
        return;
    const QPoint pos = event->position().toPoint();
    // The press state is copied before EndPress clears it, so the actions below see the press as
    // it was.
    const EPress press = m_ePress;
    const int pressed = m_nPressed;
    const bool bDragging = m_bDragging;
    const bool bTimeChanged = m_bTimeChanged;
    const int time = m_nTimeShown;
    EndPress();
    viewport()->update();
    if (!m_pView)
        return;
    switch (press) {
    case PRESS_FRAME:
        if (bDragging) {
            // Dropped outside the strip: nothing moves.
            if (!viewport()->rect().contains(pos))
                break;
            const int gap = GetGapAt(pos);
            // Dragging a frame that belongs to a selection of several moves the whole selection.
            // binary_search relies on m_selection being kept sorted.
            const bool bRange = m_selection.size() > 1 &&
                                std::binary_search(m_selection.begin(), m_selection.end(), pressed);
            if (bRange)
                m_pView->OnMoveFrames(gap);
            else
                m_pView->OnMoveFrame(pressed, gap > pressed ? gap - 1 : gap);
        } else if (GetIndexAt(pos) == pressed) {
            OnClickFrame(pressed, event->modifiers());
        }
        break;
    case PRESS_TIME:
        // The time is passed with true only once, at release and only if it changed; each live
        // step during the drag passed false.
        if (bTimeChanged)
            m_pView->SetFrameTimeLive(pressed, time, true);
        break;
    case PRESS_RULER:
        m_pView->EndScrub();
        break;
    case PRESS_NONE:
        break;
    }
    Sync();
}

// Ends a press whose release never came, keeping what it did: a changed time is committed and a
// scrub is ended, just as mouseReleaseEvent would do. A frame drag is dropped and nothing moves.
void CFrameStripList::FinishPress() {
    if (m_pView && m_ePress == PRESS_TIME && m_bTimeChanged)
        m_pView->SetFrameTimeLive(m_nPressed, m_nTimeShown, true);
    else if (m_pView && m_ePress == PRESS_RULER)
        m_pView->EndScrub();
    EndPress();
    viewport()->update();
}

// Clears all press state without touching the view, so callers must commit anything first.
// Stopping the timer here keeps it from ticking after the press.
void CFrameStripList::EndPress() {
    m_autoScroll.stop();
    m_nAutoScrollSpeed = 0;
    m_ePress = PRESS_NONE;
    m_nPressed = -1;
    m_bDragging = false;
    m_nDropGap = -1;
    m_bTimeChanged = false;
    m_nScrubbed = -1;
}

void CFrameStripList::OnDragMove(QPoint pos) {
    m_nDropGap = GetGapAt(pos);
    viewport()->update();
}

void CFrameStripList::OnTimeDragMove(QPoint pos) {
    // One hundredth for every so many pixels the edge travels, however long the cell.
    const int travelled = GetAlong(pos) - GetAlong(m_ptPress);
    const int time =
        std::clamp(m_nTimeAtPress + static_cast<int>(std::lround(travelled / GetTimeScale())), 1,
                   MAX_FRAME_TIME);
    // Only a change of a whole hundredth reaches the view, so jitter within one step costs
    // nothing.
    if (time == m_nTimeShown)
        return;
    m_nTimeShown = time;
    m_bTimeChanged = true;
    m_pView->SetFrameTimeLive(m_nPressed, time, false);
    Sync();
}

void CFrameStripList::OnScrubMove(QPoint pos) {
    // GetOffset adds the scroll position, so the index refers to content rather than the viewport.
    // Outside any frame (an index below 0), the scrub stays on its last frame.
    const int index = GetIndexAlong(GetAlong(pos) + GetOffset());
    if (index < 0 || index == m_nScrubbed)
        return;
    m_nScrubbed = index;
    m_pView->ScrubToFrame(index);
    Sync();
}

// --- scrolling --------------------------------------------------------------------------------

void CFrameStripList::UpdateAutoScroll(QPoint pos) {
    // With a zone of 32 and a step of 24: at along 10, depth is -22 and the step is 22*24/32 = 16.
    // At along 31, the step is 24/32 = 0, raised to 1. Far past the start, depth is clamped to
    // -96, giving 72.
    const int along = GetAlong(pos);
    const int length = GetViewLength();
    // How deep into the zone the pointer is; past the edge counts on, up to three zones.
    int depth = 0;
    if (along < AUTO_SCROLL_ZONE)
        depth = -(AUTO_SCROLL_ZONE - along);
    else if (along > length - AUTO_SCROLL_ZONE)
        depth = along - (length - AUTO_SCROLL_ZONE);
    depth = std::clamp(depth, -3 * AUTO_SCROLL_ZONE, 3 * AUTO_SCROLL_ZONE);
    if (depth == 0) {
        m_nAutoScrollSpeed = 0;
        m_autoScroll.stop();
        return;
    }
    const int step = std::max(1, std::abs(depth) * AUTO_SCROLL_MAX_STEP / AUTO_SCROLL_ZONE);
    m_nAutoScrollSpeed = depth < 0 ? -step : step;
    // The timer keeps scrolling while the pointer rests in the zone; each move only changes the
    // speed.
    if (!m_autoScroll.isActive())
        m_autoScroll.start();
}

void CFrameStripList::OnAutoScrollTick() {
    // A press that has ended, or a pointer that has left the zone, stops the timer at its next
    // tick.
    if (m_nAutoScrollSpeed == 0 || m_ePress == PRESS_NONE) {
        m_autoScroll.stop();
        return;
    }
    // The dock closed under the drag: nothing more scrolls or moves.
    if (!isVisible()) {
        FinishPress();
        return;
    }
    QScrollBar* bar = m_bLayoutHorizontal ? horizontalScrollBar() : verticalScrollBar();
    // QScrollBar clamps the value to its range, so scrolling stops at either end even while the
    // timer runs.
    bar->setValue(bar->value() + m_nAutoScrollSpeed);
    // What lies under the still pointer changed with the scroll.
    if (m_ePress == PRESS_FRAME)
        OnDragMove(m_ptLast);
    else if (m_ePress == PRESS_RULER)
        OnScrubMove(m_ptLast);
}

void CFrameStripList::wheelEvent(QWheelEvent* event) {
    // The strip scrolls only along itself, so the wheel's turn either way (Shift, a tilt or a
    // touchpad's sideways stroke) scrolls it along.
    double pixels = 0;
    // Pixel deltas from touchpads are used as they are. Angle deltas come in eighths of a degree,
    // 120 per notch. One notch with 3 wheel lines and a base length of 72 scrolls 120/120*3*72/3 =
    // 72 pixels.
    const QPoint fine = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    if (!fine.isNull())
        pixels = fine.y() != 0 ? fine.y() : fine.x();
    else
        pixels = (angle.y() != 0 ? angle.y() : angle.x()) / 120.0 *
                 QApplication::wheelScrollLines() * GetBaseLength() / 3.0;
    // Fractions carry over in m_dWheelRest, so many small steps add up instead of each one
    // truncating to 0. The cast truncates toward zero, leaving a remainder with the same sign as
    // the turn.
    m_dWheelRest += pixels;
    const int whole = static_cast<int>(m_dWheelRest);
    m_dWheelRest -= whole;
    QScrollBar* bar = m_bLayoutHorizontal ? horizontalScrollBar() : verticalScrollBar();
    // Turned away from the user, the wheel goes back towards the first frame.
    bar->setValue(bar->value() - whole);
    // During a frame drag, the gap under the still pointer changes with the scroll.
    if (m_ePress == PRESS_FRAME && m_bDragging)
        OnDragMove(m_ptLast);
    event->accept();
}

// --- keys and the menu ------------------------------------------------------------------------

void CFrameStripList::keyPressEvent(QKeyEvent* event) {
    const CStripKey* key = m_pView ? FindStripKey(event) : nullptr;
    if (!key) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    // Command keys leave the selection as it is and let the command act on it.
    if (key->nCommand != 0) {
        RunCommand(key->nCommand);
        return;
    }
    Sync();
    const int count = static_cast<int>(m_frames.size());
    // With no active frame (-1), Right gives 0 and Left gives -1, which OnKeyToFrame clamps to 0.
    // End on an empty strip gives -1, and OnKeyToFrame returns early for it.
    int index = m_nActive;
    // key() ignores the modifiers, so Shift+arrow lands in the same case, and only the extend flag
    // below differs.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        --index;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        ++index;
        break;
    case Qt::Key_Home:
        index = 0;
        break;
    case Qt::Key_End:
        index = count - 1;
        break;
    default:
        break;
    }
    OnKeyToFrame(index, event->modifiers() & Qt::ShiftModifier);
}

void CFrameStripList::contextMenuEvent(QContextMenuEvent* event) {
    // No menu opens during a press or when no actions were given.
    if (!m_pView || m_ePress != PRESS_NONE || m_contextActions.isEmpty())
        return;
    Sync();
    // A frame outside the selection is picked first, so the menu acts on what was clicked.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        const int index = GetIndexAt(event->pos());
        if (index >= 0 && !std::binary_search(m_selection.begin(), m_selection.end(), index))
            OnClickFrame(index, Qt::NoModifier);
    }
    // exec blocks until the menu closes; the chosen action runs through its own connections before
    // exec returns.
    QMenu menu(this);
    menu.addActions(m_contextActions);
    menu.exec(event->globalPos());
    Sync();
}
