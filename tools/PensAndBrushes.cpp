// The pens and brushes each action draws with: MakeToneLogBrush, MakeShapePen,
// MakeStrokePen, MakeToneBrush, SelectFilledShapeInk and SelectFillInk. Tones paint through
// the surface's text colour (cell black) and background colour (cell white), anchored at the
// surface's origin, so strokes and fills of one tone join without a seam.
#include "TavimoroView.h"
#include "TonePattern.h"

namespace {

bool IsWhite(COLORREF colour) {
    return (colour & 0x00FFFFFF) == CR_WHITE;
}

} // namespace

LOGBRUSH CTavimoroView::MakeToneLogBrush(COLORREF colour) const {
    LOGBRUSH logBrush;
    logBrush.lbStyle = BS_PATTERN;
    logBrush.lbColor = colour;
    logBrush.lbHatch = &g_tonePattern.GetToneBitmap(m_nTone);
    return logBrush;
}

// White ink is always drawn solid: a tone only ever darkens.
void CTavimoroView::MakeStrokePen(CPen& pen, COLORREF colour, int width) const {
    if (m_nTone <= 0 || IsWhite(colour))
        pen.CreatePen(PS_SOLID, width, colour);
    else
        pen.CreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, width,
                      MakeToneLogBrush(colour));
}

void CTavimoroView::MakeShapePen(CPen& pen) const {
    MakeStrokePen(pen, m_crPreview, m_nPreviewWidth);
}

CBrush CTavimoroView::MakeToneBrush() const {
    CBrush brush;
    brush.CreatePatternBrush(g_tonePattern.GetToneBitmap(m_nTone));
    return brush;
}

void CTavimoroView::SelectFilledShapeInk(CDC& dc, COLORREF colour, int width) const {
    dc.SelectObject(CPen(PS_SOLID, width, colour));
    SelectFillInk(dc, colour);
}

// Areas take the tone in either ink: white ink paints the complementary tone.
void CTavimoroView::SelectFillInk(CDC& dc, COLORREF colour) const {
    dc.SelectObject(MakeToneBrush());
    dc.SetTextColor(colour);
    dc.SetBkColor(OtherColour(colour));
}
