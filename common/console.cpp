// Placeholder until this unit is built.
#include "common/console.h"

namespace pxr {

uint8_t* screen_address = nullptr;
bool hide_cursor_needs_screen = true;
uint8_t* find_text_screen() {
    return nullptr;
}
void hide_cursor() {}
uint16_t read_key() {
    return KEY_ESC;
}
bool key_waiting() {
    return false;
}
void flush_keys() {}
uint8_t* save_screen_rect(int, int, int, int) {
    return nullptr;
}
void restore_screen_rect(int, int, const uint8_t*) {}
void change_to_path(char*) {}
void console_write(const char*) {}
void console_set_attribute(uint8_t) {}
void console_clear_screen() {}
void console_set_cursor(int, int) {}
void console_set_cursor_shape(uint8_t, uint8_t) {}

}  // namespace pxr
