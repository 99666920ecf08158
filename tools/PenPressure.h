// The freehand pen's width under a stylus's pressure.
#pragma once

#include <algorithm>
#include <cmath>

// `width` scaled by `pressure` (0..1) and rounded, never thinner than one pixel.
inline int PressureWidth(int width, double pressure) {
    return std::max(1, static_cast<int>(std::lround(std::clamp(pressure, 0.0, 1.0) * width)));
}
