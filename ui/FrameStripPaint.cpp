// Painting the frame strip: the ruler of frame numbers with the frame rate, and each cell
// with its thumbnail, number and time, the selection and the active frame in the highlight,
// and the sound under each cell.
#include "FrameStrip.h"

#include "FrameStripMetrics.h"
#include "TavimoroView.h"
#include "ToolIcons.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

using namespace frame_strip;

namespace {

// The thumbnail inside its box, shrunk to fit a box smaller than itself.
QRect FitInto(QSize thumb, const QRect& box) {
    QSize size = thumb;
    if (size.width() > box.width() || size.height() > box.height())
        size = thumb.scaled(box.size(), Qt::KeepAspectRatio);
    return {box.left() + (box.width() - size.width()) / 2,
            box.top() + (box.height() - size.height()) / 2, size.width(), size.height()};
}

} // namespace

void CFrameStripList::paintEvent(QPaintEvent* event) {
    // Frames may have come or gone since the last pass; never draw from a departed one.
    Sync();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().base());
    const auto [first, last] = GetVisibleRange();
    for (int i = first; i <= last; ++i) {
        DrawCell(painter, i);
        DrawWave(painter, i);
    }
    if (m_bDragging && m_nDropGap >= 0) {
        const QRect cell = GetCellRect(m_nDropGap);
        painter.setPen(QPen(palette().highlight().color(), 3));
        if (m_bLayoutHorizontal)
            painter.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom());
        else
            painter.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
    }
    DrawRuler(painter);
}

void CFrameStripList::DrawCell(QPainter& painter, int index) {
    const QRect cell = GetCellRect(index);
    const bool bHorizontal = m_bLayoutHorizontal;
    const bool bActive = index == m_nActive;
    const bool bSelected = std::binary_search(m_selection.begin(), m_selection.end(), index);
    if (bActive) {
        painter.fillRect(cell, palette().highlight());
    } else if (bSelected) {
        QColor tint = palette().highlight().color();
        tint.setAlpha(90);
        painter.fillRect(cell, tint);
    }

    const int textHeight = fontMetrics().height();
    const int length = bHorizontal ? cell.width() : cell.height();
    // A short cell shrinks its picture; the rest of a long one shows the frame held.
    const QRect box = bHorizontal ? QRect(cell.left() + PAD, cell.top() + PAD,
                                          std::min(THUMB_BOX, length - 2 * PAD), THUMB_BOX)
                                  : QRect(cell.left() + PAD, cell.top() + PAD, THUMB_BOX,
                                          std::min(THUMB_BOX, length - textHeight - 3 * PAD));
    if (box.width() >= 8 && box.height() >= 8) {
        const QPixmap thumb = GetThumb(index);
        painter.drawPixmap(FitInto(thumb.size(), box), thumb);
    }
    const bool bMoving =
        m_bDragging &&
        (index == m_nPressed ||
         (bSelected && std::binary_search(m_selection.begin(), m_selection.end(), m_nPressed)));
    if (bMoving)
        painter.fillRect(box, QColor(128, 128, 128, 96));

    const QColor ink = bActive ? palette().highlightedText().color() : palette().text().color();
    QColor faint = ink;
    faint.setAlpha(110);
    const QRect text(cell.left() + PAD, cell.top() + 2 * PAD + box.height(),
                     (bHorizontal ? cell.width() : THUMB_BOX + 2 * PAD) - 2 * PAD, textHeight);
    if (m_bCellsFollowTime) {
        // The frame held: a line through the rest of the cell, up to the time edge.
        painter.setPen(QPen(faint, 2));
        if (bHorizontal && cell.right() - PAD > box.right() + PAD)
            painter.drawLine(box.right() + PAD, box.center().y(), cell.right() - PAD,
                             box.center().y());
        else if (!bHorizontal && cell.bottom() - PAD > text.bottom() + PAD)
            painter.drawLine(box.center().x(), text.bottom() + PAD, box.center().x(),
                             cell.bottom() - PAD);
        const bool bTimed = m_ePress == PRESS_TIME && index == m_nPressed;
        painter.setPen(
            QPen(bTimed ? palette().highlight().color() : palette().mid().color(), bTimed ? 3 : 1));
        if (bHorizontal)
            painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        else
            painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    }

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QString number = GetNumberText(index);
    const QString time = GetTimeText(index);
    const int room = text.width();
    const int needed =
        QFontMetrics(font).horizontalAdvance(number) + PAD + fontMetrics().horizontalAdvance(time);
    // Too narrow for both: the time while it is dragged, else the number.
    const bool bTimeOnly = needed > room && m_ePress == PRESS_TIME && index == m_nPressed;
    if (!bTimeOnly) {
        painter.setPen(ink);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, number);
    }
    if (needed <= room || bTimeOnly) {
        // A frame that takes the default time shows it in a fainter ink.
        font.setBold(false);
        painter.setFont(font);
        const bool bOwnTime = m_pView->GetDocument()->GetFrameTime(index) != 0;
        QColor timeInk = ink;
        if (!bOwnTime)
            timeInk.setAlpha(150);
        painter.setPen(timeInk);
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, time);
    }
}

