// The host's names on the selector's screen: the folder it lists (row 1), the highlighted
// entry's host name with its size and date (row 19), the details box of F4, and the host name
// under the delete and rename boxes. Texts are shown in code page 437, a character it has not
// as a small square. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "pxr/selector/file_entry.h"

namespace pxr {

constexpr int FOLDER_ROW = 1;
constexpr int ENTRY_ROW = 19;

// A UTF-8 host name in code page 437, one character a character.
std::string screen_text(const std::string& utf8);
// The host's name of a listed entry (UTF-8); its DOS name when the host layer knows no other.
std::string entry_host_name(const FileEntry& entry);
// "1,234,567 bytes"; "2024-06-12 10:15" from a DOS date and time.
std::string size_text(uint32_t bytes);
std::string date_text(uint16_t dos_date, uint16_t dos_time);

// Draws the current host folder into a page of cells (the page buffer or the screen).
void draw_folder_row(uint8_t* cells);
// Draws the entry's host name, size and date on the screen's row 19.
void draw_entry_row(const FileEntry& entry);
// The lines of the details box: name, folder, size, date, and for a picture its pixel size.
std::vector<std::string> entry_details(const FileEntry& entry);
// F4: the details box, until a key is pressed.
void show_entry_details(const FileEntry& entry);
// Under a box of the selector that ends at row `below` - 1: a box naming the host file, when its
// host name is not the DOS name the box shows.
void draw_host_name_box(const FileEntry& entry, int below);

}  // namespace pxr
