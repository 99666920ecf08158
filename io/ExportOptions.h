// What the picture exports may change beyond the documented files: the two colours a frame
// is painted in, and the GIF's optimised frames. The defaults keep every documented export
// byte for byte.
#pragma once

#include <cstdint>
#include <string>

// Colours are written 0xRRGGBB.
struct CExportColours {
    std::uint32_t m_ink = 0x000000;   // black pixels (0 bits)
    std::uint32_t m_paper = 0xFFFFFF; // white pixels (1 bits)

    bool IsDefault() const { return m_ink == 0x000000 && m_paper == 0xFFFFFF; }
    bool operator==(const CExportColours&) const = default;
};

struct CGifExportOptions {
    CExportColours m_colours;
    // Each frame after the first stores only the rectangle that changed since the one
    // before, decoding to the same frames and delays as the full-frame file.
    bool m_bOptimised = false;
};

// "RRGGBB" or "#RRGGBB", hexadecimal digits of either case; false, leaving rgb alone, for
// anything else.
bool ParseRgbHex(const std::string& text, std::uint32_t& rgb);
// "RRGGBB" in capitals.
std::string FormatRgbHex(std::uint32_t rgb);