void CFrameStripList::DrawWave(QPainter& painter, int index) {
    const QRect band = GetWaveRect(index);
    if (band.isEmpty())
        return;
    // The cell's edge runs through the band, so each stretch reads as its frame's.
    painter.setPen(palette().mid().color());
    if (m_bLayoutHorizontal)
        painter.drawLine(band.topLeft(), band.bottomLeft());
    else
        painter.drawLine(band.topLeft(), band.topRight());
    const QRect wave = m_bLayoutHorizontal ? band.adjusted(1, 0, 0, 0) : band.adjusted(0, 1, 0, 0);
    const auto [start, length] = GetSoundStretch(index);
    m_wave.Paint(painter, wave, m_bLayoutHorizontal, start, length, palette().text().color());
}

void CFrameStripList::DrawRuler(QPainter& painter) {
    const QRect ruler = GetRulerRect();
    painter.fillRect(ruler, palette().button());
    painter.setPen(palette().mid().color());
    if (m_bLayoutHorizontal)
        painter.drawLine(ruler.bottomLeft(), ruler.bottomRight());
    else
        painter.drawLine(ruler.topRight(), ruler.bottomRight());
    const auto [first, last] = GetVisibleRange();
    if (last < first)
        return;

    // Numbers every 1, 2, 5, 10, 20, 50 ... frames, as often as the shortest cell leaves
    // room for one.
    const int label = fontMetrics().horizontalAdvance(GetNumberText(last)) + 2 * PAD;
    int shortest = GetBaseLength();
    for (int i = first; i <= last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        shortest = std::min(shortest, m_cellStarts[at + 1] - m_cellStarts[at]);
    }
    const int needed = m_bLayoutHorizontal ? label : fontMetrics().height();
    int every = 10000;
    for (int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000})
        if (step * shortest >= needed) {
            every = step;
            break;
        }

    QFont font = painter.font();
    font.setBold(false);
    painter.setFont(font);
    const int thickness = GetRulerThickness();
    // The active frame's mark in the highlight, as far as it reads on the ruler.
    const QColor activeMark = GetReadableColour(
        palette().highlight().color(), palette().buttonText().color(), palette().button().color());
    for (int i = first; i <= last; ++i) {
        const QRect cell = GetCellRect(i);
        const bool bLabelled = i == 0 || (i + 1) % every == 0;
        const int tick = bLabelled ? thickness : thickness / 3;
        painter.setPen(i == m_nActive ? activeMark : palette().buttonText().color());
        if (m_bLayoutHorizontal) {
            painter.drawLine(cell.left(), ruler.bottom() - tick + 1, cell.left(), ruler.bottom());
            if (bLabelled)
                painter.drawText(QRect(cell.left() + 2, ruler.top(), label, ruler.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, GetNumberText(i));
        } else {
            painter.drawLine(ruler.right() - tick + 1, cell.top(), ruler.right(), cell.top());
            if (bLabelled)
                painter.drawText(QRect(ruler.left() + 2, cell.top() + 1, ruler.width() - 4,
                                       fontMetrics().height()),
                                 Qt::AlignLeft | Qt::AlignTop, GetNumberText(i));
        }
    }

    // The rate at the strip's end, over the numbers it covers; a taller strip's ruler is
    // too narrow for it.
    if (!m_strRate.isEmpty() && m_bLayoutHorizontal) {
        const int width = fontMetrics().horizontalAdvance(m_strRate) + 4 * PAD;
        const QRect box(ruler.right() - width + 1, ruler.top(), width, ruler.height() - 1);
        painter.fillRect(box, palette().button());
        painter.setPen(palette().buttonText().color());
        painter.drawText(box, Qt::AlignCenter, m_strRate);
    }
}
