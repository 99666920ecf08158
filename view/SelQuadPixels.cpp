// DrawQuadPixelsPerPolygon, the rule, and DrawQuadPixels, its fast path. A turned picture
// has only a handful of polygon shapes — the corners differ by truncation only — so the
// fast path rasterises each shape once, through CDC::Polygon itself, and then paints
// remembered spans. Anything it cannot remember (huge polygons, a surface drawn in another
// mix mode) goes through CDC::Polygon, so the two never differ.
#include "SelQuadPixels.h"

#include <algorithm>
#include <cstdint>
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

private:
    int Remember(std::uint64_t key, int shape) {
        m_lastKey = key;
        m_lastShape = shape;
        return shape;
    }

    // Draws the polygon onto white scratch exactly as the rule does and keeps its black runs.
    int Rasterize(const CPoint (&polygon)[4]) {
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
        m_starts.push_back(m_spans.size());
        return static_cast<int>(m_starts.size()) - 2;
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

void DrawQuadPixels(CDC& dc, const CBitmap& source, const CPoint (&quad)[4], int sw, int sh) {
    CBitmap* pTarget = dc.GetSelectedBitmap();
    if (!pTarget || pTarget->IsNull() || dc.GetROP2() != R2_COPYPEN) {
        DrawQuadPixelsPerPolygon(dc, source, quad, sw, sh);
        return;
    }
    CBitmap& target = *pTarget;
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    const bool bMono = target.IsMonochrome();
    const std::uint32_t whitePixel = PixelFromColor(CR_WHITE);
    const std::uint32_t blackPixel = PixelFromColor(CR_BLACK);
    CShapeCache shapes;
    for (int i = 0; i < sh; ++i) {
        CRowWalk walk(quad, i, sw, sh);
        for (int j = 0; j < sw; ++j) {
            CPoint polygon[4];
            walk.Next(polygon);
            const bool bWhite = IsWhite(source, j, i);
            const int shape = shapes.Find(polygon);
            if (shape < 0) {
                dc.SelectStockObject(bWhite ? WHITE_PEN : BLACK_PEN);
                dc.SelectStockObject(bWhite ? WHITE_BRUSH : BLACK_BRUSH);
                dc.Polygon(polygon, 4);
                continue;
            }
            for (const CShapeSpan* s = shapes.begin(shape); s != shapes.end(shape); ++s) {
                const int64_t y = int64_t{polygon[0].y} + s->dy;
                if (y < 0 || y >= height)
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
