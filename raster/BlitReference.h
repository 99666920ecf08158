// The per-pixel block transfer: the plain statement of the rules CDC::BitBlt and
// CDC::StretchBlt follow, one destination pixel at a time. The blits use it whenever no fast
// path applies, and the tests hold every fast path to it bit for bit.
#pragma once

#include "DC.h"
#include "RasterTypes.h"

// Same arguments and result as CDC::StretchBlt on target.
bool StretchBltPerPixel(CDC& target, int x, int y, int width, int height, const CDC* source,
                        int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD_ROP rop);
