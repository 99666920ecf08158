/*
 * Checks the hex colour parser: exactly six hex digits, in either case and optionally after one
 * '#', are accepted. Empty, short, long, non-hex, doubled '#' or space-led text is refused. It
 * also checks upper-case formatting and the default colours.
 */
#include "ExportOptions.h"

#include <gtest/gtest.h>

TEST(ExportOptionsTest, ReadsSixHexDigitsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t rgb;
    };
    for (const Case c :
         {Case{"FF8000", true, 0xFF8000}, Case{"#0a0B0c", true, 0x0A0B0C}, Case{"000000", true, 0},
          Case{"", false, 0}, Case{"#", false, 0}, Case{"FFF", false, 0}, Case{"FF80000", false, 0},
          Case{"GG0000", false, 0}, Case{"##00000", false, 0}, Case{" 00000", false, 0}}) {
        // Preset so that each refused text is seen to leave the output unchanged.
        std::uint32_t rgb = 0xDEADBE;
        EXPECT_EQ(ParseRgbHex(c.text, rgb), c.ok) << c.text;
        EXPECT_EQ(rgb, c.ok ? c.rgb : 0xDEADBE) << c.text;
    }
    EXPECT_EQ(FormatRgbHex(0x0a0b0c), "0A0B0C");
    EXPECT_TRUE(CExportColours{}.IsDefault());
    EXPECT_FALSE((CExportColours{0x000000, 0xFFFFFE}.IsDefault()));
}
