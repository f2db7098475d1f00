/*
 * Turns the host's file and folder names into text for the selector's screen and places it in rows
 * and boxes. Host names come as UTF-8 from the platform's file layer and pass through screen_text,
 * which gives one byte for each character, so from there on a string's size is its width in
 * columns. The drawing functions then shorten, pad or wrap these strings. Nothing but a constant
 * width table is kept between calls.
 */
#include "pxr/selector/host_entry.h"

#include <algorithm>
#include <cstdio>

#include "common/console.h"
#include "platform/code_page_437.h"
#include "platform/platform.h"
#include "pxr/selector/message_box.h"
#include "pxr/selector/selector_state.h"
#include "pxr/services/config.h"
#include "pxr/services/format_module.h"
#include "pxr/services/host_text.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_driver.h"

namespace pxr {

namespace {

constexpr int TEXT_COLUMN = 3;
constexpr size_t TEXT_WIDTH = 74;  // columns 3 to 76, under the five columns of names
constexpr char SQUARE = '\xFE';
constexpr const char* SCREEN_ELLIPSIS = "...";
constexpr size_t DETAILS_INNER = 70;
constexpr size_t DETAILS_LABEL = 10;  // "Name:" and the others, padded
constexpr size_t MOST_NAME_LINES = 3;

// The shortening helpers measure by a width table. Here each code is 1.0 wide, so the widths
// passed to them count characters.
const CodeWidths& cells() {
    static const CodeWidths widths = [] {
        CodeWidths w;
        for (int code = 0; code < 256; ++code) {
            w.advance[code] = 1.0;
            w.ink_right[code] = 1.0;
        }
        return w;
    }();
    return widths;
}

char screen_character(char32_t c) {
    if (c >= 0x20 && c < 0x7F) {
        return static_cast<char>(c);
    }
    uint8_t byte = c >= 0xA0 ? cp437_upper_byte(c) : 0;
    return byte != 0 ? static_cast<char>(byte) : SQUARE;
}

// Cuts or pads to exactly TEXT_WIDTH, so that a short text blanks out what a longer one left in
// the row.
void put_row(uint8_t* screen, int row, const std::string& text, uint8_t attribute) {
    std::string line = text.substr(0, TEXT_WIDTH);
    line.resize(TEXT_WIDTH, ' ');
    put_text(screen, line.c_str(), TEXT_COLUMN, row, attribute);
}

// The current host folder in code page 437, with the home folder as "~".
std::string shown_folder() {
    DosFiles* files = platform().files;
    int drive = files->current_drive();
    std::string folder = files->host_folder(drive);
    if (folder.empty()) {
        return files->current_place();
    }
    std::string home;
    platform().system->get_env("HOME", &home);
    // Trailing slashes would spoil the comparison below. A home of "/" stays one character long
    // and is then passed over, since it would match any absolute path.
    while (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    // The match must end at a folder boundary: with home /home/u, /home/u/pics becomes ~/pics, but
    // /home/u2 stays whole.
    if (home.size() > 1 && folder.compare(0, home.size(), home) == 0 &&
        (folder.size() == home.size() || folder[home.size()] == '/')) {
        folder = "~" + folder.substr(home.size());
    }
    return screen_text(folder);
}

// A text in lines of `width`, at most `most` of them; a longer one loses its middle.
std::vector<std::string> wrapped_name(const std::string& text, size_t width, size_t most) {
    // Shortening first keeps the cutting below within `most` lines: 59 by 3 allows 177 characters.
    // The width must not be 0, since the loop advances by it.
    std::string kept =
        shorten_middle(cells(), text, static_cast<double>(width * most), SCREEN_ELLIPSIS);
    std::vector<std::string> lines;
    for (size_t at = 0; at < kept.size(); at += width) {
        lines.push_back(kept.substr(at, width));
    }
    return lines.empty() ? std::vector<std::string>{std::string()} : lines;
}

void add_field(std::vector<std::string>* lines, const char* label,
               const std::vector<std::string>& values) {
    std::string padded = std::string(" ") + label;
    padded.resize(DETAILS_LABEL, ' ');
    for (size_t i = 0; i < values.size(); ++i) {
        lines->push_back((i == 0 ? padded : std::string(DETAILS_LABEL, ' ')) + values[i]);
    }
}

// "4000 by 3000 pixels, 256 colours" from the picture's format module; why not otherwise.
std::string picture_text(const FileEntry& entry) {
    uint8_t* module = find_format_module(entry.file_name);
    if (module == nullptr) {
        return "its format module could not be loaded";
    }
    ImageInfo info{};
    uint16_t result = module_query_image(module, &info, entry.file_name);
    // The answer is already in info, so the modules can go; `module` must not be used after this.
    unload_format_modules();
    if (result != RESULT_OK || info.width == 0 || info.height == 0) {
        return "not readable as a picture";
    }
    // A colour_bits of 0 falls back to bits_per_pixel. Up to 8 bits the count is computed, so 3
    // bits give 8 colours; above that message 47 takes its place.
    uint16_t bits = info.colour_bits != 0 ? info.colour_bits : info.bits_per_pixel;
    std::string colours = bits > 8 ? std::string(message_text(47)) : std::to_string(1u << bits);
    return std::to_string(info.width) + " by " + std::to_string(info.height) + " pixels, " +
           colours + " " + message_text(46);
}

}  // namespace

std::string screen_text(const std::string& utf8) {
    std::u32string characters = host_characters(utf8);
    std::string text(characters.size(), ' ');
    std::transform(characters.begin(), characters.end(), text.begin(), screen_character);
    return text;
}

std::string entry_host_name(const FileEntry& entry) {
    std::string name = platform().files->host_name(entry.file_name);
    return name.empty() ? std::string(entry.file_name) : name;
}

std::string size_text(uint32_t bytes) {
    std::string digits = std::to_string(bytes);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come are a multiple of three: 1234567 gets one at
        // i = 1 (6 left) and at i = 4 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped.push_back(',');
        }
        grouped.push_back(digits[i]);
    }
    return grouped + (bytes == 1 ? " byte" : " bytes");
}

