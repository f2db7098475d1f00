#include "platform/code_page_437.h"

#include <gtest/gtest.h>

namespace pxr {
namespace {

TEST(CodePage437, GlyphsOfTheScreen) {
    struct Case {
        uint8_t byte;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '},      {0x11, U'\u25C4'}, {0x17, U'\u21A8'}, {0x18, U'\u2191'},
        {0x19, U'\u2193'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {'A', U'A'},
        {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'},
        {0xB2, U'\u2593'}, {0xB3, U'\u2502'}, {0xB4, U'\u2524'}, {0xBF, U'\u2510'},
        {0xC0, U'\u2514'}, {0xC3, U'\u251C'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
        {0xCD, U'\u2550'}, {0xD9, U'\u2518'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'},
        {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xF0, U'\u2261'}, {0xFE, U'\u25A0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437_glyph(c.byte), c.glyph) << std::hex << int(c.byte);
    }
}

TEST(CodePage437, EveryGlyphOfTheUpperHalfLeadsBackToItsByte) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        EXPECT_EQ(cp437_upper_byte(cp437_glyph(static_cast<uint8_t>(b))), b) << std::hex << b;
    }
    EXPECT_EQ(cp437_upper_byte(U'A'), 0);
    EXPECT_EQ(cp437_upper_byte(U'\u2302'), 0) << "the house is 7Fh, below the upper half";
    EXPECT_EQ(cp437_upper_byte(U'\u6771'), 0);
}

TEST(CodePage437, StandardOutputKeepsControlsAndConvertsTheUpperHalf) {
    // Byte 1Bh passes through as a control here, although the screen test expects a left arrow for
    // it. The count of 7 takes in every byte of the literal.
    EXPECT_EQ(cp437_to_utf8("a\r\n\x1B\xC4\xDB\x82", 7), "a\r\n\x1B\u2500\u2588\u00E9");
}

}  // namespace
}  // namespace pxr
