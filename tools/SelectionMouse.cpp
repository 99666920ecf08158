// The rectangular selection under the mouse, tools 0 and 10 of the tool engine:
// SelectionDown, SelectionDrag and SelectionUp, the rubber band's release that lifts the
// picture (RubberBandUp), the drags of the four modes (ScaleDrag, RotateDrag, DistortDrag)
// and the hit tests that pick what a press holds (HitTestSelRect, HitTestSelQuad).
//
// In the scale modes every drag step recomposes the picture stretched into m_rcSel. In the
// rotate and distort modes only the outline follows the mouse; the picture is mapped into
// the new quadrilateral once, at the release. Either way only the place the picture was
// last drawn (m_rcSelShown) and its new place are composed and shown: the onion layer and
// the rest of the canvas stay as they are.
#include "TavimoroView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int HIT_TOLERANCE = 2;
constexpr int HANDLE_SIZE = 4;

CRect Normalized(CPoint a, CPoint b) {
    CRect r(a, b);
    r.NormalizeRect();
    return r;
}

bool IsQuadMode(int mode) {
    return mode == SELMODE_ROTATE || mode == SELMODE_DISTORT;
}

CRect Union(const CRect& a, const CRect& b) {
    CRect r;
    r.UnionRect(a, b);
    return r;
}

int Sign(std::int64_t v) {
    return (v > 0) - (v < 0);
}

} // namespace

void CTavimoroView::SelectionDown(CPoint point) {
    const CPoint p = ClientToImage(point, false);
    m_nHandle = 0;
    // With nothing floating there is nothing to hold: the press starts a new rubber band.
    if (m_nTool == TOOL_FLOATING && !m_rcSelOrig.IsRectEmpty()) {
        if (!IsQuadMode(m_nSelMode)) {
            m_nHandle = HitTestSelRect(m_rcSel, HIT_TOLERANCE, p);
            if (m_nHandle != 0)
                m_ptStart = ClientToImage(point, true);
        } else {
            m_nHandle = HitTestSelQuad(m_ptQuad, HIT_TOLERANCE, p);
            if (m_nHandle != 0)
                m_ptStart = m_ptEnd = ClientToImage(point, true);
        }
    }
    if (m_nHandle != 0)
        return;
    m_nTool = TOOL_SELECTION;
    CommitSelection();
    m_ptStart = m_ptEnd = p;
    m_rcSel.SetRectEmpty();
    m_rcSelOrig = Normalized(m_ptStart, m_ptEnd);
}

void CTavimoroView::SelectionDrag(CPoint point) {
    const CPoint p = ClientToImage(point, false);
    if (m_nTool == TOOL_SELECTION) {
        // The rubber band may reach past the frame.
        DrawSelFrame(Normalized(m_ptStart, m_ptEnd), HANDLE_SIZE);
        m_ptEnd = p;
        DrawSelFrame(Normalized(m_ptStart, m_ptEnd), HANDLE_SIZE);
        return;
    }
    if (m_nSelMode == SELMODE_ROTATE)
        RotateDrag(p);
    else if (m_nSelMode == SELMODE_DISTORT)
        DistortDrag(p);
    else
        ScaleDrag(p);
}

void CTavimoroView::SelectionUp() {
    if (m_nTool == TOOL_SELECTION) {
        RubberBandUp();
        return;
    }
    CRect now = GetShownSelRect();
    if (IsQuadMode(m_nSelMode)) {
        m_nHandle = 10;
        // As the drawing does: a pixel more for the polygons' pen.
        now.InflateRect(1, 1);
    }
    const CRect r = Union(m_rcSelShown, now);
    ComposeCanvas(r);
    PresentCanvas(r);
    m_nUndoTop = m_nUndoPos;
}

