#include "platform/terminal_colours.h"

namespace pxr {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to terminal order.
constexpr int TERMINAL_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

CellStyle monochrome_style(uint8_t attribute) {
    CellStyle s;
    int foreground = attribute & 0x07;
    int background = (attribute >> 4) & 0x07;
    s.bold = (attribute & 0x08) != 0;
    s.blink = (attribute & 0x80) != 0;
    if (background == 0x07 && foreground == 0) {
        s.reverse = true;
    } else if (foreground == 0) {
        s.invisible = background == 0;
    } else if (foreground == 1 && background == 0) {
        s.underline = true;
    }
    return s;
}

}  // namespace

int colour_pair_limit(ColourDepth depth) {
    switch (depth) {
        case ColourDepth::SIXTEEN:
            return 1 + 8 * 16;
        case ColourDepth::EIGHT:
            return 8 * 8;
        default:
            return 1;
    }
}

void pair_colours(ColourDepth depth, int pair, int* foreground, int* background) {
    if (depth == ColourDepth::SIXTEEN) {
        int fg = (pair - 1) % 16;
        *foreground = TERMINAL_COLOUR[fg & 7] + (fg & 8);
        *background = TERMINAL_COLOUR[((pair - 1) / 16) & 7];
    } else {
        *foreground = TERMINAL_COLOUR[pair % 8];
        *background = TERMINAL_COLOUR[(pair / 8) & 7];
    }
}

CellStyle style_for_attribute(uint8_t attribute, ColourDepth depth) {
    if (depth == ColourDepth::MONOCHROME) {
        return monochrome_style(attribute);
    }
    CellStyle s;
    int foreground = attribute & 0x0F;
    int background = (attribute >> 4) & 0x07;
    s.blink = (attribute & 0x80) != 0;
    if (depth == ColourDepth::SIXTEEN) {
        s.pair = 1 + background * 16 + foreground;
        return s;
    }
    s.bold = (foreground & 0x08) != 0;
    s.pair = background * 8 + (foreground & 0x07);
    // Pair 0 is black on black (the terminal is told so): plain black on black cannot be
    // seen, dark grey (08h) is bold black, which terminals show as their bright black.
    s.invisible = s.pair == 0 && !s.bold;
    return s;
}

}  // namespace pxr
