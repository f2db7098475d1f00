// The colour editor: a box over the page list where F1 to F5 change the four screen colours
// of the block, shown on samples; F10 keeps them, F9 abandons them.
#pragma once

#include <cstdint>

namespace pxr::instl {

// The colours in block order: normal, inverse, bright, dim.
struct ScreenColours {
    uint8_t normal;
    uint8_t inverse;
    uint8_t bright;
    uint8_t dim;
};

// The change one key makes to the colours (F1 to F5; other keys change nothing).
ScreenColours change_colours(ScreenColours colours, uint16_t key);

void colour_editor(uint8_t* block);

}  // namespace pxr::instl
