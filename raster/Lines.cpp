// Lines and pens: the one-pixel line, the round-capped wide line and the wide polyline with
// round joins. Each walks only the rows or steps inside its clip, whatever the coordinates.
#include "RasterMath.h"
#include "Rasterize.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using std::int64_t;

// Pen widths above this are taken as this: it keeps the exact capsule arithmetic inside
// 128 bits and is far wider than any surface.
constexpr int kMaxPenWidth = 1 << 28;

// Collects the pixels of consecutive steps into one span per row.
class CRunJoiner {
public:
    explicit CRunJoiner(CSpanSink sink) : m_sink(sink) {}
    ~CRunJoiner() { Flush(); }
    CRunJoiner(const CRunJoiner&) = delete;
    CRunJoiner& operator=(const CRunJoiner&) = delete;

    void Add(int x, int y) {
        if (m_bOpen && y == m_nY && (x == m_nX2 || x == m_nX1 - 1)) {
            m_nX1 = std::min(m_nX1, x);
            m_nX2 = std::max(m_nX2, x + 1);
            return;
        }
        Flush();
        m_bOpen = true;
        m_nX1 = x;
        m_nX2 = x + 1;
        m_nY = y;
    }

private:
    void Flush() {
        if (m_bOpen)
            m_sink(m_nX1, m_nY, m_nX2);
        m_bOpen = false;
    }

    CSpanSink m_sink;
    bool m_bOpen = false;
    int m_nX1 = 0;
    int m_nX2 = 0;
    int m_nY = 0;
};

// A round-capped segment measured in doubled coordinates — pixel centre (x, y) sits at
// (2x, 2y) — so the half-pixel shift of even widths and the radius width / 2 are integers.
// A pixel belongs to the capsule when its centre is within the radius of the segment.
class CCapsule {
public:
    CCapsule(CPoint from, CPoint to, int width) {
        const int64_t w = std::clamp(width, 1, kMaxPenWidth);
        const int64_t shift = w % 2 == 0 ? 1 : 0;
        m_ax = 2 * static_cast<int64_t>(from.x) - shift;
        m_ay = 2 * static_cast<int64_t>(from.y) - shift;
        m_bx = 2 * static_cast<int64_t>(to.x) - shift;
        m_by = 2 * static_cast<int64_t>(to.y) - shift;
        m_w = w;
        const int64_t dx = m_bx - m_ax;
        const int64_t dy = m_by - m_ay;
        const Int128 len2 = static_cast<Int128>(dx) * dx + static_cast<Int128>(dy) * dy;
        m_perp = ISqrt(static_cast<UInt128>(len2 * w * w));
        m_nTop = CeilDiv<int64_t>(std::min(m_ay, m_by) - w, 2);
        m_nBottom = FloorDiv<int64_t>(std::max(m_ay, m_by) + w, 2);
        // Within ±2^24 pixels every product below fits 64 bits; the 128-bit path is the
        // rare far-away case.
        constexpr int64_t kSmall = int64_t{1} << 25;
        m_bSmall =
            std::max({std::abs(m_ax), std::abs(m_ay), std::abs(m_bx), std::abs(m_by)}) < kSmall;
    }

    // Pixel rows the capsule may touch, inclusive.
    int64_t GetTop() const { return m_nTop; }
    int64_t GetBottom() const { return m_nBottom; }

