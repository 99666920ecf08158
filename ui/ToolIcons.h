// Button images: the desktop theme's icon where one fits, else one painted here, so that a
// machine without an icon theme still shows what each button does. The drawing tools, the
// selection's modes and effects and the onion-skin toggles are always painted here; the tone
// buttons are cut from the tone patterns' page image.
//
// Painted faces take the application palette's colours when they are shown, so a palette or
// theme changed while running is followed without rebuilding the buttons; a theme icon that
// does not stand out from the button's colour gives way to the painted face.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include <functional>

class QPainter;

// The icon of a toolbar command; null for commands without a button.
QIcon GetCommandIcon(int id);
// Face t (16 × 15) of a tone page image, laid side by side.
QIcon GetToneFaceIcon(const QImage& page, int tone);

// The colours a face is painted in, from one colour group of a palette.
struct CFaceColours {
    QColor crInk;    // outlines and solid parts: the window's text colour
    QColor crPaper;  // fills set against the ink: the base colour
    QColor crAccent; // details: the highlight, moved towards the ink where it is too faint
    QColor crButton; // the background the face is read against

    // The colour wanted, moved towards the ink until it reads on the button.
    QColor Readable(const QColor& wanted) const;
};

// Draws a face on a grid of the icon's units, scaled to the size shown; the pen is the ink,
// 2 units wide.
using CFacePainter = std::function<void(QPainter&, const CFaceColours&)>;
// A face painted at any size in the application palette's colours of the moment; with a theme
// name, the theme's icon is shown instead wherever it reads on the button.
QIcon MakePaletteIcon(QSize grid, CFacePainter paint, const QString& themeName = {});

// The colour wanted, moved towards the ink (which reads there) until it stands 3:1 from the
// background.
QColor GetReadableColour(const QColor& wanted, const QColor& ink, const QColor& background);
