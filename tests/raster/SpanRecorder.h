// Records what a rasteriser emits as a set of pixels, counting pixels given twice and pixels
// outside the clip: both would show as wrong pixels under an inverting mix mode.
#pragma once

#include "RasterTypes.h"

#include <set>
#include <utility>

struct CSpanRecorder {
    CRect clip;
    std::set<std::pair<int, int>> pixels; // (y, x), so iteration runs row by row
    int nRepeated = 0;
    int nOutside = 0;
    int nEmptySpans = 0;

    explicit CSpanRecorder(const CRect& rc) : clip(rc) {}

    void operator()(int x1, int y, int x2) {
        if (x1 >= x2)
            ++nEmptySpans;
        for (int x = x1; x < x2; ++x) {
            if (!clip.PtInRect({x, y}))
                ++nOutside;
            if (!pixels.insert({y, x}).second)
                ++nRepeated;
        }
    }

    bool Has(int x, int y) const { return pixels.count({y, x}) != 0; }
    bool IsClean() const { return nRepeated == 0 && nOutside == 0 && nEmptySpans == 0; }

    // The pixels inside another rectangle.
    std::set<std::pair<int, int>> Within(const CRect& rc) const {
        std::set<std::pair<int, int>> inside;
        for (const auto& p : pixels)
            if (rc.PtInRect({p.second, p.first}))
                inside.insert(p);
        return inside;
    }
};
