/*
 * Sizes and draws the memory panel's thumbnails: ComputeThumbSize scales the animation to the
 * list's height, and MakeThumbnail shrinks one stored picture into a 1-bit bitmap of that size and
 * frames it.
 */
#include "MemoryThumbnail.h"

#include "DC.h"

CSize ComputeThumbSize(CSize animation, int listHeight) {
    if (animation.cx == 0 || animation.cy == 0)
        return {75, 75};
    // For example, a 400 × 300 animation in a 340-pixel list gives s = 300 / 300 = 1, so the
    // thumbnail is 400 × 300.
    const double s = static_cast<double>(listHeight - 40) / animation.cy;
    return {static_cast<int>(animation.cx * s), static_cast<int>(animation.cy * s)};
}

CBitmap MakeThumbnail(const CBitmap& source, int tw, int th) {
    CBitmap thumbnail;
    thumbnail.CreateBitmap(tw, th, 1, 1, nullptr);
    CSize size = source.GetBitmapDimension();
    // A bitmap with no recorded dimension falls back to its own pixel size.
    if (size.cx == 0 || size.cy == 0)
        size = source.GetSize();
    CDC sourceDc;
    CDC dc;
    sourceDc.SelectObject(const_cast<CBitmap*>(&source));
    dc.SelectObject(&thumbnail);
    // The default stretch mode: black wins where pixels merge.
    dc.StretchBlt(0, 0, tw, th, &sourceDc, 0, 0, size.cx, size.cy, SRCCOPY);
    // With a null brush, Rectangle only outlines, so the shrunk picture inside stays.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(0, 0, tw, th);
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
    sourceDc.SelectObject(static_cast<CBitmap*>(nullptr));
    return thumbnail;
}