// The lift: the picture floats above a white hole, and everything done with it until it is
// pasted back is one undo step.
void CTavimoroView::RubberBandUp() {
    m_rcSelOrig = Normalized(m_ptStart, m_ptEnd);
    if (m_rcSelOrig.IsRectEmpty())
        return;
    SaveUndo(0);
    NextUndoSlot();
    const CRect rc = m_rcSelOrig;
    LiftSelection(rc.left, rc.top, rc.right, rc.bottom);
    if (CDC* pFrame = GetActiveFrameDC())
        pFrame->FillSolidRect(rc, CR_WHITE);
    if (IsQuadMode(m_nSelMode)) {
        DrawSelFrame(m_rcSel, HANDLE_SIZE);
        DrawSelQuad(m_ptQuad, HANDLE_SIZE);
    }
    m_nUndoTop = m_nUndoPos;
}

void CTavimoroView::ScaleDrag(CPoint p) {
    DrawSelFrame(m_rcSel, HANDLE_SIZE);
    const int dx = p.x - m_ptStart.x;
    const int dy = p.y - m_ptStart.y;
    const int h = m_nHandle;
    CRect& r = m_rcSel;
    bool bHeightChanged = false;
    bool bWidthChanged = false;
    if (h == 1)
        r.OffsetRect(dx, dy);
    if (h == 3 || h == 2 || h == 4) {
        r.top += dy;
        if (r.top >= r.bottom)
            r.top = r.bottom - 1;
        bHeightChanged = true;
    }
    if (h == 8 || h == 7 || h == 9) {
        r.bottom += dy;
        if (r.bottom <= r.top)
            r.bottom = r.top + 1;
        bHeightChanged = true;
    }
    if (h == 5 || h == 2 || h == 7) {
        r.left += dx;
        if (r.left >= r.right)
            r.left = r.right - 1;
        bWidthChanged = true;
    }
    if (h == 6 || h == 4 || h == 9) {
        r.right += dx;
        if (r.right <= r.left)
            r.right = r.left + 1;
        bWidthChanged = true;
    }
    if (m_nSelMode == SELMODE_UNIFORM_SCALE) {
        const long long origW = m_rcSelOrig.Width();
        const long long origH = m_rcSelOrig.Height();
        // The proportions can ask for less than a pixel; the selection keeps one, as the
        // edges do, so that its picture is not lost.
        if (bHeightChanged) {
            const auto w = static_cast<int>(origW * r.Height() / origH);
            const int c = (r.left + r.right) / 2;
            r.left = c - w / 2;
            r.right = std::max(c + w / 2, r.left + 1);
        }
        if (bWidthChanged) {
            const auto hh = static_cast<int>(origH * r.Width() / origW);
            const int c = (r.top + r.bottom) / 2;
            r.top = c - hh / 2;
            r.bottom = std::max(c + hh / 2, r.top + 1);
        }
    }
    m_ptStart = p;
    const CRect changed = Union(m_rcSelShown, m_rcSel);
    ComposeCanvas(changed);
    PresentCanvas(changed);
}

void CTavimoroView::RotateDrag(CPoint p) {
    DrawSelQuad(m_ptQuad, HANDLE_SIZE);
    const int h = m_nHandle;
    if (h == 1) {
        m_ptCentre.x += p.x - m_ptStart.x;
        m_ptCentre.y += p.y - m_ptStart.y;
    } else if (h == 2 || h == 4 || h == 7 || h == 9) {
        float ax = static_cast<float>(m_ptStart.x - m_ptCentre.x);
        float ay = static_cast<float>(m_ptStart.y - m_ptCentre.y);
        float bx = static_cast<float>(p.x - m_ptCentre.x);
        float by = static_cast<float>(p.y - m_ptCentre.y);
        const float la = std::sqrt(ax * ax + ay * ay);
        const float lb = std::sqrt(bx * bx + by * by);
        // On the centre itself there is no direction: the angle stays.
        if (la > 0.0f && lb > 0.0f) {
            ax /= la;
            ay /= la;
            bx /= lb;
            by /= lb;
            // Rounding can take the sine a hair past 1, where acos has no value.
            const float s = std::clamp(ax * by - ay * bx, -1.0f, 1.0f);
            m_fAngle = m_fAngle + (1.57f - std::acos(s));
        }
    }
    m_ptStart = p;
    const float cosA = std::cos(m_fAngle);
    const float sinA = std::sin(m_fAngle);
    const CRect& o = m_rcSelOrig;
    const CPoint corners[4] = {
        {o.left, o.top}, {o.right, o.top}, {o.right, o.bottom}, {o.left, o.bottom}};
    for (int i = 0; i < 4; ++i) {
        const auto ox = static_cast<float>(corners[i].x - m_ptRotCentre.x);
        const auto oy = static_cast<float>(corners[i].y - m_ptRotCentre.y);
        m_ptQuad[i].x = static_cast<int>(std::trunc(ox * cosA - oy * sinA)) + m_ptCentre.x;
        m_ptQuad[i].y = static_cast<int>(std::trunc(ox * sinA + oy * cosA)) + m_ptCentre.y;
    }
    DrawSelQuad(m_ptQuad, HANDLE_SIZE);
}

