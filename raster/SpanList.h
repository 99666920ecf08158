// Spans gathered from several rasterisers and put in row order with overlaps joined, so a
// shape painted in parts — a chain of lines, an outline and its inside — touches each pixel
// once, as an inverting mix mode needs.
#pragma once

#include "Rasterize.h"

#include <vector>

struct CSpan {
    int x1;
    int y;
    int x2;
};

class CSpanList {
public:
    void Clear() { m_spans.clear(); }
    bool IsEmpty() const { return m_spans.empty(); }
    const std::vector<CSpan>& GetSpans() const { return m_spans; }

    // Sink side: collects a span.
    void operator()(int x1, int y, int x2) {
        if (x1 < x2)
            m_spans.push_back({x1, y, x2});
    }

    // Sorts by row, then start, and joins spans that overlap or touch.
    void Normalize();
    void Emit(CSpanSink sink) const;
    // Emits the pixels of this list that `other` does not cover; both lists normalised.
    void EmitMinus(const CSpanList& other, CSpanSink sink) const;

private:
    std::vector<CSpan> m_spans;
};
