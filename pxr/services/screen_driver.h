// Calls into the loaded screen driver module (entries 0 to 4). A screen argument is 80 x 25
// cells of (character, attribute): screen_address or an off-screen copy.
#pragma once

#include <cstdint>

namespace pxr {

// Relocates the driver image, fills its parameter block (columns 40, rows 42, colours 44-47,
// driver_mode 48) and calls entry 0. Returns what entry 0 returned, 0 when it cannot be called.
uint16_t screen_driver_init(uint8_t* driver, uint16_t columns, uint16_t rows, uint8_t normal,
                            uint8_t inverse, uint8_t bright, uint8_t dim, uint16_t mode);

void draw_box(uint8_t* screen, const char* text, int column, int row, uint8_t attribute);
void put_text(uint8_t* screen, const char* text, int column, int row, uint8_t attribute);
void clear_screen(uint8_t* screen, uint8_t attribute);
void clear_row(uint8_t* screen, int row, uint8_t attribute);

}  // namespace pxr