void CTavimoroView::DistortDrag(CPoint p) {
    DrawSelQuad(m_ptQuad, HANDLE_SIZE);
    const int dx = p.x - m_ptStart.x;
    const int dy = p.y - m_ptStart.y;
    m_ptStart = p;
    switch (m_nHandle) {
    case 1:
        for (CPoint& corner : m_ptQuad) {
            corner.x += dx;
            corner.y += dy;
        }
        break;
    case 2:
        m_ptQuad[0] = p;
        break;
    case 4:
        m_ptQuad[1] = p;
        break;
    case 9:
        m_ptQuad[2] = p;
        break;
    case 7:
        m_ptQuad[3] = p;
        break;
    default:
        break;
    }
    DrawSelQuad(m_ptQuad, HANDLE_SIZE);
}

// Handle boxes are tol on either side of the handle point, right and bottom exclusive; the
// first hit in this order wins. Corners are handles in the non-uniform scale mode only.
int CTavimoroView::HitTestSelRect(const CRect& rect, int tol, CPoint point) const {
    const auto near = [&](int hx, int hy) {
        return point.x >= hx - tol && point.x < hx + tol && point.y >= hy - tol &&
               point.y < hy + tol;
    };
    const int midX = (rect.left + rect.right) / 2;
    const int midY = (rect.top + rect.bottom) / 2;
    const bool bCorners = m_nSelMode == SELMODE_SCALE;
    if (near(midX, rect.top))
        return 3;
    if (bCorners && near(rect.left, rect.top))
        return 2;
    if (bCorners && near(rect.right, rect.top))
        return 4;
    if (near(midX, rect.bottom))
        return 8;
    if (bCorners && near(rect.left, rect.bottom))
        return 7;
    if (bCorners && near(rect.right, rect.bottom))
        return 9;
    if (near(rect.left, midY))
        return 5;
    if (near(rect.right, midY))
        return 6;
    if (rect.PtInRect(point))
        return 1;
    return 0;
}

// Corners within tol (inclusive) first; inside is strictly on the same side of all four
// edges.
int CTavimoroView::HitTestSelQuad(const CPoint (&quad)[4], int tol, CPoint point) {
    if (quad[0] == quad[1] && quad[1] == quad[2] && quad[2] == quad[3])
        return 0;
    static constexpr int CORNER_CODES[4] = {2, 4, 9, 7};
    for (int i = 0; i < 4; ++i)
        if (std::abs(point.x - quad[i].x) <= tol && std::abs(point.y - quad[i].y) <= tol)
            return CORNER_CODES[i];
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const CPoint a = quad[i];
        const CPoint b = quad[(i + 1) % 4];
        using W = std::int64_t;
        const W c = (W{point.x} - a.x) * (W{b.y} - a.y) - (W{point.y} - a.y) * (W{b.x} - a.x);
        const int s = Sign(c);
        if (s == 0 || (sign != 0 && s != sign))
            return 0;
        sign = s;
    }
    return 1;
}
