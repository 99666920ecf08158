// Ellipses: the inside of the ellipse inscribed in a box and its outline for a pen width.
// Every row is solved on its own, so only the rows inside the clip are computed.
//
// Rule: the pixels of box (l, t, r, b) are l .. r − 1 by t .. b − 1, together covering the area
// [l − ½, r − ½] × [t − ½, b − ½] when pixel (x, y) has its centre at (x, y). A pixel is inside
// when its centre lies inside or on the ellipse inscribed in that area. Thin ellipses would
// lose their ends to that test alone, so the middle row (two for an even height) also spans
// the box's full width and the middle column (or two) its full height. Everything depends only
// on the distance to the centre, so shapes are symmetric in both axes, and a box of w × w
// gives the same round dot as a pen of width w.
#include "RasterMath.h"
#include "Rasterize.h"

#include <algorithm>
#include <cstdint>

namespace {

using std::int64_t;

// Semi-axes are kept below 2^32 (in doubled units) so the row equation fits 128 bits; only
// boxes wider than two billion pixels with a wide pen meet the limit.
constexpr int64_t kMaxAxis = (int64_t{1} << 32) - 1;

// An axis-aligned ellipse in doubled coordinates (pixel centre (x, y) at (2x, 2y)): centre
// (m_cx, m_cy), semi-axes m_a, m_b. An ellipse with a semi-axis below 1 is empty.
class CEllipseRows {
public:
    CEllipseRows(int64_t cx, int64_t cy, int64_t a, int64_t b)
        : m_cx(cx), m_cy(cy), m_a(std::min(a, kMaxAxis)), m_b(std::min(b, kMaxAxis)) {}

    bool IsEmpty() const { return m_a < 1 || m_b < 1; }
    int64_t GetTop() const { return CeilDiv<int64_t>(m_cy - m_b, 2); }
    int64_t GetBottom() const { return FloorDiv<int64_t>(m_cy + m_b, 2); }

    // Pixels of row y whose centre is inside or on the ellipse, as [x1, x2).
    bool GetRowSpan(int64_t y, int64_t& x1, int64_t& x2) const {
        if (IsEmpty())
            return false;
        const int64_t dy = 2 * y - m_cy;
        if (dy < -m_b || dy > m_b)
            return false;
        // Largest X with X²·b² <= a²·(b² − dy²).
        const UInt128 rest =
            static_cast<UInt128>(m_b) * static_cast<UInt128>(m_b) -
            static_cast<UInt128>(dy < 0 ? -dy : dy) * static_cast<UInt128>(dy < 0 ? -dy : dy);
        const UInt128 a2 = static_cast<UInt128>(m_a) * static_cast<UInt128>(m_a);
        auto half = static_cast<int64_t>(ISqrt(a2 * rest) / static_cast<std::uint64_t>(m_b));
        // Keep thin shapes reaching their box: every row holds its middle pixel(s), and the
        // middle row(s) reach the farthest pixel centres within the semi-axis.
        half = std::max<int64_t>(half, m_cx & 1);
        if (dy >= -1 && dy <= 1)
            half = std::max<int64_t>(half, m_a - ((m_a - m_cx) & 1));
        x1 = CeilDiv<int64_t>(m_cx - half, 2);
        x2 = FloorDiv<int64_t>(m_cx + half, 2) + 1;
        return x1 < x2;
    }

private:
    int64_t m_cx, m_cy, m_a, m_b;
};

// The ellipse of a box, grown (or shrunk, for negative grow) by grow / 2 pixels on each side;
// grow = 1 gives the filled shape of the rule above.
CEllipseRows EllipseOfBox(const CRect& box, int64_t grow) {
    const int64_t w = static_cast<int64_t>(box.right) - box.left;
    const int64_t h = static_cast<int64_t>(box.bottom) - box.top;
    return {static_cast<int64_t>(box.left) + box.right - 1,
            static_cast<int64_t>(box.top) + box.bottom - 1, w - 1 + grow, h - 1 + grow};
}

bool IsBoxEmpty(const CRect& box) {
    return static_cast<int64_t>(box.right) <= box.left ||
           static_cast<int64_t>(box.bottom) <= box.top;
}

void EmitClipped(int64_t x1, int64_t y, int64_t x2, const CRect& clip, CSpanSink sink) {
    x1 = std::max<int64_t>(x1, clip.left);
    x2 = std::min<int64_t>(x2, clip.right);
    if (x1 < x2)
        sink(static_cast<int>(x1), static_cast<int>(y), static_cast<int>(x2));
}

// Rows of `outer` minus rows of `inner`: up to two spans a row, each pixel once.
void EmitDifference(const CEllipseRows& outer, const CEllipseRows& inner, const CRect& clip,
                    CSpanSink sink) {
    if (outer.IsEmpty() || clip.IsRectEmpty())
        return;
    const int64_t top = std::max<int64_t>(outer.GetTop(), clip.top);
    const int64_t bottom = std::min<int64_t>(outer.GetBottom(), clip.bottom - int64_t{1});
    for (int64_t y = top; y <= bottom; ++y) {
        int64_t x1, x2, h1, h2;
        if (!outer.GetRowSpan(y, x1, x2))
            continue;
        if (!inner.GetRowSpan(y, h1, h2) || h2 <= x1 || h1 >= x2) {
            EmitClipped(x1, y, x2, clip, sink);
            continue;
        }
        EmitClipped(x1, y, std::max(x1, h1), clip, sink);
        EmitClipped(std::min(x2, h2), y, x2, clip, sink);
    }
}

} // namespace

