// Text attributes (foreground bits 0-3, background 4-6, blink 7) as terminal colour pairs.
#pragma once

#include <cstdint>

namespace pxr {

enum class ColourDepth {
    MONOCHROME,  // no colours, or a monochrome adapter (mode 7): attributes become styles
    EIGHT,       // 8 colours, 64 pairs: bright foregrounds in bold; pair 0 black on black
    SIXTEEN,     // 16 colours, 128 pairs
};

struct CellStyle {
    int pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool invisible = false;  // show a blank: the character would not be seen
};

// The pairs a depth uses are 1 .. colour_pair_limit(depth) - 1; pair_colours gives the
// terminal colours (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white,
// plus 8 for bright) of one of them.
int colour_pair_limit(ColourDepth depth);
void pair_colours(ColourDepth depth, int pair, int* foreground, int* background);

CellStyle style_for_attribute(uint8_t attribute, ColourDepth depth);

}  // namespace pxr
