// Button images: the desktop theme's icon where one fits, else one painted here, so that a
// machine without an icon theme still shows what each button does. The drawing tools, the
// selection's modes and effects and the onion-skin toggles are always painted here; the tone
// buttons are cut from the tone patterns' page image.
#pragma once

#include <QIcon>
#include <QImage>

// The icon of a toolbar command; null for commands without a button.
QIcon GetCommandIcon(int id);
// Face t (16 × 15) of a tone page image, laid side by side.
QIcon GetToneFaceIcon(const QImage& page, int tone);