// The date holds the years since 1980 from bit 9, the month from bit 5 and the day below; the time
// holds hours from bit 11 and minutes from bit 5. Year field 44 gives 2024. The seconds are left
// out.
std::string date_text(uint16_t dos_date, uint16_t dos_time) {
    char text[32];
    unsigned date = dos_date, time = dos_time;
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", 1980u + (date >> 9),
                  (date >> 5) & 0x0Fu, date & 0x1Fu, time >> 11, (time >> 5) & 0x3Fu);
    return text;
}

void draw_folder_row(uint8_t* screen) {
    std::string folder = shorten_start(cells(), shown_folder(), TEXT_WIDTH, SCREEN_ELLIPSIS, '/');
    put_row(screen, FOLDER_ROW, folder, config().bright_colour);
}

void draw_entry_row(const FileEntry& entry) {
    bool folder = is_directory(entry);
    std::string name = std::string(entry.file_name) == ".."
                           ? std::string("..  the folder above")
                           : screen_text(entry_host_name(entry)) + (folder ? "/" : "");
    std::string facts = (folder ? std::string("folder") : size_text(entry.file_size)) + "   " +
                        date_text(entry.file_date, entry.file_time);
    // At least three blanks part name and facts. The longest facts take 19 + 3 + 16 = 38 columns
    // and leave a room of 33, so neither this subtraction nor the padding below goes under zero.
    size_t room = TEXT_WIDTH - facts.size() - 3;
    name = shorten_middle(cells(), name, static_cast<double>(room), SCREEN_ELLIPSIS);
    std::string line = name + std::string(TEXT_WIDTH - name.size() - facts.size(), ' ') + facts;
    put_row(screen_address, ENTRY_ROW, line, config().normal_colour);
}

std::vector<std::string> entry_details(const FileEntry& entry) {
    size_t width = DETAILS_INNER - DETAILS_LABEL - 1;
    std::vector<std::string> lines;
    add_field(&lines,
              "Name:", wrapped_name(screen_text(entry_host_name(entry)), width, MOST_NAME_LINES));
    // Cut at its start to the room of two lines, so that wrapped_name has nothing left to take
    // from the middle.
    std::string folder = shorten_start(cells(), shown_folder(), static_cast<double>(width * 2),
                                       SCREEN_ELLIPSIS, '/');
    add_field(&lines, "Folder:", wrapped_name(folder, width, 2));
    if (is_directory(entry)) {
        add_field(&lines, "Kind:", {"folder"});
    } else {
        add_field(&lines, "Size:", {size_text(entry.file_size)});
    }
    add_field(&lines, "Changed:", {date_text(entry.file_date, entry.file_time)});
    if (!is_directory(entry)) {
        add_field(&lines, "Picture:", {picture_text(entry)});
    }
    add_field(&lines, "Listed:", {entry.file_name});
    lines.push_back("-");
    lines.push_back(std::string((DETAILS_INNER - 11) / 2, ' ') + "Hit any key");
    return lines;
}

// The key only ends the wait and is dropped. The box stays on the screen, so the caller must
// redraw what it covers.
void show_entry_details(const FileEntry& entry) {
    draw_lines_box(entry_details(entry), DETAILS_INNER);
    read_key();
}

void draw_host_name_box(const FileEntry& entry, int below) {
    std::string host = entry_host_name(entry);
    // entry_host_name falls back to the DOS name, so an entry without another name gets no box.
    if (host == entry.file_name) {
        return;
    }
    size_t width = SCREEN_COLUMNS - 4;
    std::vector<std::string> lines = wrapped_name(" File: " + screen_text(host), width, 2);
    size_t inner = 0;
    for (const std::string& line : lines) {
        inner = std::max(inner, line.size() + 1);
    }
    draw_lines_box_at(lines, inner, below);
}

}  // namespace pxr
