/*
 * Builds brush and pen values. Solid brushes store a 24-bit colour, pattern brushes reduce a
 * bitmap's top-left 8 × 8 pixels to one bit each, and pens pair a width with a brush. Each CBrush
 * Create method starts from the null brush, so a failed call leaves it null.
 */
#include "GdiObjects.h"

#include "Bitmap.h"

CBrush CBrush::Solid(COLORREF color) {
    CBrush brush;
    brush.CreateSolidBrush(color);
    return brush;
}

bool CBrush::CreateSolidBrush(COLORREF color) {
    *this = {};
    m_nStyle = BS_SOLID;
    // Only the low 24 bits are kept, so solid brushes of one colour compare equal under the
    // defaulted operator==.
    m_crColor = color & 0x00FFFFFF;
    return true;
}

bool CBrush::CreatePatternBrush(const CBitmap& bitmap) {
    *this = {};
    if (bitmap.IsNull())
        return false;
    for (int y = 0; y < 8; ++y) {
        std::uint8_t row = 0xFF; // outside a smaller bitmap the pattern is background
        if (y < bitmap.GetHeight()) {
            for (int x = 0; x < 8 && x < bitmap.GetWidth(); ++x) {
                bool white;
                if (bitmap.IsMonochrome())
                    white = (bitmap.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1;
                else
                    white = ColorFromPixel(bitmap.GetPixelRow(y)[x]) == CR_WHITE;
                // A non-white pixel clears its bit (0 = text colour); black at x = 2 turns the row
                // 0xFF into 0xDF.
                if (!white)
                    row = static_cast<std::uint8_t>(row & ~(0x80u >> x));
            }
        }
        m_pattern[y] = row;
    }
    m_nStyle = BS_PATTERN;
    return true;
}

bool CBrush::CreateBrushIndirect(const LOGBRUSH& logBrush) {
    switch (logBrush.lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(logBrush.lbColor);
    case BS_PATTERN:
        if (logBrush.lbHatch)
            return CreatePatternBrush(*logBrush.lbHatch);
        break;
    default:
        break;
    }
    *this = {};
    // Unknown styles and BS_PATTERN without a bitmap also end null, but only BS_NULL reports
    // success.
    return logBrush.lbStyle == BS_NULL;
}

bool CPen::CreatePen(int style, int width, COLORREF color) {
    m_nStyle = style;
    m_nWidth = width < 1 ? 1 : width;
    m_brush = CBrush::Solid(color);
    return true;
}

bool CPen::CreatePen(int style, int width, const LOGBRUSH& logBrush) {
    m_nStyle = style | PS_GEOMETRIC;
    m_nWidth = width < 1 ? 1 : width;
    // A BS_NULL description succeeds yet gives a null brush; both cases leave the pen null and
    // return false.
    if (!m_brush.CreateBrushIndirect(logBrush) || m_brush.IsNull()) {
        m_nStyle = PS_NULL;
        return false;
    }
    return true;
}

CPen StockPen(int object) {
    switch (object) {
    case WHITE_PEN:
        return CPen(PS_SOLID, 1, CR_WHITE);
    case NULL_PEN:
        return CPen(PS_NULL, 1, CR_BLACK);
    // Any other object number gives the solid black pen of width 1.
    default:
        return CPen(PS_SOLID, 1, CR_BLACK);
    }
}

CBrush StockBrush(int object) {
    switch (object) {
    case BLACK_BRUSH:
        return CBrush::Solid(CR_BLACK);
    case NULL_BRUSH:
        return CBrush::Null();
    default:
        return CBrush::Solid(CR_WHITE);
    }
}
