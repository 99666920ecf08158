// Lettering for the canvas: text drawn in a chosen font into a 1-bit picture, black on
// white, with no smoothing, at the size the frame counts in pixels.
#pragma once

#include "Bitmap.h"
#include "ViewHost.h"

#include <QFont>
#include <QString>

// The font whose character cell (ascent + descent) is as close to nPointSize10 / 10 pixels
// as the face allows without passing it; the size counts frame pixels, whatever the zoom.
QFont MakeTextFont(const CTextFont& font);

// Lines end in "\n" ("\r\n" also does). The picture is as wide as the widest line and one
// cell of nPointSize10 / 10 pixels a line; null when there is nothing to draw.
CBitmap RenderTextBitmap(const QString& text, const CTextFont& font);