    // The covered pixels of row y as [x1, x2); false when there are none.
    bool GetRowSpan(int64_t y, int64_t& x1, int64_t& x2) const {
        if (y < m_nTop || y > m_nBottom)
            return false;
        // Small rows of a small capsule stay in 64 bits.
        if (m_bSmall && std::abs(y) < (int64_t{1} << 24))
            return GetRowSpanAs<int64_t>(y, x1, x2);
        return GetRowSpanAs<Int128>(y, x1, x2);
    }

private:
    template <class T>
    bool GetRowSpanAs(int64_t y, int64_t& x1, int64_t& x2) const {
        const T rowY = 2 * static_cast<T>(y);
        const T ax = m_ax, ay = m_ay, bx = m_bx, by = m_by, w = m_w;
        // Doubled x range of the centres, from the two caps and the band between them.
        T lo = 0, hi = -1;
        bool any = false;
        auto unite = [&](T l, T h) {
            if (l > h)
                return;
            lo = any ? std::min(lo, l) : l;
            hi = any ? std::max(hi, h) : h;
            any = true;
        };
        auto cap = [&](T cx, T cy) {
            const T q = w * w - (rowY - cy) * (rowY - cy);
            if (q >= 0) {
                const T h = static_cast<T>(ISqrt(static_cast<UInt128>(q)));
                unite(cx - h, cx + h);
            }
        };
        cap(ax, ay);
        cap(bx, by);
        const T dx = bx - ax, dy = by - ay;
        if (dx != 0 || dy != 0) {
            const T dyA = rowY - ay;
            const T len2 = dx * dx + dy * dy;
            T bl = 0, bh = 0;
            bool bounded = false, empty = false;
            auto within = [&](T l, T h) {
                bl = bounded ? std::max(bl, l) : l;
                bh = bounded ? std::min(bh, h) : h;
                bounded = true;
            };
            // The foot of the perpendicular lies on the segment: 0 <= (P − A)·D <= |D|².
            const T c0 = dyA * dy;
            if (dx > 0)
                within(ax + CeilDiv<T>(-c0, dx), ax + FloorDiv<T>(len2 - c0, dx));
            else if (dx < 0)
                within(ax + CeilDiv<T>(len2 - c0, dx), ax + FloorDiv<T>(-c0, dx));
            else if (c0 < 0 || c0 > len2)
                empty = true;
            // Distance to the line at most the radius: |D × (P − A)| <= w·|D|.
            const T perp = static_cast<T>(m_perp);
            const T e1 = dx * dyA - perp, e2 = dx * dyA + perp;
            if (dy > 0)
                within(ax + CeilDiv<T>(e1, dy), ax + FloorDiv<T>(e2, dy));
            else if (dy < 0)
                within(ax + CeilDiv<T>(e2, dy), ax + FloorDiv<T>(e1, dy));
            else if (e1 > 0 || e2 < 0)
                empty = true;
            if (!empty && bounded)
                unite(bl, bh);
        }
        if (!any)
            return false;
        x1 = static_cast<int64_t>(CeilDiv<T>(lo, 2));
        x2 = static_cast<int64_t>(FloorDiv<T>(hi, 2)) + 1;
        return x1 < x2;
    }

    int64_t m_ax = 0, m_ay = 0, m_bx = 0, m_by = 0, m_w = 1;
    std::uint64_t m_perp = 0;
    int64_t m_nTop = 0, m_nBottom = -1;
    bool m_bSmall = false;
};

void EmitClipped(int64_t x1, int64_t y, int64_t x2, const CRect& clip, CSpanSink sink) {
    x1 = std::max<int64_t>(x1, clip.left);
    x2 = std::min<int64_t>(x2, clip.right);
    if (x1 < x2)
        sink(static_cast<int>(x1), static_cast<int>(y), static_cast<int>(x2));
}

} // namespace

