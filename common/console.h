// Text screen and keyboard routines shared by PXR and PXRINSTL.
#pragma once

#include <cstdint>

namespace pxr {

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;
constexpr uint32_t SCREEN_BYTES = SCREEN_COLUMNS * SCREEN_ROWS * 2;

// Key codes as read_key returns them.
constexpr uint16_t KEY_BACKSPACE = 0x0008;
constexpr uint16_t KEY_ENTER = 0x000D;
constexpr uint16_t KEY_ESC = 0x001B;
constexpr uint16_t KEY_F1 = 0x3B00;
constexpr uint16_t KEY_F2 = 0x3C00;
constexpr uint16_t KEY_F3 = 0x3D00;
constexpr uint16_t KEY_F4 = 0x3E00;
constexpr uint16_t KEY_F5 = 0x3F00;
constexpr uint16_t KEY_F9 = 0x4300;
constexpr uint16_t KEY_F10 = 0x4400;
constexpr uint16_t KEY_HOME = 0x4700;
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_PGUP = 0x4900;
constexpr uint16_t KEY_LEFT = 0x4B00;
constexpr uint16_t KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_END = 0x4F00;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_PGDN = 0x5100;
constexpr uint16_t KEY_INS = 0x5200;
constexpr uint16_t KEY_DEL = 0x5300;

// Address of the active text page; null until find_text_screen has been stored in it.
extern uint8_t* screen_address;
// PXR parks the cursor only once screen_address is known; PXRINSTL always does.
extern bool hide_cursor_needs_screen;

uint8_t* find_text_screen();
void hide_cursor();
uint16_t read_key();
bool key_waiting();
// Drops the keys typed ahead (a pending stop, which reads as Esc, stays).
void flush_keys();
// True once the program has been asked to stop and leave without questions (a stop signal,
// or the user's quit where the screen cannot be shown): every key then reads as Esc.
bool stop_requested();
// Saved rectangle: width, height, then the cells row by row (far allocation; caller frees).
uint8_t* save_screen_rect(int column, int row, int width, int height);
void restore_screen_rect(int column, int row, const uint8_t* saved);
void change_to_path(char* path);

// DOS standard output: the text page at the cursor while the screen is presented, the host's
// standard output otherwise.
void console_write(const char* text);
void console_set_attribute(uint8_t attribute);
void console_clear_screen();  // whole page in the current attribute, cursor home
void console_set_cursor(int column, int row);
void console_set_cursor_shape(uint8_t start, uint8_t end);
// Ends the full-screen presentation (the terminal is the host's again); console_write then
// goes to the host's standard output.
void end_screen_presentation();

}  // namespace pxr
