#include "ToolIcons.h"

#include "CommandIds.h"
#include "CommandTable.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>

#include <functional>

namespace {

constexpr int ICON_SIZE = 24;
// Outlines and solid parts in the palette's text colour, so the faces read on light and dark
// themes alike.
QColor Ink() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}
const QColor ACCENT(40, 110, 200);

using CPaint = std::function<void(QPainter&)>;

QIcon PaintIcon(const CPaint& paint) {
    QPixmap pixmap(ICON_SIZE, ICON_SIZE);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Ink(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    paint(painter);
    painter.end();
    return QIcon(pixmap);
}

void Triangle(QPainter& p, qreal x, qreal y, qreal w, qreal h, bool bRight) {
    QPolygonF poly;
    if (bRight)
        poly << QPointF(x, y) << QPointF(x + w, y + h / 2) << QPointF(x, y + h);
    else
        poly << QPointF(x + w, y) << QPointF(x, y + h / 2) << QPointF(x + w, y + h);
    p.setBrush(Ink());
    p.drawPolygon(poly);
}

void Page(QPainter& p) {
    QPolygonF poly;
    poly << QPointF(5, 2) << QPointF(14, 2) << QPointF(19, 7) << QPointF(19, 22) << QPointF(5, 22);
    p.setBrush(Qt::white);
    p.drawPolygon(poly);
    p.drawPolyline(QPolygonF() << QPointF(14, 2) << QPointF(14, 7) << QPointF(19, 7));
}

// A curved arrow for undo (pointing left) and redo (mirrored).
void TurnArrow(QPainter& p, bool bRedo) {
    if (bRedo) {
        p.translate(ICON_SIZE, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(6, 10);
    path.lineTo(15, 10);
    path.cubicTo(22, 10, 22, 20, 15, 20);
    path.lineTo(10, 20);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    Triangle(p, 2, 5, 6, 10, false);
}

// The themed icon of a standard command, with a painted stand-in.
QIcon Themed(const char* name, const CPaint& fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), PaintIcon(fallback));
}

// A selection's dashed frame.
void DashedFrame(QPainter& p, const QRectF& r) {
    p.save();
    p.setPen(QPen(Ink(), 1.5, Qt::DashLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.restore();
}

void Handle(QPainter& p, QPointF c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ACCENT);
    p.drawRect(QRectF(c.x() - 2, c.y() - 2, 4, 4));
    p.restore();
}

// A small shape and its mirror image across a dashed axis, the first one filled.
void MirrorPair(QPainter& p, bool bVertical) {
    if (bVertical) {
        p.translate(ICON_SIZE, 0);
        p.rotate(90);
    }
    p.save();
    p.setPen(QPen(ACCENT, 1.5, Qt::DashLine, Qt::FlatCap));
    p.drawLine(QPointF(12, 2), QPointF(12, 22));
    p.restore();
    p.setBrush(Ink());
    p.drawPolygon(QPolygonF() << QPointF(9, 5) << QPointF(9, 19) << QPointF(2, 19));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF() << QPointF(15, 5) << QPointF(15, 19) << QPointF(22, 19));
}

QIcon SelectionIcon(int id) {
    switch (id) {
    case ID_TOOL_SELECTION: // a dashed frame
        return PaintIcon([](QPainter& p) { DashedFrame(p, QRectF(3, 5, 18, 14)); });
    case ID_SELMODE_SCALE: // stretched one way: handles on corners and edges
        return PaintIcon([](QPainter& p) {
            DashedFrame(p, QRectF(2, 7, 20, 10));
            for (const QPointF c :
                 {QPointF(2, 7), QPointF(22, 7), QPointF(2, 17), QPointF(22, 17), QPointF(12, 7),
                  QPointF(12, 17), QPointF(2, 12), QPointF(22, 12)})
                Handle(p, c);
        });
    case ID_SELMODE_SCALE + 1: // two nested squares: the same shape, larger
        return PaintIcon([](QPainter& p) {
            DashedFrame(p, QRectF(2, 2, 20, 20));
            p.drawRect(QRectF(6, 6, 8, 8));
            p.drawLine(QPointF(14, 14), QPointF(20, 20));
            Handle(p, QPointF(12, 2));
            Handle(p, QPointF(22, 12));
        });
    case ID_SELMODE_SCALE + 2: // a turned frame and a turning arrow
        return PaintIcon([](QPainter& p) {
            p.save();
            p.translate(12, 12);
            p.rotate(25);
            DashedFrame(p, QRectF(-8, -6, 16, 12));
            p.restore();
            QPainterPath arc;
            arc.arcMoveTo(QRectF(2, 2, 20, 20), 60);
            arc.arcTo(QRectF(2, 2, 20, 20), 60, -100);
            p.setPen(QPen(ACCENT, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(arc);
            p.setPen(Qt::NoPen);
            p.setBrush(ACCENT);
            p.drawPolygon(QPolygonF() << QPointF(17, 20) << QPointF(22, 15) << QPointF(21, 22));
        });
    case ID_SELMODE_DISTORT: // a free quadrilateral with its four corner handles
        return PaintIcon([](QPainter& p) {
            const QPointF corners[4] = {QPointF(3, 6), QPointF(19, 2), QPointF(21, 21),
                                        QPointF(7, 17)};
            p.save();
            p.setPen(QPen(Ink(), 1.5, Qt::DashLine, Qt::FlatCap));
            p.drawPolygon(corners, 4);
            p.restore();
            for (const QPointF& c : corners)
                Handle(p, c);
        });
    case ID_MIRROR_HORIZONTAL:
    case ID_MIRROR_VERTICAL:
        return PaintIcon([id](QPainter& p) { MirrorPair(p, id == ID_MIRROR_VERTICAL); });
    case ID_NEGATIVE: // a disc half black, half white
        return PaintIcon([](QPainter& p) {
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.setBrush(Ink());
            p.drawPie(QRectF(3, 3, 18, 18), 90 * 16, 180 * 16);
        });
    case ID_SEL_TRANSPARENT: // a black sheet seen through a see-through frame
        return PaintIcon([](QPainter& p) {
            p.setBrush(Ink());
            p.drawRect(QRectF(2, 2, 12, 12));
            p.setBrush(QColor(255, 255, 255, 110));
            p.drawRect(QRectF(8, 8, 14, 14));
        });
    case ID_SWAP_COLORS: // black and white squares with an arrow between them
        return PaintIcon([](QPainter& p) {
            p.setBrush(Ink());
            p.drawRect(QRectF(2, 2, 11, 11));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(11, 11, 11, 11));
            p.setPen(QPen(ACCENT, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(16, 3), QPointF(21, 8));
            p.drawLine(QPointF(3, 16), QPointF(8, 21));
        });
    case ID_MASK: // ink from the sheet before onto the sheet between
        return PaintIcon([](QPainter& p) {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(2, 2, 12, 12));
            p.drawRect(QRectF(10, 10, 12, 12));
            p.setBrush(Ink());
            p.drawRect(QRectF(6, 6, 12, 12));
        });
    default:
        return {};
    }
}

QIcon ToolIcon(int id) {
    switch (id) {
    case 32788: // pen
        return PaintIcon([](QPainter& p) {
            QPolygonF body;
            body << QPointF(16, 3) << QPointF(21, 8) << QPointF(8, 21) << QPointF(3, 21)
                 << QPointF(3, 16);
            p.setBrush(QColor(250, 210, 80));
            p.drawPolygon(body);
            p.drawLine(QPointF(3, 16), QPointF(8, 21));
        });
    case 32789: // fill bucket with a drop
        return PaintIcon([](QPainter& p) {
            QPolygonF bucket;
            bucket << QPointF(3, 11) << QPointF(11, 3) << QPointF(19, 11) << QPointF(11, 19);
            p.setBrush(Qt::white);
            p.drawPolygon(bucket);
            p.setBrush(Ink());
            p.drawPolygon(QPolygonF() << QPointF(3, 11) << QPointF(19, 11) << QPointF(11, 19));
            p.setBrush(ACCENT);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(20, 18), 2.5, 3.5);
        });
    case 32790: // line
        return PaintIcon([](QPainter& p) { p.drawLine(QPointF(3, 20), QPointF(21, 4)); });
    case 32791: // polyline
        return PaintIcon([](QPainter& p) {
            p.drawPolyline(QPolygonF()
                           << QPointF(3, 20) << QPointF(8, 6) << QPointF(14, 16) << QPointF(21, 4));
        });
    case 32796: // parallel lines
        return PaintIcon([](QPainter& p) {
            p.drawLine(QPointF(3, 15), QPointF(15, 3));
            p.drawLine(QPointF(9, 21), QPointF(21, 9));
        });
    case 32792: // rectangle
        return PaintIcon([](QPainter& p) { p.drawRect(QRectF(3, 5, 18, 14)); });
    case 32793: // filled rectangle
        return PaintIcon([](QPainter& p) {
            p.setBrush(Ink());
            p.drawRect(QRectF(3, 5, 18, 14));
        });
    case 32794: // ellipse
        return PaintIcon([](QPainter& p) { p.drawEllipse(QRectF(2, 5, 20, 14)); });
    case 32795: // filled ellipse
        return PaintIcon([](QPainter& p) {
            p.setBrush(Ink());
            p.drawEllipse(QRectF(2, 5, 20, 14));
        });
    case ID_TEXT_TOOL: // a serif capital T
        return PaintIcon([](QPainter& p) {
            p.drawLine(QPointF(5, 5), QPointF(19, 5));
            p.drawLine(QPointF(12, 5), QPointF(12, 20));
            p.drawLine(QPointF(9, 20), QPointF(15, 20));
            p.drawLine(QPointF(5, 5), QPointF(5, 8));
            p.drawLine(QPointF(19, 5), QPointF(19, 8));
        });
    case ID_PREV_OVERLAY: // two sheets, the earlier one tinted
    case ID_NEXT_OVERLAY:
        return PaintIcon([id](QPainter& p) {
            const QRectF back(2, 2, 13, 13);
            const QRectF front(9, 9, 13, 13);
            // The tints the canvas gives them: earlier frames blue, later frames red.
            const QColor tint =
                id == ID_PREV_OVERLAY ? QColor(120, 120, 220) : QColor(220, 120, 120);
            p.setBrush(id == ID_PREV_OVERLAY ? tint : QColor(Qt::white));
            p.drawRect(back);
            p.setBrush(id == ID_NEXT_OVERLAY ? tint : QColor(Qt::white));
            p.drawRect(front);
        });
    default:
        return {};
    }
}

} // namespace

