// ConstrainSquare: the Shift-held square and circle of the rectangle and ellipse tools.
#include "TavimoroView.h"

#include <cstdlib>

// The comparison is signed: for a box spanned by start and end the square's side depends on
// the drag's direction, for a centred box it is the smaller extent.
void CTavimoroView::ConstrainSquare(const CRect& box, CPoint start, CPoint& end) {
    if (box.right - box.left < box.bottom - box.top) {
        const int side = std::abs(end.x - start.x);
        end.y = end.y < start.y ? start.y - side : start.y + side;
    } else {
        const int side = std::abs(end.y - start.y);
        end.x = end.x < start.x ? start.x - side : start.x + side;
    }
}
