// Polygon insides by the even-odd rule, sampled at pixel centres. The rotated selection draws
// one small polygon per source pixel, so the common case runs without allocating.
#include "RasterMath.h"
#include "Rasterize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

using std::int64_t;

// Stack storage for small counts, the heap beyond.
template <class T, std::size_t N>
class CScratch {
public:
    explicit CScratch(std::size_t count) {
        if (count > N) {
            m_heap.resize(count);
            m_pData = m_heap.data();
        }
    }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;
    T& operator[](std::size_t i) { return m_pData[i]; }
    T* begin() { return m_pData; }

private:
    std::array<T, N> m_local; // left uninitialised: only the first count entries are used
    std::vector<T> m_heap;
    T* m_pData = m_local.data();
};

// A non-horizontal edge oriented downwards; it crosses rows y0 <= y < y1.
struct CEdge {
    int64_t x0, y0, x1, y1;
};

// Where an edge meets row y, rounded up: pixel x is right of or on the crossing exactly when
// x >= this value. T is wide enough for (y − y0)·(x1 − x0).
template <class T>
int64_t CrossingAt(const CEdge& e, int64_t y) {
    const T num = static_cast<T>(y - e.y0) * static_cast<T>(e.x1 - e.x0);
    return e.x0 + static_cast<int64_t>(CeilDiv<T>(num, static_cast<T>(e.y1 - e.y0)));
}

template <class T>
void EmitRows(CEdge* edges, std::size_t edgeCount, int64_t top, int64_t bottom, const CRect& clip,
              CSpanSink sink) {
    CScratch<int64_t, 32> keys(edgeCount);
    for (int64_t y = top; y < bottom; ++y) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < edgeCount; ++i) {
            const CEdge& e = edges[i];
            if (y >= e.y0 && y < e.y1)
                keys[n++] = CrossingAt<T>(e, y);
        }
        std::sort(keys.begin(), keys.begin() + n);
        // A pixel is inside when an odd number of crossings lie at or left of its centre.
        for (std::size_t i = 0; i + 1 < n; i += 2) {
            const int64_t x1 = std::max<int64_t>(keys[i], clip.left);
            const int64_t x2 = std::min<int64_t>(keys[i + 1], clip.right);
            if (x1 < x2)
                sink(static_cast<int>(x1), static_cast<int>(y), static_cast<int>(x2));
        }
    }
}

} // namespace

// Edges cover rows y0 <= y < y1 (top in, bottom out); along a row the crossing itself counts
// as inside and the next crossing as outside (left in, right out). So the polygon
// (l, t), (r, t), (r, b), (l, b) covers l <= x < r, t <= y < b.
void RasterizePolygon(const CPoint* points, int count, const CRect& clip, CSpanSink sink) {
    if (!points || count < 3 || clip.IsRectEmpty())
        return;
    CScratch<CEdge, 16> edges(static_cast<std::size_t>(count));
    std::size_t edgeCount = 0;
    int64_t top = clip.bottom, bottom = clip.top;
    int64_t extent = 0;
    for (int i = 0; i < count; ++i) {
        const CPoint a = points[i];
        const CPoint b = points[(i + 1) % count];
        if (a.y == b.y)
            continue;
        const CEdge e = a.y < b.y ? CEdge{a.x, a.y, b.x, b.y} : CEdge{b.x, b.y, a.x, a.y};
        edges[edgeCount++] = e;
        top = std::min(top, e.y0);
        bottom = std::max(bottom, e.y1);
        extent = std::max({extent, std::abs(e.x1 - e.x0), e.y1 - e.y0});
    }
    top = std::max<int64_t>(top, clip.top);
    bottom = std::min<int64_t>(bottom, clip.bottom);
    if (edgeCount < 2 || top >= bottom)
        return;
    // Edges shorter than 2^31 keep the crossing product in 64 bits.
    if (extent < (int64_t{1} << 31))
        EmitRows<int64_t>(edges.begin(), edgeCount, top, bottom, clip, sink);
    else
        EmitRows<Int128>(edges.begin(), edgeCount, top, bottom, clip, sink);
}
