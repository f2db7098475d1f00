// Placeholder until this unit is built.
#include "pxr/startup/screen_driver.h"

namespace pxr {

// Reads none of its arguments and returns 0 for every call; the drawing calls below likewise leave
// the memory they are given unchanged.
uint16_t screen_driver_init(uint8_t*, uint16_t, uint16_t, uint8_t, uint8_t, uint8_t, uint8_t,
                            uint16_t) {
    return 0;
}
void draw_box(uint8_t*, const char*, int, int, uint8_t) {}
void put_text(uint8_t*, const char*, int, int, uint8_t) {}
void clear_screen(uint8_t*, uint8_t) {}
void clear_row(uint8_t*, int, uint8_t) {}

}  // namespace pxr
