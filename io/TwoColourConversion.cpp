// Threshold, Bayer dither and the two-colour test, pixel by pixel into packed rows.
#include "TwoColourConversion.h"

#include <algorithm>
#include <cstring>

namespace {

// The classic recursive 8 × 8 Bayer matrix: every level 0..63 once, spread so that each
// level's pattern contains the one below it.
constexpr std::uint8_t BAYER[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

void Prepare(const CRgbPicture& source, CMonoPicture& picture) {
    picture.m_nWidth = source.m_nWidth;
    picture.m_nHeight = source.m_nHeight;
    picture.m_bits.assign(
        GetMonoStride(source.m_nWidth) * static_cast<std::size_t>(source.m_nHeight), 0);
}

void SetWhite(CMonoPicture& picture, int x, int y) {
    picture.m_bits[static_cast<std::size_t>(y) * GetMonoStride(picture.m_nWidth) +
                   static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
}

bool Same(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, 3) == 0;
}

} // namespace

std::uint8_t GetLuminance(const std::uint8_t* rgb) {
    return static_cast<std::uint8_t>((299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2] + 500u) /
                                     1000u);
}

void ConvertToTwoColours(const CRgbPicture& source, const CTwoColourSettings& settings,
                         CMonoPicture& picture) {
    Prepare(source, picture);
    const int threshold = std::clamp(settings.m_nThreshold, CTwoColourSettings::MIN_THRESHOLD,
                                     CTwoColourSettings::MAX_THRESHOLD);
    for (int y = 0; y < source.m_nHeight; ++y)
        for (int x = 0; x < source.m_nWidth; ++x) {
            const int luminance = GetLuminance(source.GetPixel(x, y));
            bool white = luminance >= threshold;
            if (settings.m_bDither) {
                // The threshold becomes the middle tone, black and white stay solid; then
                // the cell's level decides: a tone of t/255 lights about t/255 of the cells.
                int tone = 255;
                if (luminance < threshold)
                    tone = luminance * 128 / threshold;
                else if (luminance < 255)
                    tone = 128 + (luminance - threshold) * 127 / (255 - threshold);
                white = 128 * tone >= 255 * (2 * BAYER[y % 8][x % 8] + 1);
            }
            if (white)
                SetWhite(picture, x, y);
        }
}

bool TakeTwoColours(const CRgbPicture& source, CMonoPicture& picture) {
    const std::size_t pixels =
        static_cast<std::size_t>(source.m_nWidth) * static_cast<std::size_t>(source.m_nHeight);
    if (pixels == 0) {
        Prepare(source, picture);
        return true;
    }
    const std::uint8_t* first = source.m_rgb.data();
    const std::uint8_t* second = nullptr;
    for (std::size_t i = 1; i < pixels; ++i) {
        const std::uint8_t* pixel = source.m_rgb.data() + i * 3;
        if (Same(pixel, first) || (second && Same(pixel, second)))
            continue;
        if (second)
            return false;
        second = pixel;
    }
    // The lighter colour is white; alone, a colour is white when it is light.
    const std::uint8_t* light = first;
    if (second) {
        // Equal luminance: the colour with the larger bytes is white, whichever came first.
        const int darker = GetLuminance(first) - GetLuminance(second);
        light = darker < 0 || (darker == 0 && std::memcmp(second, first, 3) > 0) ? second : first;
    } else if (GetLuminance(first) < 128)
        light = nullptr;
    Prepare(source, picture);
    if (!light)
        return true;
    for (int y = 0; y < source.m_nHeight; ++y)
        for (int x = 0; x < source.m_nWidth; ++x)
            if (Same(source.GetPixel(x, y), light))
                SetWhite(picture, x, y);
    return true;
}
