/*
 * Keeps the text-mode state and edits character cells directly in the emulated video memory.
 * Cursor positions are stored per page, while scrolling and teletype output work on the active
 * page, whose address is worked out anew from mode and page number. Operations that change the
 * picture or cursor end in touch(), so a presenter can compare generation() values instead of the
 * page contents.
 */
#include "platform/bios_video.h"

#include <algorithm>
#include <cstring>

#include "platform/real_memory.h"

namespace pxr {

namespace {

constexpr int PAGE_COUNT = 8;

// A cell is a character byte followed by its attribute, so row 1, column 0 lies 160 bytes into the
// page.
uint8_t* cell(uint8_t* page, int row, int column) {
    return page + (row * TEXT_COLUMNS + column) * 2;
}

void blank_cells(uint8_t* from, int count, uint8_t attribute) {
    for (int i = 0; i < count; ++i) {
        from[2 * i] = ' ';
        from[2 * i + 1] = attribute;
    }
}

}  // namespace

BiosVideo::BiosVideo(uint8_t mode) : mode_(mode) {
    for (int p = 0; p < PAGE_COUNT; ++p) {
        blank_cells(page_address(static_cast<uint8_t>(p)), TEXT_COLUMNS * TEXT_ROWS, 0x07);
    }
}

void BiosVideo::set_mode(uint8_t mode) {
    mode_ = mode;
    touch();
}

void BiosVideo::set_active_page(uint8_t page) {
    page_ = static_cast<uint8_t>(page % PAGE_COUNT);
    touch();
}

// Mode 7 has a single page, so the number is ignored there. Otherwise it wraps at 8: page 9 is
// page 1, at offset 4096.
uint8_t* BiosVideo::page_address(uint8_t page) const {
    if (mode_ == 7) {
        return far_pointer(MONO_TEXT_SEGMENT, 0);
    }
    return far_pointer(COLOUR_TEXT_SEGMENT, static_cast<uint16_t>((page % PAGE_COUNT) * 4096));
}

// The position is stored unclamped, since a row or column beyond the page is a way to hide the
// cursor; write_teletype has to allow for that.
void BiosVideo::set_cursor(uint8_t page, uint8_t row, uint8_t column) {
    rows_[page % PAGE_COUNT] = row;
    columns_[page % PAGE_COUNT] = column;
    touch();
}

void BiosVideo::get_cursor(uint8_t page, uint8_t* row, uint8_t* column) const {
    *row = rows_[page % PAGE_COUNT];
    *column = columns_[page % PAGE_COUNT];
}

void BiosVideo::set_cursor_shape(uint8_t start, uint8_t end) {
    shape_.start = start;
    shape_.end = end;
    touch();
}

bool BiosVideo::cursor_visible() const {
    return rows_[page_] < TEXT_ROWS && columns_[page_] < TEXT_COLUMNS && (shape_.start & 0x20) == 0;
}

void BiosVideo::scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                          uint8_t bottom, uint8_t right) {
    scroll_window(lines, attribute, top, left, bottom, right, true);
}

void BiosVideo::scroll_down(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                            uint8_t bottom, uint8_t right) {
    scroll_window(lines, attribute, top, left, bottom, right, false);
}

// Moves the window's rows by `lines` (all of them for 0) and blanks the rows left behind.
void BiosVideo::scroll_window(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                              uint8_t bottom, uint8_t right, bool up) {
    uint8_t* page = page_address(page_);
    // Clamping keeps the copies inside the page. A window that is empty afterwards changes nothing
    // and is not counted as a change.
    bottom = std::min<uint8_t>(bottom, TEXT_ROWS - 1);
    right = std::min<uint8_t>(right, TEXT_COLUMNS - 1);
    if (top > bottom || left > right) {
        return;
    }
    int height = bottom - top + 1;
    int width = right - left + 1;
    // Rows are copied starting from the edge they move towards, so each is read before it is
    // overwritten. For rows 5 to 9 and 2 lines up, 7 to 9 move to 5 to 7, and 8 and 9 are blanked.
    // With shift equal to height, only the blanking runs.
    int shift = (lines == 0 || lines >= height) ? height : lines;
    for (int i = 0; i < height - shift; ++i) {
        int to = up ? top + i : bottom - i;
        int from = up ? to + shift : to - shift;
        std::memmove(cell(page, to, left), cell(page, from, left), width * 2);
    }
    for (int i = 0; i < shift; ++i) {
        blank_cells(cell(page, up ? bottom - i : top + i, left), width, attribute);
    }
    touch();
}

void BiosVideo::write_teletype(const char* bytes, uint32_t count) {
    uint8_t* page = page_address(page_);
    // References, so the page's stored cursor advances with the output and the next call continues
    // from there.
    uint8_t& row = rows_[page_];
    uint8_t& column = columns_[page_];
    for (uint32_t i = 0; i < count; ++i) {
        auto c = static_cast<uint8_t>(bytes[i]);
        // Brings a cursor parked below the page back to the last row before anything is written.
        if (row >= TEXT_ROWS) {
            row = TEXT_ROWS - 1;
        }
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            ++row;
        } else if (c == '\b') {
            column = column > 0 ? column - 1 : 0;
        } else if (c == '\a') {
            continue;
        } else {
            uint8_t* p = cell(page, row, std::min<int>(column, TEXT_COLUMNS - 1));
            p[0] = c;
            p[1] = text_attribute_;
            // The wrap happens as soon as column 79 is filled, not when the next character
            // arrives.
            if (++column >= TEXT_COLUMNS) {
                column = 0;
                ++row;
            }
        }
        // Reached by a line feed or by a wrap on the last row: row 25 scrolls the whole page up by
        // one, and output goes on in row 24.
        if (row >= TEXT_ROWS) {
            scroll_up(1, text_attribute_, 0, 0, TEXT_ROWS - 1, TEXT_COLUMNS - 1);
            row = TEXT_ROWS - 1;
        }
    }
    touch();
}

void BiosVideo::clear_page() {
    blank_cells(page_address(page_), TEXT_COLUMNS * TEXT_ROWS, text_attribute_);
    // set_cursor also counts the change, so no separate touch() is needed.
    set_cursor(page_, 0, 0);
}

}  // namespace pxr
