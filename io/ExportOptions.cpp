/*
 * Converts colours between 0xRRGGBB values and six hexadecimal digits, taking an optional leading
 * '#' on input and writing capitals without one on output.
 */
#include "ExportOptions.h"

#include <cstdio>

bool ParseRgbHex(const std::string& text, std::uint32_t& rgb) {
    const std::size_t start = !text.empty() && text[0] == '#' ? 1 : 0;
    // The length is checked first: "#12345" and "1234567" fail before any digit is looked at.
    if (text.size() != start + 6)
        return false;
    std::uint32_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Each digit shifts in four bits: "1A2B3C" ends as 0x1A2B3C.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    rgb = value;
    return true;
}

std::string FormatRgbHex(std::uint32_t rgb) {
    char text[8];
    // Masking to 24 bits keeps the text at six digits, which with its terminator fits the 8-byte
    // buffer.
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}
