// DrawQuadPixelsPerPolygon, the rule, and DrawQuadPixels, its fast path. A turned picture
// has only a handful of polygon shapes — the corners differ by truncation only — so the
// fast path rasterises each shape once, through CDC::Polygon itself, and then paints
// remembered spans. Anything it cannot remember (huge polygons, a surface drawn in another
// mix mode) goes through CDC::Polygon, so the two never differ. A large picture is painted
// by two threads, each owning a band of the surface's rows and going through all polygons
// in order for its rows, so every pixel still ends with the last polygon that covers it.
#include "SelQuadPixels.h"

#include "ParallelFrames.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using std::int64_t;

int64_t FloorDivide(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// ((den − k)·a + k·b) / den truncated toward zero, for k stepping up by one; kept as
// quotient and remainder so that a step costs no division.
class CLerp {
public:
    CLerp(int64_t a, int64_t b, int64_t den, int64_t k) : m_den(den) {
        const int64_t n = den * a + k * (b - a);
        m_q = FloorDivide(n, den);
        m_r = n - m_q * den;
        m_dq = FloorDivide(b - a, den);
        m_dr = (b - a) - m_dq * den;
    }
    void Step() {
        m_q += m_dq;
        m_r += m_dr;
        if (m_r >= m_den) {
            m_r -= m_den;
            ++m_q;
        }
    }
    int64_t Value() const { return m_q + (m_q < 0 && m_r != 0 ? 1 : 0); }

private:
    int64_t m_den, m_q = 0, m_r = 0, m_dq = 0, m_dr = 0;
};

CPoint Between(CPoint a, CPoint b, int64_t k, int64_t den) {
    return {static_cast<int>(CLerp(a.x, b.x, den, k).Value()),
            static_cast<int>(CLerp(a.y, b.y, den, k).Value())};
}

bool IsWhite(const CBitmap& bitmap, int x, int y) {
    if (x >= bitmap.GetWidth() || y >= bitmap.GetHeight())
        return true;
    return (bitmap.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

// The polygons of one source row: corners walk along the row's top and bottom edges.
class CRowWalk {
public:
    CRowWalk(const CPoint (&quad)[4], int i, int sw, int sh)
        : m_top0(Between(quad[0], quad[3], i, sh)), m_top1(Between(quad[1], quad[2], i, sh)),
          m_bottom0(Between(quad[0], quad[3], i + 1, sh)),
          m_bottom1(Between(quad[1], quad[2], i + 1, sh)), m_tx(m_top0.x, m_top1.x, sw, 0),
          m_ty(m_top0.y, m_top1.y, sw, 0), m_bx(m_bottom0.x, m_bottom1.x, sw, 0),
          m_by(m_bottom0.y, m_bottom1.y, sw, 0) {}

    // Whether any polygon of the row can reach rows top..bottom − 1: their corners lie
    // between the row's end corners.
    bool MayReach(int top, int bottom) const {
        const int lo = std::min({m_top0.y, m_top1.y, m_bottom0.y, m_bottom1.y});
        const int hi = std::max({m_top0.y, m_top1.y, m_bottom0.y, m_bottom1.y});
        return hi >= top && lo < bottom;
    }

    // Polygon j's corners; call for j = 0, 1, … in turn.
    void Next(CPoint (&polygon)[4]) {
        polygon[0] = {static_cast<int>(m_tx.Value()), static_cast<int>(m_ty.Value())};
        polygon[3] = {static_cast<int>(m_bx.Value()), static_cast<int>(m_by.Value())};
        m_tx.Step();
        m_ty.Step();
        m_bx.Step();
        m_by.Step();
        polygon[1] = {static_cast<int>(m_tx.Value()), static_cast<int>(m_ty.Value())};
        polygon[2] = {static_cast<int>(m_bx.Value()), static_cast<int>(m_by.Value())};
    }

private:
    CPoint m_top0, m_top1, m_bottom0, m_bottom1;
    CLerp m_tx, m_ty, m_bx, m_by;
};

// Spans of a polygon shape, relative to its first corner.
struct CShapeSpan {
    std::int16_t dy, x1, x2;
};

// Shapes whose corners lie within this of the first one are remembered.
constexpr int SHAPE_REACH = 127;
constexpr std::size_t SHAPE_SLOTS = 8192;
constexpr std::size_t SHAPE_MAX = SHAPE_SLOTS / 2;

class CShapeCache {
public:
    CShapeCache() : m_slots(SHAPE_SLOTS, -1) { m_starts.push_back(0); }

    // The index of the polygon's shape, or -1 when it is not remembered.
    int Find(const CPoint (&polygon)[4]) {
        std::uint64_t key = 0;
        for (int k = 1; k < 4; ++k) {
            const int dx = polygon[k].x - polygon[0].x;
            const int dy = polygon[k].y - polygon[0].y;
            if (dx < -SHAPE_REACH || dx > SHAPE_REACH || dy < -SHAPE_REACH || dy > SHAPE_REACH)
                return -1;
            key = (key << 16) | (static_cast<std::uint64_t>(dx + 128) << 8) |
                  static_cast<std::uint64_t>(dy + 128);
        }
        if (key == m_lastKey)
            return m_lastShape;
        std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 51);
        for (;; slot = (slot + 1) % SHAPE_SLOTS) {
            const int shape = m_slots[slot];
            if (shape < 0)
                break;
            if (m_keys[static_cast<std::size_t>(shape)] == key)
                return Remember(key, shape);
        }
        if (m_keys.size() >= SHAPE_MAX)
            return -1;
        const int shape = Rasterize(polygon);
        m_keys.push_back(key);
        m_slots[slot] = shape;
        return Remember(key, shape);
    }

    const CShapeSpan* begin(int shape) const {
        return m_spans.data() + m_starts[static_cast<std::size_t>(shape)];
    }
    const CShapeSpan* end(int shape) const {
        return m_spans.data() + m_starts[static_cast<std::size_t>(shape) + 1];
    }

    int Remember(std::uint64_t key, int shape) {
        m_lastKey = key;
        m_lastShape = shape;
        return shape;
    }

    // The spans of a polygon the cache cannot keep, relative to its first corner, into
    // spans (replaced). Only for polygons within SHAPE_REACH of their first corner.
    void RasterizeOnce(const CPoint (&polygon)[4], std::vector<CShapeSpan>& spans) {
        const std::size_t count = m_spans.size();
        AppendSpans(polygon);
        spans.assign(m_spans.begin() + static_cast<std::ptrdiff_t>(count), m_spans.end());
        m_spans.resize(count);
    }

private:
    int Rasterize(const CPoint (&polygon)[4]) {
        AppendSpans(polygon);
        m_starts.push_back(m_spans.size());
        return static_cast<int>(m_starts.size()) - 2;
    }

    // Draws the polygon onto white scratch exactly as the rule does and keeps its black runs.
    void AppendSpans(const CPoint (&polygon)[4]) {
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
        for (const CPoint& p : polygon) {
            minX = std::min(minX, p.x - polygon[0].x);
            maxX = std::max(maxX, p.x - polygon[0].x);
            minY = std::min(minY, p.y - polygon[0].y);
            maxY = std::max(maxY, p.y - polygon[0].y);
        }
        // The pen reaches the corners themselves, so the box includes its right and bottom.
        const int w = maxX - minX + 1;
        const int h = maxY - minY + 1;
        m_scratch.CreateBitmap(w, h, 1, 1, nullptr);
        m_dc.SelectObject(&m_scratch);
        m_dc.FillSolidRect({0, 0, w, h}, CR_WHITE);
        CPoint local[4];
        for (int k = 0; k < 4; ++k)
            local[k] = {polygon[k].x - polygon[0].x - minX, polygon[k].y - polygon[0].y - minY};
        m_dc.SelectStockObject(BLACK_PEN);
        m_dc.SelectStockObject(BLACK_BRUSH);
        m_dc.Polygon(local, 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w;) {
                if (IsWhite(m_scratch, x, y)) {
                    ++x;
                    continue;
                }
                const int x1 = x;
                while (x < w && !IsWhite(m_scratch, x, y))
                    ++x;
                m_spans.push_back({static_cast<std::int16_t>(y + minY),
                                   static_cast<std::int16_t>(x1 + minX),
                                   static_cast<std::int16_t>(x + minX)});
            }
        }
        m_dc.SelectObject(static_cast<CBitmap*>(nullptr));
    }

    std::vector<int> m_slots;
    std::vector<std::uint64_t> m_keys;
    std::vector<CShapeSpan> m_spans;
    std::vector<std::size_t> m_starts;
    std::uint64_t m_lastKey = ~0ull;
    int m_lastShape = -1;
    CBitmap m_scratch;
    CDC m_dc;
};

void FillMonoSpan(std::uint8_t* row, int x1, int x2, bool bWhite) {
    for (int x = x1; x < x2;) {
        if ((x & 7) == 0 && x + 8 <= x2) {
            row[x >> 3] = bWhite ? 0xFF : 0x00;
            x += 8;
            continue;
        }
        const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        row[x >> 3] =
            static_cast<std::uint8_t>(bWhite ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        ++x;
    }
}

} // namespace

void DrawQuadPixelsPerPolygon(CDC& dc, const CBitmap& source, const CPoint (&quad)[4], int sw,
                              int sh) {
    for (int i = 0; i < sh; ++i) {
        CRowWalk walk(quad, i, sw, sh);
        for (int j = 0; j < sw; ++j) {
            CPoint polygon[4];
            walk.Next(polygon);
            const bool bWhite = IsWhite(source, j, i);
            dc.SelectStockObject(bWhite ? WHITE_PEN : BLACK_PEN);
            dc.SelectStockObject(bWhite ? WHITE_BRUSH : BLACK_BRUSH);
            dc.Polygon(polygon, 4);
        }
    }
}

namespace {

// Rows top..bottom − 1 of the surface, every polygon in order. Without pDc, a polygon the
// cache cannot keep is rasterised on its own; with it, drawn through the DC.
void PaintQuadBand(CDC* pDc, CBitmap& target, const CBitmap& source, const CPoint (&quad)[4],
                   int sw, int sh, int top, int bottom) {
    const int width = target.GetWidth();
    const bool bMono = target.IsMonochrome();
    const std::uint32_t whitePixel = PixelFromColor(CR_WHITE);
    const std::uint32_t blackPixel = PixelFromColor(CR_BLACK);
    CShapeCache shapes;
    std::vector<CShapeSpan> once;
    for (int i = 0; i < sh; ++i) {
        CRowWalk walk(quad, i, sw, sh);
        if (!walk.MayReach(top, bottom))
            continue;
        const std::uint8_t* pSourceRow = i < source.GetHeight() ? source.GetRow(i) : nullptr;
        const int sourceWidth = source.GetWidth();
        for (int j = 0; j < sw; ++j) {
            CPoint polygon[4];
            walk.Next(polygon);
            // A polygon reaches no further than its corners: one wholly off the band paints
            // nothing here.
            int minX = polygon[0].x, maxX = polygon[0].x;
            int minY = polygon[0].y, maxY = polygon[0].y;
            for (int k = 1; k < 4; ++k) {
                minX = std::min(minX, polygon[k].x);
                maxX = std::max(maxX, polygon[k].x);
                minY = std::min(minY, polygon[k].y);
                maxY = std::max(maxY, polygon[k].y);
            }
            if (maxY < top || minY >= bottom || maxX < 0 || minX >= width)
                continue;
            const bool bWhite =
                !pSourceRow || j >= sourceWidth || ((pSourceRow[j >> 3] >> (7 - (j & 7))) & 1);
            const int shape = shapes.Find(polygon);
            const CShapeSpan* pBegin = nullptr;
            const CShapeSpan* pEnd = nullptr;
            if (shape >= 0) {
                pBegin = shapes.begin(shape);
                pEnd = shapes.end(shape);
            } else if (pDc) {
                pDc->SelectStockObject(bWhite ? WHITE_PEN : BLACK_PEN);
                pDc->SelectStockObject(bWhite ? WHITE_BRUSH : BLACK_BRUSH);
                pDc->Polygon(polygon, 4);
                continue;
            } else {
                shapes.RasterizeOnce(polygon, once);
                pBegin = once.data();
                pEnd = once.data() + once.size();
            }
            for (const CShapeSpan* s = pBegin; s != pEnd; ++s) {
                const int64_t y = int64_t{polygon[0].y} + s->dy;
                if (y < top || y >= bottom)
                    continue;
                const auto x1 =
                    static_cast<int>(std::max<int64_t>(int64_t{polygon[0].x} + s->x1, 0));
                const auto x2 =
                    static_cast<int>(std::min<int64_t>(int64_t{polygon[0].x} + s->x2, width));
                if (x1 >= x2)
                    continue;
                if (bMono)
                    FillMonoSpan(target.GetRow(static_cast<int>(y)), x1, x2, bWhite);
                else
                    std::fill(target.GetPixelRow(static_cast<int>(y)) + x1,
                              target.GetPixelRow(static_cast<int>(y)) + x2,
                              bWhite ? whitePixel : blackPixel);
            }
        }
    }
}

// Pictures from this many pixels on are worth a second thread.
constexpr long long TWO_THREADS_FROM = 4096;

// Whether every polygon stays within SHAPE_REACH of its first corner, so that a band never
// needs the DC: a step along an edge is at most its length over the steps, rounded up, and
// truncation toward zero adds at most one on either side.
bool PolygonsStaySmall(const CPoint (&quad)[4], int sw, int sh) {
    const auto span = [](CPoint a, CPoint b) {
        return std::max(std::llabs(int64_t{b.x} - a.x), std::llabs(int64_t{b.y} - a.y));
    };
    const int64_t across = std::max(span(quad[0], quad[1]), span(quad[3], quad[2])) / sw + 2;
    const int64_t down = std::max(span(quad[0], quad[3]), span(quad[1], quad[2])) / sh + 2;
    return across + down + 2 <= SHAPE_REACH;
}

} // namespace

void DrawQuadPixels(CDC& dc, const CBitmap& source, const CPoint (&quad)[4], int sw, int sh) {
    CBitmap* pTarget = dc.GetSelectedBitmap();
    if (!pTarget || pTarget->IsNull() || dc.GetROP2() != R2_COPYPEN) {
        DrawQuadPixelsPerPolygon(dc, source, quad, sw, sh);
        return;
    }
    CBitmap& target = *pTarget;
    const int height = target.GetHeight();
    int top = std::max(0, std::min({quad[0].y, quad[1].y, quad[2].y, quad[3].y}));
    int bottom = std::min(height, std::max({quad[0].y, quad[1].y, quad[2].y, quad[3].y}) + 1);
    if (static_cast<long long>(sw) * sh < TWO_THREADS_FROM || bottom - top < 2 ||
        GetFrameWorkerCount() < 2 || !PolygonsStaySmall(quad, sw, sh)) {
        PaintQuadBand(&dc, target, source, quad, sw, sh, 0, height);
        return;
    }
    // The rows the quadrilateral covers, halved; each half also takes the rows beyond it.
    const int middle = top + (bottom - top) / 2;
    std::exception_ptr failure;
    const auto paintLower = [&] {
        try {
            PaintQuadBand(nullptr, target, source, quad, sw, sh, middle, height);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    std::thread second;
    try {
        second = std::thread(paintLower);
    } catch (const std::system_error&) {
        // No thread to be had: this one paints both halves.
        paintLower();
    }
    try {
        PaintQuadBand(nullptr, target, source, quad, sw, sh, 0, middle);
    } catch (...) {
        if (second.joinable())
            second.join();
        throw;
    }
    if (second.joinable())
        second.join();
    if (failure)
        std::rethrow_exception(failure);
}
