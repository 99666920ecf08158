// Whole-frame bit work of the effects, in place on a 1-bit picture.
#pragma once

#include "Bitmap.h"

// direction 0: pixel (x, y) takes pixel (width − 1 − x, y); 1: pixel (x, height − 1 − y).
// The row padding after the last pixel keeps its bits.
void MirrorFrameBits(CBitmap& frame, int direction);
// Black and white exchanged everywhere.
void InvertFrameBits(CBitmap& frame);
