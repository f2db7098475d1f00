// The compiled texts of the message table, the frame of its boxes, and the check that a format
// text takes the same arguments as another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pxr {

struct CompiledMessage {
    uint16_t kind;    // TEXT_FIXED, TEXT_BOX or TEXT_SIZED
    uint16_t height;  // lines of a box, 0 for the other kinds
    std::string text;
};

// The side of the message boxes' frame, which each of their text lines begins and ends with.
constexpr char BOX_SIDE = '\xB3';
// Stands for a dividing line among the lines of framed_box.
constexpr char BOX_DIVIDER = '\x01';

// A box in the single-line frame of the message boxes, its lines separated by CR as draw_box
// takes them: the top edge, each line between two sides, the bottom edge. The lines come
// filled out to the inside, `inner` cells; a line that is BOX_DIVIDER alone is a dividing line.
std::string framed_box(const std::vector<std::string>& lines, size_t inner);

// The compiled form of entry n (0 to 51), code page 437.
const CompiledMessage& compiled_message(int n);

// True when both texts are sound format texts whose conversions consume the same arguments
// in the same order (same conversion characters and length modifiers, the same '*' widths).
// %n, unknown conversions and widths or precisions of more than three digits make a text
// unsound.
bool same_conversions(const char* text, const char* reference);

}  // namespace pxr
