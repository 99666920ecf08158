/*
 * Builds toolbar icons that repaint themselves in the application palette's current colours.
 * GetCommandIcon tries the painted tool faces, then the selection faces, then a table of commands
 * that prefer a desktop theme icon. Every face goes through MakePaletteIcon into a
 * CPaletteIconEngine. The engine caches one pixmap per size, mode and state, and empties that
 * cache when the palette's key or the icon theme name changes. For themed commands it first tests
 * the theme's normal pixmap against the button colour with DoesFaceRead, using it only if enough
 * of it stands 3:1 apart, and otherwise scales the painted face from its unit grid. Colour
 * readability rests on WCAG relative luminance, and GetReadableColour blends towards the ink in
 * tenths.
 */
#include "ToolIcons.h"

#include "CommandIds.h"
#include "CommandTable.h"

#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Side of the unit square every painted command face is drawn on; the engine scales it to the
// pixel size asked for.
constexpr int GRID = 24;
// The contrast of text and icons to their background that reads for most eyes.
constexpr double READABLE_CONTRAST = 3.0;
// A face reads when this share of its visible pixels stands apart from the button: outlines
// carry a face, fills inside them may be close to the button's colour.
constexpr double READABLE_SHARE = 0.25;

double Luminance(const QColor& colour) {
    // sRGB channel to linear light, the step WCAG relative luminance is built on; white comes out
    // at 1 and black at 0.
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

// Straight per-channel mix: t = 0 gives from, t = 1 gives to, t = 0.3 moves three tenths of the
// way, and alpha stays from's.
QColor Blend(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
                            from.alphaF());
}

// The WCAG contrast ratio of two colours, from 1 to 21 (alpha ignored).
double GetContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21, and a
    // colour on itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether a face reads on a background: enough of its visible pixels, laid on the
// background, stand 3:1 apart from it.
bool DoesFaceRead(const QImage& face, const QColor& background) {
    // Converted so each scanline can be read as QRgb values whatever format the theme pixmap came
    // in.
    const QImage argb = face.convertToFormat(QImage::Format_ARGB32);
    const QRgb back = background.rgb();
    int visible = 0;
    int readable = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            // Half-covered edge pixels belong to no shape.
            if (alpha < 128)
                continue;
            ++visible;
            // Integer compositing of the pixel over the background: a channel of 0 at alpha 200
            // over 255 gives (0 + 255 * 55) / 255 = 55.
            auto over = [alpha](int front, int behind) {
                return (front * alpha + behind * (255 - alpha)) / 255;
            };
            const QColor seen(over(qRed(line[x]), qRed(back)), over(qGreen(line[x]), qGreen(back)),
                              over(qBlue(line[x]), qBlue(back)));
            // Compared with the plain background, so a pixel counts only if its composited colour
            // stands 3:1 apart from it.
            if (GetContrastRatio(seen, background) >= READABLE_CONTRAST)
                ++readable;
        }
    }
    // A fully transparent face has no visible pixels and so never reads; otherwise at least a
    // quarter must pass, e.g. 100 of 400.
    return visible > 0 && readable >= READABLE_SHARE * visible;
}

// The colours a face is painted in, from one colour group of a palette.
CFaceColours GetFaceColours(const QPalette& palette, QPalette::ColorGroup group) {
    CFaceColours colours;
    colours.crInk = palette.color(group, QPalette::WindowText);
    colours.crPaper = palette.color(group, QPalette::Base);
    colours.crButton = palette.color(group, QPalette::Button);
    // A disabled face is meant to be faint: its accent stays with its ink.
    colours.crAccent = group == QPalette::Disabled
                           ? colours.crInk
                           : colours.Readable(palette.color(group, QPalette::Highlight));
    // Ink and paper are taken from the palette unchanged; only the accent is adjusted.
    return colours;
}

// Paints the face anew for each palette, icon theme and size it is shown at; a theme icon
// is measured once for each of them.
class CPaletteIconEngine : public QIconEngine {
public:
    // grid is the unit size the painter draws in, and themeName may be empty, in which case only
    // the painted face is used.
    CPaletteIconEngine(QSize grid, CFacePainter paint, QString themeName)
        : m_grid(grid), m_paint(std::move(paint)), m_strTheme(std::move(themeName)) {}

