/*
 * Builds framed boxes from plain lines of text and draws them straight onto the screen in the
 * inverse colour. The lines pass through lines_box_text, which brings them to one width before
 * they are framed. A message box with a reason takes a detour: its formatted text is unpacked into
 * lines, the wrapped reason is added, and the whole is framed anew.
 */
#include "pxr/selector/message_box.h"

#include <algorithm>

#include "common/console.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/message_texts.h"
#include "pxr/services/screen_driver.h"

namespace pxr {

namespace {

constexpr size_t MESSAGE_BOX_INNER = 27;

std::string trimmed(std::string text) {
    size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

// Fills lines word by word; the indent comes on top of the width. The last piece of a cut word
// stays open for the next word: at width 5, "ab cdefghijk" gives "ab", "cdefg" and "hijk". The
// width must be above 0, or the cutting loop never ends.
std::vector<std::string> wrapped_lines(const std::string& text, size_t width,
                                       const std::string& indent) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        std::string word = text.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(indent + line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        while (line.size() > width) {
            lines.push_back(indent + line.substr(0, width));
            line.erase(0, width);
        }
    }
    if (!line.empty()) {
        lines.push_back(indent + line);
    }
    return lines;
}

std::vector<std::string> box_text_lines(const std::string& box_text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= box_text.size()) {
        size_t end = box_text.find('\r', start);
        std::string line = box_text.substr(start, end == std::string::npos ? end : end - start);
        // Only lines that open with the frame's side hold text, so an empty piece after a final
        // carriage return is dropped here too.
        if (line.size() >= 2 && line.front() == BOX_SIDE) {
            lines.push_back(trimmed(line.substr(1, line.size() - 2)));
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

void draw_lines_box(const std::vector<std::string>& lines, size_t inner) {
    int height = static_cast<int>(lines.size()) + 2;
    // A box taller than the screen would get a negative row, so it starts at row 0.
    draw_lines_box_at(lines, inner, height < SCREEN_ROWS ? (SCREEN_ROWS - height) / 2 : 0);
}

namespace {

// The text of a box of the lines, `inner` columns wide inside, for draw_box.
std::string lines_box_text(const std::vector<std::string>& lines, size_t inner) {
    std::vector<std::string> filled;
    for (const std::string& line : lines) {
        std::string shown = line.substr(0, inner);
        filled.push_back(line == "-" ? std::string(1, BOX_DIVIDER)
                                     : shown + std::string(inner - shown.size(), ' '));
    }
    return framed_box(filled, inner);
}

}  // namespace

void draw_lines_box_at(const std::vector<std::string>& lines, size_t inner, int row) {
    // The cap leaves room for both side edges and keeps the centred column from going negative.
    inner = std::min<size_t>(inner, SCREEN_COLUMNS - 2);
    int width = static_cast<int>(inner) + 2;
    draw_box(screen_address, lines_box_text(lines, inner).c_str(), (SCREEN_COLUMNS - width) / 2,
             row, config().inverse_colour);
}

void draw_box_with_reason(int entry, const char* name, const std::string& reason) {
    if (reason.empty()) {
        draw_message_box(entry, name);
        return;
    }
    std::vector<std::string> lines = box_text_lines(format_message(entry, name));
    // A blank last line, trimmed to nothing by box_text_lines, gives its place to the reason.
    // Wrapping at 26 plus the indent of one fills the 27 columns.
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::vector<std::string> reason_lines =
        wrapped_lines("(" + reason + ")", MESSAGE_BOX_INNER - 1, " ");
    lines.insert(lines.end(), reason_lines.begin(), reason_lines.end());
    // Where the message box itself stands, so that it covers the box it follows.
    const MessageEntry& shown = message_entry(entry);
    draw_box(screen_address, lines_box_text(lines, MESSAGE_BOX_INNER).c_str(),
             (SCREEN_COLUMNS - shown.width) / 2, (SCREEN_ROWS - shown.height) / 2,
             config().inverse_colour);
}

}  // namespace pxr
