/*
 * Turns text and a CTextFont into a packed one-bit bitmap. MakeTextFont picks an unsmoothed font
 * whose ascent plus descent fits a cell of nPointSize10 / 10 pixels. RenderTextBitmap lays each
 * line in one such cell, paints it black on white with QPainter, then packs every pixel into a bit
 * by its grey level. Both functions derive the cell the same way, so each drawn line fits the rows
 * the bitmap gives it.
 */
#include "TextRenderer.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace {

// Largest cell anything is lettered in; keeps the picture's sides far inside a bitmap's.
constexpr int MAX_CELL = 1024;

int CellHeight(const QFont& font) {
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

} // namespace

QFont MakeTextFont(const CTextFont& font) {
    QFont out(QString::fromStdString(font.strFaceName));
    out.setWeight(static_cast<QFont::Weight>(std::clamp(font.nWeight, 1, 1000)));
    out.setItalic(font.bItalic);
    out.setUnderline(font.bUnderline);
    out.setStrikeOut(font.bStrikeOut);
    // Every pixel pure black or pure white.
    out.setStyleStrategy(QFont::NoAntialias);
    out.setHintingPreference(QFont::PreferFullHinting);
    // Tenths taken as pixels: nPointSize10 = 120 gives a 12-pixel cell, and anything under 10
    // gives 1.
    const int cell = std::clamp(font.nPointSize10 / 10, 1, MAX_CELL);
    // A pixel size sets the em, and a face's cell is usually somewhat taller: shrink the em
    // until the cell fits.
    int size = cell;
    out.setPixelSize(size);
    const int first = CellHeight(out);
    if (first > cell) {
        // A proportional first guess: a 20-pixel cell that measured 24 at em 20 tries em 400 / 24
        // = 16. The loops then shrink one step while still too tall and grow one step while the
        // next size still fits, ending on the largest em whose cell is no taller than the target,
        // or em 1.
        size = std::max(1, cell * cell / first);
        out.setPixelSize(size);
        while (size > 1 && CellHeight(out) > cell)
            out.setPixelSize(--size);
        while (true) {
            QFont larger = out;
            larger.setPixelSize(size + 1);
            if (CellHeight(larger) > cell)
                break;
            out = larger;
            ++size;
        }
    }
    return out;
}

CBitmap RenderTextBitmap(const QString& text, const CTextFont& font) {
    QString normal = text;
    normal.replace("\r\n", "\n");
    // Empty text still gives one empty line, whose width of 0 makes the result the null bitmap.
    const QStringList lines = normal.split('\n');
    const QFont qfont = MakeTextFont(font);
    const QFontMetrics metrics(qfont);
    // The same cell MakeTextFont aimed at, so line i is drawn at baseline i * cell + ascent,
    // inside rows i * cell up to the next line's.
    const int cell = std::clamp(font.nPointSize10 / 10, 1, MAX_CELL);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Counted in 64 bits so that a text with very many lines cannot overflow before the MAX_SIDE
    // check.
    const long long height = static_cast<long long>(cell) * lines.size();
    CBitmap bitmap;
    // Too tall returns the null bitmap, while too wide is cut at MAX_SIDE, dropping the right of
    // long lines.
    if (width <= 0 || height > CBitmap::MAX_SIDE)
        return bitmap;
    width = std::min(width, CBitmap::MAX_SIDE);

    QImage image(width, static_cast<int>(height), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The scope ends the painter before the image's scanlines are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(qfont);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(0, i * cell + metrics.ascent(), lines[i]);
    }
    if (!bitmap.CreateBitmap(width, static_cast<int>(height), 1, 1, nullptr))
        return {};
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = bitmap.GetRow(y);
        // Clearing the row first leaves padding bits past the width at 0.
        std::fill(out, out + bitmap.GetStride(), std::uint8_t{0});
        // A set bit is a light pixel, packed high bit first: x = 10 goes to byte 1 under mask 0x80
        // >> 2 = 0x20.
        for (int x = 0; x < width; ++x)
            if (qGray(in[x]) >= 128)
                out[x >> 3] = static_cast<std::uint8_t>(out[x >> 3] | (0x80u >> (x & 7)));
    }
    return bitmap;
}