void RasterizeEllipse(const CRect& box, const CRect& clip, CSpanSink sink) {
    if (IsBoxEmpty(box))
        return;
    EmitDifference(EllipseOfBox(box, 1), CEllipseRows(0, 0, 0, 0), clip, sink);
}

// Width 1: the inside pixels with a 4-neighbour outside, a thin 8-connected ring. Wider: the
// pixels between the ellipse through the outermost pixel centres grown by width / 2
// (inclusive) and shrunk by width / 2 (exclusive), so the ring is `width` pixels thick where
// it crosses an axis.
void RasterizeEllipseOutline(const CRect& box, int width, const CRect& clip, CSpanSink sink) {
    if (IsBoxEmpty(box) || clip.IsRectEmpty())
        return;
    if (width > 1) {
        const int64_t w = std::min<int64_t>(width, kMaxAxis);
        EmitDifference(EllipseOfBox(box, w), EllipseOfBox(box, -w), clip, sink);
        return;
    }
    const CEllipseRows filled = EllipseOfBox(box, 1);
    const int64_t top = std::max<int64_t>(filled.GetTop(), clip.top);
    const int64_t bottom = std::min<int64_t>(filled.GetBottom(), clip.bottom - int64_t{1});
    // A window over the rows above, at and below y, each solved once.
    struct CRow {
        bool any = false;
        int64_t x1 = 0, x2 = 0;
    };
    auto rowAt = [&](int64_t y) {
        CRow row;
        row.any = filled.GetRowSpan(y, row.x1, row.x2);
        return row;
    };
    CRow above = rowAt(top - 1), at = rowAt(top);
    for (int64_t y = top; y <= bottom; ++y) {
        const CRow below = rowAt(y + 1);
        if (at.any) {
            // Pixels whose four neighbours are all inside: not the row's ends, and within the
            // rows above and below.
            int64_t c1 = at.x1 + 1, c2 = at.x2 - 1;
            if (above.any && below.any) {
                c1 = std::max({c1, above.x1, below.x1});
                c2 = std::min({c2, above.x2, below.x2});
            }
            if (c1 >= c2 || !above.any || !below.any) {
                EmitClipped(at.x1, y, at.x2, clip, sink);
            } else {
                EmitClipped(at.x1, y, c1, clip, sink);
                EmitClipped(c2, y, at.x2, clip, sink);
            }
        }
        above = at;
        at = below;
    }
}
