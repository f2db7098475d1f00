// Keys from the terminal's keypad decoding as the BIOS keyboard gives them: an ordinary key
// as its character byte, an extended key as 0 then its scan code.
#pragma once

#include <cstdint>

namespace pxr {

struct DecodedKey {
    enum Kind { IGNORED, BYTES, BREAK, RESIZE };
    Kind kind = IGNORED;
    uint8_t bytes[2] = {};
    int count = 0;
};

// `function_key` is true when the terminal reported a key code (KEY_F(1), KEY_UP, ...), false
// for a character (the code point of what was typed).
DecodedKey decode_terminal_key(bool function_key, uint32_t code);

}  // namespace pxr
