// From a picture of any colours to the editor's two: a threshold on luminance, optionally
// with ordered dithering, and the test for pictures that already have two colours, which
// are taken as they are and never converted.
//
// Output is the 1-bit frame layout of MonoPicture.h (1 = white); bits past a row's last
// pixel and the row's pad byte come out 0.
#pragma once

#include "MonoPicture.h"
#include "RgbPicture.h"

#include <cstdint>

struct CTwoColourSettings {
    static constexpr int MIN_THRESHOLD = 1;
    static constexpr int MAX_THRESHOLD = 255;
    // A pixel whose luminance is at least this is white.
    int m_nThreshold = 128;
    // An 8 × 8 ordered dither instead of the plain threshold: mid tones become patterns,
    // black and white stay solid, and the threshold is the tone that comes out half white.
    bool m_bDither = false;

    friend bool operator==(const CTwoColourSettings&, const CTwoColourSettings&) = default;
};

// Luminance 0..255 of a colour, with the weights of television (0.299, 0.587, 0.114).
std::uint8_t GetLuminance(const std::uint8_t* rgb);

// The picture in two colours by the settings, into picture (resized to match).
void ConvertToTwoColours(const CRgbPicture& source, const CTwoColourSettings& settings,
                         CMonoPicture& picture);

// When source has at most two colours: the darker black and the other white (a picture of
// one colour is white when its luminance is at least 128), into picture; true. False, and
// picture unspecified, for a picture of more colours.
bool TakeTwoColours(const CRgbPicture& source, CMonoPicture& picture);