// Pixel rule: with n the larger extent, step i (0 <= i < n) moves i along the major axis and
// round(i · dMinor / n) along the minor one, halves rounding towards +x or +y. Rounding by
// absolute direction puts a line and its reverse on the same pixels. The rule is a closed
// formula of i, so clipping narrows the step range without changing any pixel.
void RasterizeThinLine(CPoint from, CPoint to, const CRect& clip, CSpanSink sink) {
    if (from == to || clip.IsRectEmpty())
        return;
    const int64_t dx = static_cast<int64_t>(to.x) - from.x;
    const int64_t dy = static_cast<int64_t>(to.y) - from.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int64_t n = xMajor ? std::abs(dx) : std::abs(dy);
    const int64_t dMinor = xMajor ? dy : dx;
    const int64_t major0 = xMajor ? from.x : from.y;
    const int64_t minor0 = xMajor ? from.y : from.x;
    const bool forward = (xMajor ? dx : dy) > 0;
    const int64_t majorLo = xMajor ? clip.left : clip.top;
    const int64_t majorHi = xMajor ? clip.right : clip.bottom;
    const int64_t minorLo = xMajor ? clip.top : clip.left;
    const int64_t minorHi = xMajor ? clip.bottom : clip.right;

    // Steps whose major coordinate is inside the clip.
    int64_t iLo = forward ? majorLo - major0 : major0 - majorHi + 1;
    int64_t iHi = forward ? majorHi - major0 : major0 - majorLo + 1;
    iLo = std::max<int64_t>(iLo, 0);
    iHi = std::min(iHi, n);
    if (iLo >= iHi)
        return;

    // The minor offset of step i as quotient and remainder of (2·i·dMinor + n) / 2n; lines
    // shorter than 2^30 steps keep that in 64 bits.
    const bool narrow = n < (int64_t{1} << 30);
    auto divide = [&](int64_t i, int64_t& rem) {
        if (narrow) {
            const int64_t num = 2 * i * dMinor + n;
            const int64_t q = FloorDiv<int64_t>(num, 2 * n);
            rem = num - q * 2 * n;
            return q;
        }
        const Int128 num = 2 * static_cast<Int128>(i) * dMinor + n;
        const Int128 q = FloorDiv<Int128>(num, 2 * static_cast<Int128>(n));
        rem = static_cast<int64_t>(num - q * 2 * n);
        return static_cast<int64_t>(q);
    };
    auto minorAt = [&](int64_t i) {
        int64_t rem;
        return minor0 + divide(i, rem);
    };
    auto minorInClip = [&](int64_t i) {
        const int64_t m = minorAt(i);
        return m >= minorLo && m < minorHi;
    };
    // The minor coordinate is monotonic in i: narrow the steps to the clip's minor range.
    auto firstWhere = [&](auto pred) {
        int64_t lo = iLo, hi = iHi;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (pred(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    int64_t first = iLo, last = iHi;
    if (!minorInClip(iLo) || !minorInClip(iHi - 1)) {
        if (dMinor >= 0) {
            first = firstWhere([&](int64_t i) { return minorAt(i) >= minorLo; });
            last = firstWhere([&](int64_t i) { return minorAt(i) >= minorHi; });
        } else {
            first = firstWhere([&](int64_t i) { return minorAt(i) < minorHi; });
            last = firstWhere([&](int64_t i) { return minorAt(i) < minorLo; });
        }
        if (first >= last)
            return;
    }

    // Walk the formula incrementally from the first step: remainder in [0, 2n).
    int64_t rem;
    int64_t minor = minor0 + divide(first, rem);
    const int64_t modulus = 2 * n;
    const int64_t step = 2 * dMinor;
    const int64_t majorStep = forward ? 1 : -1;
    int64_t major = major0 + majorStep * first;
    CRunJoiner runs(sink);
    for (int64_t i = first; i < last; ++i) {
        if (xMajor)
            runs.Add(static_cast<int>(major), static_cast<int>(minor));
        else
            runs.Add(static_cast<int>(minor), static_cast<int>(major));
        major += majorStep;
        rem += step;
        if (rem >= modulus) {
            rem -= modulus;
            ++minor;
        } else if (rem < 0) {
            rem += modulus;
            --minor;
        }
    }
}

void RasterizeWideLine(CPoint from, CPoint to, int width, const CRect& clip, CSpanSink sink) {
    if (clip.IsRectEmpty())
        return;
    const CCapsule capsule(from, to, width);
    const int64_t top = std::max<int64_t>(capsule.GetTop(), clip.top);
    const int64_t bottom = std::min<int64_t>(capsule.GetBottom(), clip.bottom - int64_t{1});
    for (int64_t y = top; y <= bottom; ++y) {
        int64_t x1, x2;
        if (capsule.GetRowSpan(y, x1, x2))
            EmitClipped(x1, y, x2, clip, sink);
    }
}

// Each row takes the span of every capsule crossing it; sorted and joined, they give each
// pixel of the union once.
void RasterizeWidePolyline(const CPoint* points, int count, bool closed, int width,
                           const CRect& clip, CSpanSink sink) {
    if (!points || count <= 0 || clip.IsRectEmpty())
        return;
    std::vector<CCapsule> capsules;
    if (count == 1) {
        capsules.emplace_back(points[0], points[0], width);
    } else {
        for (int i = 0; i + 1 < count; ++i)
            capsules.emplace_back(points[i], points[i + 1], width);
        if (closed && count > 2)
            capsules.emplace_back(points[count - 1], points[0], width);
    }
    int64_t top = capsules.front().GetTop(), bottom = capsules.front().GetBottom();
    for (const CCapsule& c : capsules) {
        top = std::min(top, c.GetTop());
        bottom = std::max(bottom, c.GetBottom());
    }
    top = std::max<int64_t>(top, clip.top);
    bottom = std::min<int64_t>(bottom, clip.bottom - int64_t{1});

    struct CInterval {
        int64_t x1, x2;
    };
    std::vector<CInterval> row;
    row.reserve(capsules.size());
    for (int64_t y = top; y <= bottom; ++y) {
        row.clear();
        for (const CCapsule& c : capsules) {
            int64_t x1, x2;
            if (c.GetRowSpan(y, x1, x2))
                row.push_back({x1, x2});
        }
        std::sort(row.begin(), row.end(),
                  [](const CInterval& a, const CInterval& b) { return a.x1 < b.x1; });
        std::size_t i = 0;
        while (i < row.size()) {
            int64_t x1 = row[i].x1, x2 = row[i].x2;
            for (++i; i < row.size() && row[i].x1 <= x2; ++i)
                x2 = std::max(x2, row[i].x2);
            EmitClipped(x1, y, x2, clip, sink);
        }
    }
}
