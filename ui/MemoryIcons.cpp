/*
 * Paints the memory panel's three 16 × 16 button faces in the one ink colour that MakePaletteIcon
 * hands in. Delete gets a film frame that is crossed out. Store and Restore share a band of film
 * across the top, with an arrow below it that points down for Store and up for Restore.
 */
#include "MemoryIcons.h"

#include "ToolIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A strip of film across the top: a band with three sprocket holes.
void PaintStripEdge(QPainter& p, const QColor& ink) {
    p.fillRect(QRectF(1, 1, 14, 5), ink);
    // Clear mode is needed because filling with transparent under the default SourceOver would
    // leave the band untouched. The holes become see-through, and the default mode is then
    // restored for the arrow.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (int x : {3, 7, 11})
        p.fillRect(QRectF(x, 2.5, 2, 2), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PaintArrow(QPainter& p, const QColor& ink, bool bDown) {
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 14));
    QPainterPath head;
    if (bDown) {
        head.moveTo(4, 11);
        head.lineTo(12, 11);
        head.lineTo(8, 15.5);
    } else {
        head.moveTo(4, 11);
        head.lineTo(12, 11);
        head.lineTo(8, 6.5);
    }
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.fillPath(head, ink);
}

// Any kind other than Delete gets the strip and an arrow; bDown is true only for Store.
void Paint(QPainter& p, EMemoryIcon kind, const QColor& ink) {
    if (kind == EMemoryIcon::Delete) {
        // One frame of film with its holes down both sides, crossed out.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        for (int y : {3, 7, 11}) {
            p.fillRect(QRectF(3.5, y, 1.5, 1.5), ink);
            p.fillRect(QRectF(11, y, 1.5, 1.5), ink);
        }
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 4.5), QPointF(10.5, 11.5));
        p.drawLine(QPointF(10.5, 4.5), QPointF(5.5, 11.5));
    } else {
        PaintStripEdge(p, ink);
        PaintArrow(p, ink, kind == EMemoryIcon::Store);
    }
}

} // namespace

QIcon MakeMemoryIcon(EMemoryIcon kind) {
    return MakePaletteIcon({16, 16}, [kind](QPainter& p, const CFaceColours& colours) {
        Paint(p, kind, colours.crInk);
    });
}
