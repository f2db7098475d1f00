// Boxes of the selector's own in the style of the message boxes (single-line frames, drawn
// centred in inverse_colour): a message box with the host's reason for a failure added, and
// boxes of any lines.
#pragma once

#include <string>
#include <vector>

namespace pxr {

// The inside of each text line of a formatted message box, trailing blanks removed; the frame
// edges are left out.
std::vector<std::string> box_text_lines(const std::string& box_text);

// The words of `text` in lines of at most `width` characters, each after `indent`; a word
// longer than a line (a long path) is cut into pieces.
std::vector<std::string> wrapped_lines(const std::string& text, size_t width,
                                       const std::string& indent = "");

// Draws lines in a frame `inner` columns wide inside, centred on the screen. A line that is
// exactly "-" is a dividing line; longer lines are cut.
void draw_lines_box(const std::vector<std::string>& lines, size_t inner);
// The same box with its top edge at `row`.
void draw_lines_box_at(const std::vector<std::string>& lines, size_t inner, int row);

// Draws message box `entry` formatted with `name`; a non-empty reason follows the message in
// brackets, in the box's blank last line and as many lines more as it needs.
void draw_box_with_reason(int entry, const char* name, const std::string& reason);

}  // namespace pxr
