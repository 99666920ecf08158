// Joining and subtracting span lists.
#include "SpanList.h"

#include <algorithm>

void CSpanList::Normalize() {
    auto before = [](const CSpan& a, const CSpan& b) {
        return a.y != b.y ? a.y < b.y : a.x1 < b.x1;
    };
    // Most rasterisers already emit in order.
    if (!std::is_sorted(m_spans.begin(), m_spans.end(), before))
        std::sort(m_spans.begin(), m_spans.end(), before);
    std::size_t out = 0;
    for (const CSpan& s : m_spans) {
        // Writing at out while reading ahead is sound because out never passes the read position;
        // touching spans join too, so (0, 5, 3) followed by (3, 5, 7) becomes (0, 5, 7).
        if (out > 0 && m_spans[out - 1].y == s.y && s.x1 <= m_spans[out - 1].x2)
            m_spans[out - 1].x2 = std::max(m_spans[out - 1].x2, s.x2);
        else
            m_spans[out++] = s;
    }
    m_spans.resize(out);
}

void CSpanList::Emit(CSpanSink sink) const {
    for (const CSpan& s : m_spans)
        sink(s.x1, s.y, s.x2);
}

void CSpanList::EmitMinus(const CSpanList& other, CSpanSink sink) const {
    const std::vector<CSpan>& cut = other.m_spans;
    std::size_t j = 0;
    for (const CSpan& s : m_spans) {
        // Skips cut spans of earlier rows or ending at or before s.x1. j never moves back, because
        // both lists are sorted and disjoint within a row; a cut span reaching past s.x2 stays for
        // the next span.
        while (j < cut.size() && (cut[j].y < s.y || (cut[j].y == s.y && cut[j].x2 <= s.x1)))
            ++j;
        int x = s.x1;
        // x is the first pixel of s not yet emitted or cut; each gap before a cut span is emitted,
        // and whatever follows the last cut span is emitted after the loop.
        for (std::size_t k = j; k < cut.size() && cut[k].y == s.y && cut[k].x1 < s.x2; ++k) {
            if (cut[k].x1 > x)
                sink(x, s.y, cut[k].x1);
            x = std::max(x, cut[k].x2);
        }
        if (x < s.x2)
            sink(x, s.y, s.x2);
    }
}
