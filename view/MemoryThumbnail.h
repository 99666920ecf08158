// The memory panel's pictures: the size every thumbnail gets from the list's height, and a
// thumbnail of one stored picture. Kept apart from the panel so they are tested without a
// window.
#pragma once

#include "Bitmap.h"

// Thumbnails are 40 pixels less tall than the list and keep the animation's proportions;
// 75 × 75 for an animation without a size.
CSize ComputeThumbSize(CSize animation, int listHeight);

// The whole picture (its bitmap dimension gives its size) shrunk into tw × th with black
// winning, framed by a one-pixel black border.
CBitmap MakeThumbnail(const CBitmap& source, int tw, int th);
