// BIOS video state and text pages (INT 10h) over the emulated memory: video mode, active page,
// cursor position and shape, the scroll-window services and teletype output. The host and
// the test platform share this code; only presenting the page to a person differs.
#pragma once

#include <cstdint>

namespace pxr {

constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr uint32_t TEXT_PAGE_BYTES = 4096;

struct CursorShape {
    uint8_t start = 5;  // scan lines; start bit 5 (0x20) set = hidden
    uint8_t end = 6;
};

class BiosVideo {
  public:
    // Mode 3 (colour) or 7 (monochrome); the text pages are cleared to blanks in 0x07.
    explicit BiosVideo(uint8_t mode = 3);

    uint8_t mode() const { return mode_; }
    uint8_t active_page() const { return page_; }
    void set_mode(uint8_t mode);
    void set_active_page(uint8_t page);

    // Host address of a text page (B800:page*4096, B000:0 in mode 7).
    uint8_t* page_address(uint8_t page) const;

    void set_cursor(uint8_t page, uint8_t row, uint8_t column);  // row 25+ = off screen
    void get_cursor(uint8_t page, uint8_t* row, uint8_t* column) const;
    void set_cursor_shape(uint8_t start, uint8_t end);
    CursorShape cursor_shape() const { return shape_; }
    // True when the cursor of the active page is on one of the 25 rows and not hidden.
    bool cursor_visible() const;

    // INT 10h functions 6 (up) and 7 (down) on the active page; lines 0 blanks the window.
    void scroll_up(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                   uint8_t right);
    void scroll_down(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                     uint8_t right);

    // Teletype output at the cursor of the active page, in the current text attribute, as
    // DOS writes standard output: CR, LF, BS and BEL are controls; the page scrolls at the end.
    void set_text_attribute(uint8_t attribute) { text_attribute_ = attribute; }
    uint8_t text_attribute() const { return text_attribute_; }
    void write_teletype(const char* bytes, uint32_t count);
    // Clears the active page to blanks in the text attribute and homes the cursor.
    void clear_page();

    // Counts changes so that a presenter knows when to redraw.
    uint32_t generation() const { return generation_; }
    void touch() { ++generation_; }

  private:
    void scroll_window(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                       uint8_t right, bool up);

    uint8_t mode_;
    uint8_t page_ = 0;
    uint8_t rows_[8] = {};
    uint8_t columns_[8] = {};
    CursorShape shape_;
    uint8_t text_attribute_ = 0x07;
    uint32_t generation_ = 0;
};

}  // namespace pxr
