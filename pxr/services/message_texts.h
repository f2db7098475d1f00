// The compiled texts of the message table, and the check that a format text takes the same
// arguments as another.
#pragma once

#include <cstdint>
#include <string>

namespace pxr {

struct CompiledMessage {
    uint16_t kind;    // TEXT_FIXED, TEXT_BOX or TEXT_SIZED
    uint16_t height;  // lines of a box, 0 for the other kinds
    std::string text;
};

// The compiled form of entry n (0 to 51), code page 437.
const CompiledMessage& compiled_message(int n);

// True when both texts are sound format texts whose conversions consume the same arguments
// in the same order (same conversion characters and length modifiers, the same '*' widths).
// %n, unknown conversions and widths or precisions of more than three digits make a text
// unsound.
bool same_conversions(const char* text, const char* reference);

}  // namespace pxr
