// Between our raster surfaces and Qt images.
#pragma once

#include "Bitmap.h"

#include <QImage>

// A colour surface seen as an RGB32 image, without copying: valid while the surface lives
// and is not recreated.
QImage WrapColourSurface(const CBitmap& surface);
// A 1-bit surface as an RGB32 image, 0 bits in ink, 1 bits in paper (a copy).
QImage MonoToImage(const CBitmap& mono, QRgb ink = qRgb(0, 0, 0), QRgb paper = qRgb(255, 255, 255));
