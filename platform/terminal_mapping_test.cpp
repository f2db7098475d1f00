/*
 * Checks two translations as plain functions: terminal keys into BIOS bytes, and PC text
 * attributes into curses pairs and styles. No screen is started, as curses.h serves here only for
 * its key constants. The key tests feed decode_terminal_key() a flag and a code and look at the
 * kind and bytes. The colour test turns an attribute into a style, then asks pair_colours() which
 * colours that pair stands for, so it checks what would be shown and not how pairs are numbered.
 */
#include <curses.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/terminal_colours.h"
#include "platform/terminal_keys.h"

namespace pxr {
namespace {

// Only the first count bytes are taken, so a wrong count shows up as a vector of the wrong length.
std::vector<uint8_t> bytes_of(const DecodedKey& k) {
    return std::vector<uint8_t>(k.bytes, k.bytes + k.count);
}

TEST(TerminalKeys, KeypadCodesBecomeBiosBytes) {
    struct Case {
        bool function_key;
        uint32_t code;
        std::vector<uint8_t> bytes;
    };
    // Function keys run on from 0x3B: F10 is 0x3B + 9 = 0x44. Enter and Backspace can arrive as a
    // key code or as a character, and both forms must give the same byte.
    const Case cases[] = {
        {true, static_cast<uint32_t>(KEY_F(1)), {0, 0x3B}},
        {true, static_cast<uint32_t>(KEY_F(2)), {0, 0x3C}},
        {true, static_cast<uint32_t>(KEY_F(5)), {0, 0x3F}},
        {true, static_cast<uint32_t>(KEY_F(9)), {0, 0x43}},
        {true, static_cast<uint32_t>(KEY_F(10)), {0, 0x44}},
        {true, KEY_HOME, {0, 0x47}},
        {true, KEY_UP, {0, 0x48}},
        {true, KEY_PPAGE, {0, 0x49}},
        {true, KEY_LEFT, {0, 0x4B}},
        {true, KEY_RIGHT, {0, 0x4D}},
        {true, KEY_END, {0, 0x4F}},
        {true, KEY_DOWN, {0, 0x50}},
        {true, KEY_NPAGE, {0, 0x51}},
        {true, KEY_IC, {0, 0x52}},
        {true, KEY_DC, {0, 0x53}},
        {true, KEY_BACKSPACE, {0x08}},
        {true, KEY_ENTER, {0x0D}},
        {false, '\n', {0x0D}},
        {false, '\r', {0x0D}},
        {false, 127, {0x08}},
        {false, 8, {0x08}},
        {false, 27, {0x1B}},
        {false, 'y', {'y'}},
        {false, U'\u00E9', {0x82}},  // typed e-acute is its code page 437 byte
    };
    for (const Case& c : cases) {
        DecodedKey k = decode_terminal_key(c.function_key, c.code);
        EXPECT_EQ(k.kind, DecodedKey::BYTES) << c.code;
        EXPECT_EQ(bytes_of(k), c.bytes) << c.code;
    }
}

TEST(TerminalKeys, BreakResizeAndKeysWithoutMeaning) {
    EXPECT_EQ(decode_terminal_key(false, 3).kind, DecodedKey::BREAK);
    EXPECT_EQ(decode_terminal_key(true, KEY_RESIZE).kind, DecodedKey::RESIZE);
    // A 0 byte announces an extended key, so a typed 0 must not come out as one.
    EXPECT_EQ(decode_terminal_key(false, 0).kind, DecodedKey::IGNORED);
    EXPECT_EQ(decode_terminal_key(false, U'\u4E2D').kind, DecodedKey::IGNORED);
    EXPECT_EQ(decode_terminal_key(true, KEY_MOUSE).kind, DecodedKey::IGNORED);
}

TEST(TerminalColours, AttributesAsPairsAndStyles) {
    // Sixteen colours: every attribute has its own pair with the PC colours in terminal order.
    const int terminal_order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Bits 0-2 are the foreground, bit 3 bright, bits 4-6 the background and bit 7 blink. 0x1E has
    // foreground 6 and bright, giving 3 + 8 = 11, and background 1, giving 4.
    for (int a = 0; a < 256; ++a) {
        CellStyle s = style_for_attribute(static_cast<uint8_t>(a), ColourDepth::SIXTEEN);
        ASSERT_GT(s.pair, 0);
        ASSERT_LT(s.pair, colour_pair_limit(ColourDepth::SIXTEEN));
        // No expected colour is -1, so an output left unset fails the comparison.
        int fg = -1;
        int bg = -1;
        pair_colours(ColourDepth::SIXTEEN, s.pair, &fg, &bg);
        EXPECT_EQ(fg, terminal_order[a & 7] + (a & 8)) << a;
        EXPECT_EQ(bg, terminal_order[(a >> 4) & 7]) << a;
        EXPECT_EQ(s.blink, (a & 0x80) != 0) << a;
        // Brightness is already in colours 8 to 15 here, so bold must stay off.
        EXPECT_FALSE(s.bold);
    }

    // Eight colours: bright foregrounds in bold.
    CellStyle yellow_on_blue = style_for_attribute(0x1E, ColourDepth::EIGHT);
    int fg = -1;
    int bg = -1;
    pair_colours(ColourDepth::EIGHT, yellow_on_blue.pair, &fg, &bg);
    EXPECT_EQ(fg, 3);
    EXPECT_EQ(bg, 4);
    EXPECT_TRUE(yellow_on_blue.bold);
    EXPECT_LT(yellow_on_blue.pair, colour_pair_limit(ColourDepth::EIGHT));
    EXPECT_TRUE(style_for_attribute(0x00, ColourDepth::EIGHT).invisible);
    // Dark grey on black, a colour the installer's editor can set, is bold black.
    CellStyle dark_grey = style_for_attribute(0x08, ColourDepth::EIGHT);
    // The colour bits are black on black, as in 0x00; the bright bit alone keeps the cell visible.
    EXPECT_FALSE(dark_grey.invisible);
    EXPECT_TRUE(dark_grey.bold);
    EXPECT_EQ(dark_grey.pair, 0);

    // Monochrome: the adapter's underline, bright, reverse and blank attributes.
    EXPECT_TRUE(style_for_attribute(0x70, ColourDepth::MONOCHROME).reverse);
    EXPECT_TRUE(style_for_attribute(0x0F, ColourDepth::MONOCHROME).bold);
    EXPECT_TRUE(style_for_attribute(0x01, ColourDepth::MONOCHROME).underline);
    EXPECT_TRUE(style_for_attribute(0x00, ColourDepth::MONOCHROME).invisible);
    // 0x87 is the normal attribute 0x07 with the blink bit set.
    EXPECT_TRUE(style_for_attribute(0x87, ColourDepth::MONOCHROME).blink);
    CellStyle normal = style_for_attribute(0x07, ColourDepth::MONOCHROME);
    EXPECT_FALSE(normal.reverse || normal.bold || normal.underline || normal.invisible);
}

}  // namespace
}  // namespace pxr
