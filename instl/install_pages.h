// The 13 installation pages: one setting of the configuration block each, with its label,
// the value shown after it and what Enter does to it.
#pragma once

#include <cstdint>
#include <string>

namespace pxr::instl {

constexpr int PAGE_COUNT = 13;
constexpr int PAGE_COLOURS = 0;
constexpr int PAGE_MEMORY_OVERHEAD = 8;
constexpr int PAGE_EJECT_DELAY = 9;
constexpr int PAGE_PATH = 12;

constexpr int NUMBER_ENTRY_WIDTH = 3;
constexpr int PATH_ENTRY_WIDTH = 48;
constexpr uint16_t NUMBER_MINIMUM = 16;
constexpr uint16_t NUMBER_MAXIMUM = 256;

struct InstallPage {
    uint16_t column;
    uint16_t row;
    const char* label;
};

InstallPage install_page(int page);

// The text drawn directly after the page's label ("" for a value the page does not know).
std::string page_value(int page, const uint8_t* block);

// Draws the page: its row blanked from the page's column, the label in the attribute, the
// value in the plain attribute.
void draw_page(int page, const uint8_t* block, uint8_t label_attribute);

// Enter on the page: the next value, or the number or path entry.
void enter_page(int page, uint8_t* block);

}  // namespace pxr::instl
