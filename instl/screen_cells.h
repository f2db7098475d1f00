// Drawing on the installer's text page: cells written straight into the active page found at
// start-up, the hardware cursor, keys and the bell.
#pragma once

#include <cstdint>

namespace pxr::instl {

constexpr uint8_t ATTR_PLAIN = 0x07;    // light grey on black
constexpr uint8_t ATTR_INVERSE = 0x70;  // black on light grey

// Writes the text's bytes as characters from (column, row), cut at the end of the row.
void put_text(int column, int row, uint8_t attribute, const char* text);
// Fills count cells from (column, row) with one character, cut at the end of the row.
void fill_cells(int column, int row, int count, uint8_t character, uint8_t attribute);
// Blanks the row from the column to its end.
void clear_to_row_end(int column, int row, uint8_t attribute);
// A single-line box with its corners at (left, top) and (right, bottom).
void draw_single_box(int left, int top, int right, int bottom, uint8_t attribute);

void set_cursor(int column, int row);
void cursor_position(int* column, int* row);

// Shows the page to the user and waits for one key (read_key's code).
uint16_t wait_key();
// Character 7 to standard output.
void sound_bell();

}  // namespace pxr::instl