QIcon GetCommandIcon(int id) {
    const QIcon tool = ToolIcon(id);
    if (!tool.isNull())
        return tool;
    const QIcon selection = SelectionIcon(id);
    if (!selection.isNull())
        return selection;
    switch (id) {
    case ID_FILE_NEW:
        return Themed("document-new", Page);
    case ID_FILE_OPEN:
        return Themed("document-open", [](QPainter& p) {
            p.setBrush(QColor(240, 200, 100));
            p.drawPolygon(QPolygonF() << QPointF(2, 6) << QPointF(9, 6) << QPointF(11, 8)
                                      << QPointF(21, 8) << QPointF(21, 20) << QPointF(2, 20));
        });
    case ID_FILE_SAVE:
        return Themed("document-save", [](QPainter& p) {
            p.setBrush(ACCENT);
            p.drawRect(QRectF(3, 3, 18, 18));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 3, 10, 6));
            p.drawRect(QRectF(6, 13, 12, 8));
        });
    case ID_FILE_EXPORT_GIF:
        return Themed("document-export", [](QPainter& p) {
            Page(p);
            p.setPen(QPen(ACCENT, 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 14), QPointF(20, 14));
            p.setPen(Qt::NoPen);
            p.setBrush(ACCENT);
            p.drawPolygon(QPolygonF() << QPointF(18, 9) << QPointF(23, 14) << QPointF(18, 19));
        });
    case ID_EDIT_CUT: // scissors
        return Themed("edit-cut", [](QPainter& p) {
            p.drawLine(QPointF(7, 3), QPointF(16, 15));
            p.drawLine(QPointF(17, 3), QPointF(8, 15));
            p.drawEllipse(QPointF(7, 18), 3.5, 3.5);
            p.drawEllipse(QPointF(17, 18), 3.5, 3.5);
        });
    case ID_EDIT_COPY: // two pages, one over the other
        return Themed("edit-copy", [](QPainter& p) {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 3, 11, 14));
            p.drawRect(QRectF(10, 7, 11, 14));
        });
    case ID_EDIT_PASTE: // a page on a clipboard
        return Themed("edit-paste", [](QPainter& p) {
            p.setBrush(QColor(200, 160, 100));
            p.drawRect(QRectF(4, 4, 16, 18));
            p.setBrush(Ink());
            p.drawRect(QRectF(9, 2, 6, 4));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(8, 9, 9, 10));
        });
    case ID_EDIT_UNDO:
        return Themed("edit-undo", [](QPainter& p) { TurnArrow(p, false); });
    case ID_EDIT_REDO:
        return Themed("edit-redo", [](QPainter& p) { TurnArrow(p, true); });
    case ID_FRAME_PREVIOUS:
    case ID_NAV_BACK:
        return Themed("go-previous", [](QPainter& p) { Triangle(p, 6, 4, 12, 16, false); });
    case ID_FRAME_NEXT:
    case ID_NAV_FORWARD:
        return Themed("go-next", [](QPainter& p) { Triangle(p, 6, 4, 12, 16, true); });
    case ID_NAV_FIRST:
        return Themed("go-first", [](QPainter& p) {
            p.drawLine(QPointF(5, 4), QPointF(5, 20));
            Triangle(p, 8, 4, 12, 16, false);
        });
    case ID_NAV_LAST:
        return Themed("go-last", [](QPainter& p) {
            p.drawLine(QPointF(19, 4), QPointF(19, 20));
            Triangle(p, 4, 4, 12, 16, true);
        });
    case ID_NAV_BACK_TEN:
        return Themed("media-seek-backward", [](QPainter& p) {
            Triangle(p, 2, 5, 10, 14, false);
            Triangle(p, 12, 5, 10, 14, false);
        });
    case ID_NAV_FORWARD_TEN:
        return Themed("media-seek-forward", [](QPainter& p) {
            Triangle(p, 2, 5, 10, 14, true);
            Triangle(p, 12, 5, 10, 14, true);
        });
    case ID_PREVIEW:
        return Themed("media-playback-start", [](QPainter& p) { Triangle(p, 6, 3, 14, 18, true); });
    case ID_PREVIEW_SEGMENT: // play between brackets: a part of the animation
        return PaintIcon([](QPainter& p) {
            p.drawPolyline(QPolygonF()
                           << QPointF(5, 3) << QPointF(2, 3) << QPointF(2, 21) << QPointF(5, 21));
            p.drawPolyline(QPolygonF() << QPointF(19, 3) << QPointF(22, 3) << QPointF(22, 21)
                                       << QPointF(19, 21));
            Triangle(p, 8, 6, 9, 12, true);
        });
    case ID_FRAME_INSERT:
        return Themed("list-add", [](QPainter& p) {
            p.setPen(QPen(Ink(), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 4), QPointF(12, 20));
            p.drawLine(QPointF(4, 12), QPointF(20, 12));
        });
    case ID_FRAME_DELETE:
        return Themed("edit-delete", [](QPainter& p) {
            p.setPen(QPen(QColor(190, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 5), QPointF(19, 19));
            p.drawLine(QPointF(19, 5), QPointF(5, 19));
        });
    case ID_FRAME_CLEAR:
        return Themed("edit-clear", [](QPainter& p) {
            Page(p);
            p.setPen(QPen(QColor(190, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 11), QPointF(16, 19));
            p.drawLine(QPointF(16, 11), QPointF(8, 19));
        });
    default:
        return {};
    }
}

QIcon GetToneFaceIcon(const QImage& page, int tone) {
    return QIcon(QPixmap::fromImage(page.copy(16 * tone, 0, 16, 15)));
}
