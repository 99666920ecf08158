// The rotated or distorted selection's pixels. Source pixel (j, i) of an sw × sh picture
// becomes the four-point polygon between the edges of row i and row i + 1, interpolated
// inside the quadrilateral quad (top-left, top-right, bottom-right, bottom-left) with
// divisions truncating toward zero; it is drawn with a one-pixel pen and a brush of its own
// colour, polygon after polygon in row order, so where polygons overlap the later one wins.
#pragma once

#include "DC.h"

// The plain statement of that rule: one CDC::Polygon per source pixel.
void DrawQuadPixelsPerPolygon(CDC& dc, const CBitmap& source, const CPoint (&quad)[4], int sw,
                              int sh);

// The same pixels, painted straight into the surface selected into dc: each polygon's
// pixels are worked out once per shape (its corners relative to the first) and reused for
// every polygon of that shape.
void DrawQuadPixels(CDC& dc, const CBitmap& source, const CPoint (&quad)[4], int sw, int sh);