    // The copy carries the caches and keys along with the painter and theme name.
    QIconEngine* clone() const override { return new CPaletteIconEngine(*this); }
    QString key() const override { return QStringLiteral("tavimoro.palette"); }

    // Asks pixmap for device pixels and marks the ratio back, so a 24 × 24 rect at ratio 2 draws a
    // crisp 48 × 48 face into 24 logical pixels.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap face = pixmap(rect.size() * ratio, mode, state);
        face.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, face);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // A zero-sized request yields a null pixmap and is not cached.
        if (size.isEmpty())
            return {};
        const QPalette palette = QGuiApplication::palette();
        // Both caches are dropped together because a palette change alters painted colours and the
        // button colour used in theme checks, while a theme change alters which icon is measured.
        if (palette.cacheKey() != m_nPaletteKey || QIcon::themeName() != m_strThemeKey) {
            m_cache.clear();
            m_themeReads.clear();
            m_nPaletteKey = palette.cacheKey();
            m_strThemeKey = QIcon::themeName();
        }
        // Cache key such as "24x24/0/1": width, height, mode and state, so each mode gets its own
        // pixmap.
        const QString key = QStringLiteral("%1x%2/%3/%4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(static_cast<int>(mode))
                                .arg(static_cast<int>(state));
        const auto cached = m_cache.constFind(key);
        if (cached != m_cache.constEnd())
            return *cached;
        // Built only on a miss and stored, so later calls with the same size, mode and state
        // return the same pixmap until the palette or theme changes.
        const QPixmap face = Make(palette, size, mode, state);
        m_cache.insert(key, face);
        return face;
    }

