// A picture of any colours as it comes in from outside: width × height pixels, three bytes
// a pixel (red, green, blue), rows top-down without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CRgbPicture {
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::uint8_t> m_rgb; // m_nWidth × m_nHeight × 3 bytes

    void Create(int width, int height) {
        m_nWidth = width;
        m_nHeight = height;
        m_rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    }
    std::uint8_t* GetPixel(int x, int y) {
        return m_rgb.data() + (static_cast<std::size_t>(y) * m_nWidth + x) * 3;
    }
    const std::uint8_t* GetPixel(int x, int y) const {
        return m_rgb.data() + (static_cast<std::size_t>(y) * m_nWidth + x) * 3;
    }
};
