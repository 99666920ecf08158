// The tone sheet, built into the program in place of an image resource.
#pragma once

#include "Bitmap.h"

// The 144 × 56 monochrome sheet of resource IDB_TONE_SHEET: 18 tone columns by 7 page rows
// of 8 × 8 cells, bit 1 white. Any other resource number gives a null bitmap.
CBitmap LoadToneSheet(int resourceId);