private:
    QPixmap Make(const QPalette& palette, const QSize& size, QIcon::Mode mode, QIcon::State state) {
        // When the theme face reads it serves every mode, including disabled, and the theme
        // renders its own disabled look.
        if (!m_strTheme.isEmpty() && ThemeReads(palette, size, state)) {
            const QIcon theme = QIcon::fromTheme(m_strTheme);
            return theme.pixmap(size, mode, state);
        }
        // Disabled mode takes the Disabled colour group, with its accent equal to the ink; every
        // other mode uses Active.
        const CFaceColours colours = GetFaceColours(
            palette, mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active);
        QPixmap face(size);
        face.fill(Qt::transparent);
        QPainter painter(&face);
        painter.setRenderHint(QPainter::Antialiasing);
        // Grid units to pixels: a 48-pixel face on a 24-unit grid gives scale 2, so a 2-unit pen
        // draws 4 pixels wide.
        painter.scale(static_cast<qreal>(size.width()) / m_grid.width(),
                      static_cast<qreal>(size.height()) / m_grid.height());
        // Set before the face painter runs, so faces that only draw lines get the ink pen without
        // setting one.
        painter.setPen(QPen(colours.crInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_paint(painter, colours);
        return face;
    }

    // Decided on the normal face, so the disabled face follows the same choice.
    bool ThemeReads(const QPalette& palette, const QSize& size, QIcon::State state) {
        // The mode is left out of the key because the measurement always uses the Normal pixmap.
        const QString key = QStringLiteral("theme %1x%2/%3")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(static_cast<int>(state));
        const auto known = m_themeReads.constFind(key);
        if (known != m_themeReads.constEnd())
            return *known;
        const QIcon theme = QIcon::fromTheme(m_strTheme);
        bool bReads = false;
        // A missing theme icon or a null pixmap counts as not reading, so the painted face is
        // shown.
        if (!theme.isNull()) {
            const QPixmap face = theme.pixmap(size, QIcon::Normal, state);
            bReads =
                !face.isNull() &&
                DoesFaceRead(face.toImage(), palette.color(QPalette::Active, QPalette::Button));
        }
        // Both outcomes are stored, so the theme is measured once per size and state until the
        // caches are dropped.
        m_themeReads.insert(key, bReads);
        return bReads;
    }

    // Unit size of the face's drawing space, e.g. 24 × 24 for commands or 16 × 15 for tone faces.
    QSize m_grid;
    CFacePainter m_paint;
    QString m_strTheme;
    // Holds -1 until pixmap first records the palette's cache key, so that first call resets the
    // caches and stores both keys.
    qint64 m_nPaletteKey = -1;
    QString m_strThemeKey;
    // Finished pixmaps keyed by size, mode and state.
    QHash<QString, QPixmap> m_cache;
    // Theme measurements keyed by size and state.
    QHash<QString, bool> m_themeReads;
};

// A face with no theme icon: always painted, on the 24-unit grid.
QIcon PaintIcon(CFacePainter paint) {
    return MakePaletteIcon({GRID, GRID}, std::move(paint));
}

// The themed icon of a standard command, with a painted stand-in.
QIcon Themed(const char* name, CFacePainter fallback) {
    return MakePaletteIcon({GRID, GRID}, std::move(fallback), QString::fromLatin1(name));
}

using CFace = const CFaceColours&;

// Isosceles triangle in the box x, y, w, h, its point at mid-height on the right edge when bRight
// is set and on the left otherwise; it leaves the brush set to the ink.
void Triangle(QPainter& p, CFace c, qreal x, qreal y, qreal w, qreal h, bool bRight) {
    QPolygonF poly;
    if (bRight)
        poly << QPointF(x, y) << QPointF(x + w, y + h / 2) << QPointF(x, y + h);
    else
        poly << QPointF(x + w, y) << QPointF(x, y + h / 2) << QPointF(x + w, y + h);
    p.setBrush(c.crInk);
    p.drawPolygon(poly);
}

// A paper sheet with a folded corner: the polygon cuts the top right from (14, 2) to (19, 7), and
// the polyline draws the fold's crease.
void Page(QPainter& p, CFace c) {
    QPolygonF poly;
    poly << QPointF(5, 2) << QPointF(14, 2) << QPointF(19, 7) << QPointF(19, 22) << QPointF(5, 22);
    p.setBrush(c.crPaper);
    p.drawPolygon(poly);
    p.drawPolyline(QPolygonF() << QPointF(14, 2) << QPointF(14, 7) << QPointF(19, 7));
}

// A curved arrow for undo (pointing left) and redo (mirrored).
void TurnArrow(QPainter& p, CFace c, bool bRedo) {
    if (bRedo) {
        // Mirrors x to 24 - x, so the arrowhead's point at x = 2 lands at x = 22 and the arrow
        // points right.
        p.translate(GRID, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(6, 10);
    path.lineTo(15, 10);
    path.cubicTo(22, 10, 22, 20, 15, 20);
    path.lineTo(10, 20);
    // The open curve is stroked only, since a brush would fill it as a closed shape.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // Point at (2, 10), right where the curve starts at (6, 10), so the head sits on the shaft.
    Triangle(p, c, 2, 5, 6, 10, false);
}

// A selection's dashed frame.
void DashedFrame(QPainter& p, CFace c, const QRectF& r) {
    // Pen and brush are restored so the caller keeps drawing with the ink pen afterwards.
    p.save();
    p.setPen(QPen(c.crInk, 1.5, Qt::DashLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.restore();
}

// A 4-unit accent square centred on the point, with no outline so it stays 4 units at any width of
// pen.
void Handle(QPainter& p, CFace c, QPointF centre) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c.crAccent);
    p.drawRect(QRectF(centre.x() - 2, centre.y() - 2, 4, 4));
    p.restore();
}

// A small shape and its mirror image across a dashed axis, the first one filled.
void MirrorPair(QPainter& p, CFace c, bool bVertical) {
    if (bVertical) {
        // Translating then rotating 90 maps (x, y) to (24 - y, x), so the dashed axis at x = 12
        // becomes a horizontal line at y = 12.
        p.translate(GRID, 0);
        p.rotate(90);
    }
    p.save();
    p.setPen(QPen(c.crAccent, 1.5, Qt::DashLine, Qt::FlatCap));
    p.drawLine(QPointF(12, 2), QPointF(12, 22));
    p.restore();
    p.setBrush(c.crInk);
    p.drawPolygon(QPolygonF() << QPointF(9, 5) << QPointF(9, 19) << QPointF(2, 19));
    p.setBrush(c.crPaper);
    p.drawPolygon(QPolygonF() << QPointF(15, 5) << QPointF(15, 19) << QPointF(22, 19));
}

// Null for ids it does not draw, which lets GetCommandIcon fall through to its own table.
QIcon SelectionIcon(int id) {
    switch (id) {
    case ID_TOOL_SELECTION: // a dashed frame
        return PaintIcon([](QPainter& p, CFace c) { DashedFrame(p, c, QRectF(3, 5, 18, 14)); });
    case ID_SELMODE_SCALE: // stretched one way: handles on corners and edges
        return PaintIcon([](QPainter& p, CFace c) {
            DashedFrame(p, c, QRectF(2, 7, 20, 10));
            for (const QPointF h :
                 {QPointF(2, 7), QPointF(22, 7), QPointF(2, 17), QPointF(22, 17), QPointF(12, 7),
                  QPointF(12, 17), QPointF(2, 12), QPointF(22, 12)})
                Handle(p, c, h);
        });
    case ID_SELMODE_SCALE + 1: // two nested squares: the same shape, larger
        return PaintIcon([](QPainter& p, CFace c) {
            DashedFrame(p, c, QRectF(2, 2, 20, 20));
            p.drawRect(QRectF(6, 6, 8, 8));
            p.drawLine(QPointF(14, 14), QPointF(20, 20));
            Handle(p, c, QPointF(12, 2));
            Handle(p, c, QPointF(22, 12));
        });
    case ID_SELMODE_SCALE + 2: // a turned frame and a turning arrow
        return PaintIcon([](QPainter& p, CFace c) {
            p.save();
            p.translate(12, 12);
            p.rotate(25);
            DashedFrame(p, c, QRectF(-8, -6, 16, 12));
            p.restore();
            QPainterPath arc;
            // Qt angles run counter-clockwise from three o'clock, so the arc starts at 60° and
            // sweeps 100° clockwise to -40°, lower right, where the arrowhead sits.
            arc.arcMoveTo(QRectF(2, 2, 20, 20), 60);
            arc.arcTo(QRectF(2, 2, 20, 20), 60, -100);
            p.setPen(QPen(c.crAccent, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(arc);
            p.setPen(Qt::NoPen);
            p.setBrush(c.crAccent);
            p.drawPolygon(QPolygonF() << QPointF(17, 20) << QPointF(22, 15) << QPointF(21, 22));
        });
    case ID_SELMODE_DISTORT: // a free quadrilateral with its four corner handles
        return PaintIcon([](QPainter& p, CFace c) {
            const QPointF corners[4] = {QPointF(3, 6), QPointF(19, 2), QPointF(21, 21),
                                        QPointF(7, 17)};
            p.save();
            p.setPen(QPen(c.crInk, 1.5, Qt::DashLine, Qt::FlatCap));
            p.drawPolygon(corners, 4);
            p.restore();
            for (const QPointF& corner : corners)
                Handle(p, c, corner);
        });
    case ID_MIRROR_HORIZONTAL:
    case ID_MIRROR_VERTICAL:
        return PaintIcon(
            [id](QPainter& p, CFace c) { MirrorPair(p, c, id == ID_MIRROR_VERTICAL); });
    case ID_NEGATIVE: // a disc half ink, half paper
        return PaintIcon([](QPainter& p, CFace c) {
            p.setBrush(c.crPaper);
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.setBrush(c.crInk);
            // Pie angles are in sixteenths of a degree: start at 90°, the top, and sweep 180°
            // counter-clockwise, inking the left half.
            p.drawPie(QRectF(3, 3, 18, 18), 90 * 16, 180 * 16);
        });
    case ID_SEL_TRANSPARENT: // an inked sheet seen through a see-through one
        return PaintIcon([](QPainter& p, CFace c) {
            p.setBrush(c.crInk);
            p.drawRect(QRectF(2, 2, 12, 12));
            QColor seeThrough = c.crPaper;
            // About 43 percent opaque, so the inked square shows through where the two overlap.
            seeThrough.setAlpha(110);
            p.setBrush(seeThrough);
            p.drawRect(QRectF(8, 8, 14, 14));
        });
    case ID_SWAP_COLORS: // ink and paper squares with an arrow between them
        return PaintIcon([](QPainter& p, CFace c) {
            p.setBrush(c.crInk);
            p.drawRect(QRectF(2, 2, 11, 11));
            p.setBrush(c.crPaper);
            p.drawRect(QRectF(11, 11, 11, 11));
            p.setPen(QPen(c.crAccent, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(16, 3), QPointF(21, 8));
            p.drawLine(QPointF(3, 16), QPointF(8, 21));
        });
    case ID_MASK: // ink from the sheet before onto the sheet between
        return PaintIcon([](QPainter& p, CFace c) {
            p.setBrush(c.crPaper);
            p.drawRect(QRectF(2, 2, 12, 12));
            p.drawRect(QRectF(10, 10, 12, 12));
            p.setBrush(c.crInk);
            // Drawn last so the middle sheet lies over both paper sheets.
            p.drawRect(QRectF(6, 6, 12, 12));
        });
    default:
        return {};
    }
}

// Faces are always painted here, with no theme lookup; unknown ids give a null icon so the next
// table is tried.
QIcon ToolIcon(int id) {
    switch (id) {
    case 32788: // pen
        return PaintIcon([](QPainter& p, CFace) {
            QPolygonF body;
            body << QPointF(16, 3) << QPointF(21, 8) << QPointF(8, 21) << QPointF(3, 21)
                 << QPointF(3, 16);
            // A fixed body colour, the same in every palette; only the outline follows the ink.
            p.setBrush(QColor(250, 210, 80));
            p.drawPolygon(body);
            p.drawLine(QPointF(3, 16), QPointF(8, 21));
        });
    case 32789: // fill bucket with a drop
        return PaintIcon([](QPainter& p, CFace c) {
            QPolygonF bucket;
            bucket << QPointF(3, 11) << QPointF(11, 3) << QPointF(19, 11) << QPointF(11, 19);
            p.setBrush(c.crPaper);
            p.drawPolygon(bucket);
            p.setBrush(c.crInk);
            p.drawPolygon(QPolygonF() << QPointF(3, 11) << QPointF(19, 11) << QPointF(11, 19));
            // The drop has no outline so it stays a small solid accent shape.
            p.setBrush(c.crAccent);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(20, 18), 2.5, 3.5);
        });
    case 32790: // line
        return PaintIcon([](QPainter& p, CFace) { p.drawLine(QPointF(3, 20), QPointF(21, 4)); });
    case 32791: // polyline
        return PaintIcon([](QPainter& p, CFace) {
            p.drawPolyline(QPolygonF()
                           << QPointF(3, 20) << QPointF(8, 6) << QPointF(14, 16) << QPointF(21, 4));
        });
    case 32796: // parallel lines
        return PaintIcon([](QPainter& p, CFace) {
            p.drawLine(QPointF(3, 15), QPointF(15, 3));
            p.drawLine(QPointF(9, 21), QPointF(21, 9));
        });
    case 32792: // rectangle
        return PaintIcon([](QPainter& p, CFace) { p.drawRect(QRectF(3, 5, 18, 14)); });
    case 32793: // filled rectangle
        return PaintIcon([](QPainter& p, CFace c) {
            p.setBrush(c.crInk);
            p.drawRect(QRectF(3, 5, 18, 14));
        });
    case 32794: // ellipse
        return PaintIcon([](QPainter& p, CFace) { p.drawEllipse(QRectF(2, 5, 20, 14)); });
    case 32795: // filled ellipse
        return PaintIcon([](QPainter& p, CFace c) {
            p.setBrush(c.crInk);
            p.drawEllipse(QRectF(2, 5, 20, 14));
        });
    case ID_TEXT_TOOL: // a serif capital T
        return PaintIcon([](QPainter& p, CFace) {
            p.drawLine(QPointF(5, 5), QPointF(19, 5));
            p.drawLine(QPointF(12, 5), QPointF(12, 20));
            p.drawLine(QPointF(9, 20), QPointF(15, 20));
            p.drawLine(QPointF(5, 5), QPointF(5, 8));
            p.drawLine(QPointF(19, 5), QPointF(19, 8));
        });
    case ID_PREV_OVERLAY: // two sheets, the earlier one tinted
    case ID_NEXT_OVERLAY:
        return PaintIcon([id](QPainter& p, CFace c) {
            const QRectF back(2, 2, 13, 13);
            const QRectF front(9, 9, 13, 13);
            // The tints the canvas gives them: earlier frames blue, later frames red.
            const QColor tint =
                id == ID_PREV_OVERLAY ? QColor(120, 120, 220) : QColor(220, 120, 120);
            // Only one of the two sheets is tinted and the other keeps the paper colour; the
            // canvas tint colours are fixed, not taken from the palette.
            p.setBrush(id == ID_PREV_OVERLAY ? tint : c.crPaper);
            p.drawRect(back);
            p.setBrush(id == ID_NEXT_OVERLAY ? tint : c.crPaper);
            p.drawRect(front);
        });
    default:
        return {};
    }
}

} // namespace

// Against the button, since that is what the face is seen on.
QColor CFaceColours::Readable(const QColor& wanted) const {
    return GetReadableColour(wanted, crInk, crButton);
}

// The icon owns the engine it is built from.
QIcon MakePaletteIcon(QSize grid, CFacePainter paint, const QString& themeName) {
    return QIcon(new CPaletteIconEngine(grid, std::move(paint), themeName));
}

QColor GetReadableColour(const QColor& wanted, const QColor& ink, const QColor& background) {
    // Eleven tries from the wanted colour (t = 0) to the ink (t = 1); step 3, for example, tests a
    // colour three tenths of the way to the ink, and the first one reaching 3:1 is returned.
    for (int step = 0; step <= 10; ++step) {
        const QColor colour = Blend(wanted, ink, step / 10.0);
        if (GetContrastRatio(colour, background) >= READABLE_CONTRAST)
            return colour;
    }
    // Reached when no blend reaches 3:1, including the ink itself, which is then returned as it
    // is.
    return ink;
}

QIcon GetCommandIcon(int id) {
    // Tool faces are tried first, then selection faces, so an id both could answer would get the
    // tool face.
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
        return Themed("document-open", [](QPainter& p, CFace) {
            p.setBrush(QColor(240, 200, 100));
            p.drawPolygon(QPolygonF() << QPointF(2, 6) << QPointF(9, 6) << QPointF(11, 8)
                                      << QPointF(21, 8) << QPointF(21, 20) << QPointF(2, 20));
        });
    case ID_FILE_SAVE:
        return Themed("document-save", [](QPainter& p, CFace c) {
            p.setBrush(c.crAccent);
            p.drawRect(QRectF(3, 3, 18, 18));
            p.setBrush(c.crPaper);
            p.drawRect(QRectF(7, 3, 10, 6));
            p.drawRect(QRectF(6, 13, 12, 8));
        });
    case ID_FILE_EXPORT_GIF:
        return Themed("document-export", [](QPainter& p, CFace c) {
            Page(p, c);
            p.setPen(QPen(c.crAccent, 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 14), QPointF(20, 14));
            p.setPen(Qt::NoPen);
            p.setBrush(c.crAccent);
            p.drawPolygon(QPolygonF() << QPointF(18, 9) << QPointF(23, 14) << QPointF(18, 19));
        });
    case ID_EDIT_CUT: // scissors
        return Themed("edit-cut", [](QPainter& p, CFace) {
            p.drawLine(QPointF(7, 3), QPointF(16, 15));
            p.drawLine(QPointF(17, 3), QPointF(8, 15));
            p.drawEllipse(QPointF(7, 18), 3.5, 3.5);
            p.drawEllipse(QPointF(17, 18), 3.5, 3.5);
        });
    case ID_EDIT_COPY: // two pages, one over the other
        return Themed("edit-copy", [](QPainter& p, CFace c) {
            p.setBrush(c.crPaper);
            p.drawRect(QRectF(3, 3, 11, 14));
            p.drawRect(QRectF(10, 7, 11, 14));
        });
    case ID_EDIT_PASTE: // a page on a clipboard
        return Themed("edit-paste", [](QPainter& p, CFace c) {
            p.setBrush(QColor(200, 160, 100));
            p.drawRect(QRectF(4, 4, 16, 18));
            p.setBrush(c.crInk);
            p.drawRect(QRectF(9, 2, 6, 4));
            p.setBrush(c.crPaper);
            p.drawRect(QRectF(8, 9, 9, 10));
        });
    case ID_EDIT_UNDO:
        return Themed("edit-undo", [](QPainter& p, CFace c) { TurnArrow(p, c, false); });
    case ID_EDIT_REDO:
        return Themed("edit-redo", [](QPainter& p, CFace c) { TurnArrow(p, c, true); });
    // Several pairs of commands share one face and one theme name.
    case ID_FRAME_PREVIOUS:
    case ID_NAV_BACK:
        return Themed("go-previous",
                      [](QPainter& p, CFace c) { Triangle(p, c, 6, 4, 12, 16, false); });
    case ID_FRAME_NEXT:
    case ID_NAV_FORWARD:
        return Themed("go-next", [](QPainter& p, CFace c) { Triangle(p, c, 6, 4, 12, 16, true); });
    case ID_NAV_FIRST:
        return Themed("go-first", [](QPainter& p, CFace c) {
            p.drawLine(QPointF(5, 4), QPointF(5, 20));
            Triangle(p, c, 8, 4, 12, 16, false);
        });
    case ID_NAV_LAST:
        return Themed("go-last", [](QPainter& p, CFace c) {
            p.drawLine(QPointF(19, 4), QPointF(19, 20));
            Triangle(p, c, 4, 4, 12, 16, true);
        });
    case ID_NAV_BACK_TEN:
        return Themed("media-seek-backward", [](QPainter& p, CFace c) {
            Triangle(p, c, 2, 5, 10, 14, false);
            Triangle(p, c, 12, 5, 10, 14, false);
        });
    case ID_NAV_FORWARD_TEN:
        return Themed("media-seek-forward", [](QPainter& p, CFace c) {
            Triangle(p, c, 2, 5, 10, 14, true);
            Triangle(p, c, 12, 5, 10, 14, true);
        });
    case ID_PREVIEW:
        return Themed("media-playback-start",
                      [](QPainter& p, CFace c) { Triangle(p, c, 6, 3, 14, 18, true); });
    // Painted only, since this command has no theme name.
    case ID_PREVIEW_SEGMENT: // play between brackets: a part of the animation
        return PaintIcon([](QPainter& p, CFace c) {
            p.drawPolyline(QPolygonF()
                           << QPointF(5, 3) << QPointF(2, 3) << QPointF(2, 21) << QPointF(5, 21));
            p.drawPolyline(QPolygonF() << QPointF(19, 3) << QPointF(22, 3) << QPointF(22, 21)
                                       << QPointF(19, 21));
            Triangle(p, c, 8, 6, 9, 12, true);
        });
    case ID_FRAME_INSERT:
        return Themed("list-add", [](QPainter& p, CFace c) {
            p.setPen(QPen(c.crInk, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 4), QPointF(12, 20));
            p.drawLine(QPointF(4, 12), QPointF(20, 12));
        });
    case ID_FRAME_DELETE:
        return Themed("edit-delete", [](QPainter& p, CFace c) {
            // A fixed red, moved towards the ink until it reads on the button.
            p.setPen(QPen(c.Readable(QColor(190, 40, 40)), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5, 5), QPointF(19, 19));
            p.drawLine(QPointF(19, 5), QPointF(5, 19));
        });
    case ID_FRAME_CLEAR:
        return Themed("edit-clear", [](QPainter& p, CFace c) {
            Page(p, c);
            p.setPen(QPen(c.Readable(QColor(190, 40, 40)), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 11), QPointF(16, 19));
            p.drawLine(QPointF(16, 11), QPointF(8, 19));
        });
    default:
        return {};
    }
}

// Face tone is the 16 × 15 block starting at x = 16 * tone: tone 3 takes columns 48 to 63 of the
// top 15 rows.
QIcon GetToneFaceIcon(const QImage& page, int tone) {
    const QImage face = page.copy(16 * tone, 0, 16, 15);
    // The face's edge in the ink, so that a dark tone reads on a dark button.
    return MakePaletteIcon({16, 15}, [face](QPainter& p, const CFaceColours& colours) {
        // Smoothing off so the pattern's pixels stay sharp when the 16 × 15 grid is scaled.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawImage(QRect(0, 0, 16, 15), face);
        // Width 0 is a cosmetic pen, one device pixel wide at any scale.
        p.setPen(QPen(colours.crInk, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(0, 0, 15, 14));
    });
}
