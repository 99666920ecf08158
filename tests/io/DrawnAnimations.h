// Animations drawn in code for the GIF tests: what people draw (a ball, strokes), not noise,
// in the 1-bit frame layout.
#pragma once

#include "GifTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace giftest {

struct CAnimation {
    std::string m_strName;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<CTestFrame> m_frames;
};

inline Bytes MakePaper(int width, int height) {
    return Bytes(StrideOf(width) * static_cast<std::size_t>(height), 0xFF);
}

inline void PutPixel(Bytes& bits, int width, int height, int x, int y, int colour) {
    if (x >= 0 && y >= 0 && x < width && y < height)
        SetBit(bits, width, x, y, colour);
}

inline void DrawDisc(Bytes& bits, int width, int height, int cx, int cy, int radius) {
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                PutPixel(bits, width, height, x, y, 0);
}

inline void DrawLine(Bytes& bits, int width, int height, int x0, int y0, int x1, int y1,
                     int colour = 0) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const double t = steps ? static_cast<double>(i) / steps : 0.0;
        PutPixel(bits, width, height, static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
                 static_cast<int>(std::lround(y0 + (y1 - y0) * t)), colour);
    }
}

// A ball falling onto a floor line and bouncing back up.
inline CAnimation MakeBouncingBall(int frames = 24, int width = 160, int height = 120) {
    CAnimation animation{"bouncing ball", width, height, {}};
    for (int i = 0; i < frames; ++i) {
        Bytes bits = MakePaper(width, height);
        DrawLine(bits, width, height, 0, height - 10, width - 1, height - 10);
        const double phase = std::fabs(std::sin(3.14159265 * i / 12.0));
        const int cy = height - 21 - static_cast<int>((height - 45) * phase);
        DrawDisc(bits, width, height, 20 + i * (width - 40) / frames, cy, 10);
        animation.m_frames.push_back({std::move(bits), 8});
    }
    return animation;
}

// A drawing growing stroke by stroke, a short stroke each frame, as a pen would leave it.
inline CAnimation MakeGrowingDrawing(int frames = 300, int width = 160, int height = 120) {
    CAnimation animation{"growing drawing", width, height, {}};
    Bytes bits = MakePaper(width, height);
    int x = width / 2, y = height / 2;
    unsigned seed = 7;
    // Each frame's stroke adds ink: a pen retracing its own line is tried again elsewhere.
    for (int i = 0; i < frames; ++i) {
        Bytes next = bits;
        int nx = x, ny = y;
        while (next == bits) {
            seed = seed * 1103515245u + 12345u;
            nx = std::clamp(x + static_cast<int>((seed >> 16) % 15) - 7, 2, width - 3);
            ny = std::clamp(y + static_cast<int>((seed >> 8) % 11) - 5, 2, height - 3);
            DrawLine(next, width, height, x, y, nx, ny);
        }
        bits = std::move(next);
        x = nx;
        y = ny;
        animation.m_frames.push_back({bits, 5});
    }
    return animation;
}

// A stick figure waving an arm: a few lines drawn fresh each frame.
inline CAnimation MakeWavingFigure(int frames = 40, int width = 160, int height = 120) {
    CAnimation animation{"waving figure", width, height, {}};
    for (int i = 0; i < frames; ++i) {
        Bytes bits = MakePaper(width, height);
        const int cx = width / 2, neck = 40, hip = 80;
        DrawDisc(bits, width, height, cx, neck - 12, 10);
        DrawLine(bits, width, height, cx, neck, cx, hip);
        DrawLine(bits, width, height, cx, hip, cx - 15, hip + 30);
        DrawLine(bits, width, height, cx, hip, cx + 15, hip + 30);
        DrawLine(bits, width, height, cx, neck + 10, cx - 25, neck + 30);
        const double angle = 0.8 * std::sin(6.2831853 * i / 12.0) - 0.6;
        DrawLine(bits, width, height, cx, neck + 10, cx + static_cast<int>(30 * std::cos(angle)),
                 neck + 10 + static_cast<int>(30 * std::sin(angle)));
        animation.m_frames.push_back({std::move(bits), i % 3 == 0 ? 12 : 6});
    }
    return animation;
}

} // namespace giftest
