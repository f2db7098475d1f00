/*
 * Gives text-mode programs their screen, keyboard and console output, all through the services
 * that platform() returns. A caller stores the result of find_text_screen in screen_address; until
 * then saving and restoring rectangles does nothing. Rectangles are copied directly to and from
 * screen memory, while cursor, attribute and clearing go through the video service. Whether the
 * display is active decides where console_write sends its text.
 */
#include "common/console.h"

#include <cstring>

#include "platform/bios_video.h"
#include "platform/code_page_437.h"
#include "platform/platform.h"
#include "platform/real_memory.h"

namespace pxr {

uint8_t* screen_address = nullptr;
bool hide_cursor_needs_screen = true;

namespace {

// Rows run from 0 to 24, so a cursor here is off the screen.
constexpr uint8_t PARKED_ROW = 26;
constexpr uint32_t SAVED_HEADER = 2;

BiosVideo& video() {
    return *platform().video;
}

// A cell is two bytes, character then attribute: column 10, row 4 is at byte (4 * 80 + 10) * 2 =
// 660.
uint8_t* cell_at(uint8_t* screen, int column, int row) {
    return screen + (row * SCREEN_COLUMNS + column) * 2;
}

// The part of a width x height rectangle at (column, row) that lies on the screen.
int clipped_extent(int start, int extent, int limit) {
    // A start off the screen gives 0, even if the far end would reach it. Start 70, extent 30,
    // limit 80 gives 10.
    if (start < 0 || start >= limit || extent <= 0) {
        return 0;
    }
    return extent < limit - start ? extent : limit - start;
}

}  // namespace

// Mode 7 is the monochrome text mode with its own segment. Besides finding the address this starts
// an inactive display, but it leaves screen_address for the caller to set.
uint8_t* find_text_screen() {
    BiosVideo& v = video();
    uint16_t segment = v.mode() == 7 ? MONO_TEXT_SEGMENT : COLOUR_TEXT_SEGMENT;
    auto offset = static_cast<uint16_t>(v.active_page() * TEXT_PAGE_BYTES);
    Display* display = platform().display;
    if (display != nullptr && !display->active()) {
        display->start();
    }
    return far_pointer(segment, offset);
}

void hide_cursor() {
    if (hide_cursor_needs_screen && screen_address == nullptr) {
        return;
    }
    BiosVideo& v = video();
    v.set_cursor(v.active_page(), PARKED_ROW, 0);
}

uint16_t read_key() {
    // A zero byte announces an extended key whose scan code follows; F1 arrives as 0, 0x3B and
    // becomes 0x3B00.
    uint8_t first = platform().keyboard->read_key_byte();
    if (first != 0) {
        return first;
    }
    return static_cast<uint16_t>(platform().keyboard->read_key_byte() << 8);
}

bool key_waiting() {
    return platform().keyboard->key_waiting();
}

void flush_keys() {
    // The stop test comes first, because a pending stop keeps supplying Esc and draining might not
    // end.
    while (!stop_requested() && key_waiting()) {
        read_key();
    }
}

bool stop_requested() {
    System* system = platform().system;
    return system != nullptr && system->stop_requested();
}

uint8_t* save_screen_rect(int column, int row, int width, int height) {
    if (screen_address == nullptr) {
        return nullptr;
    }
    int w = clipped_extent(column, width, SCREEN_COLUMNS);
    int h = clipped_extent(row, height, SCREEN_ROWS);
    // The header holds the clipped size, at most 80 by 25, so each fits a byte. A rectangle wholly
    // outside still yields a two-byte block, which restores as nothing.
    uint8_t* saved = far_alloc(SAVED_HEADER + static_cast<uint32_t>(w * h * 2));
    if (saved == nullptr) {
        return nullptr;
    }
    saved[0] = static_cast<uint8_t>(w);
    saved[1] = static_cast<uint8_t>(h);
    for (int r = 0; r < h; ++r) {
        std::memcpy(saved + SAVED_HEADER + r * w * 2, cell_at(screen_address, column, row + r),
                    w * 2);
    }
    return saved;
}

void restore_screen_rect(int column, int row, const uint8_t* saved) {
    if (screen_address == nullptr || saved == nullptr) {
        return;
    }
    int w = clipped_extent(column, saved[0], SCREEN_COLUMNS);
    int h = clipped_extent(row, saved[1], SCREEN_ROWS);
    for (int r = 0; r < h; ++r) {
        // The source advances by the saved width, not the clipped one: a block 10 wide restored at
        // column 75 copies 5 cells a row but steps 20 bytes.
        std::memcpy(cell_at(screen_address, column, row + r),
                    saved + SAVED_HEADER + r * saved[0] * 2, w * 2);
    }
    video().touch();
}

void change_to_path(char* path) {
    // The caller's buffer itself is changed, and only a to z are raised.
    for (char* p = path; *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') {
            *p = static_cast<char>(*p - 'a' + 'A');
        }
    }
    DosFiles* files = platform().files;
    if (files == nullptr || path[0] == '\0') {
        return;
    }
    if (path[0] >= 'A' && path[0] <= 'Z' && path[1] == ':') {
        files->set_current_drive(path[0] - 'A');
    }
    files->change_directory(path);
}

void console_write(const char* text) {
    size_t count = std::strlen(text);
    Display* display = platform().display;
    if (display != nullptr && display->active()) {
        video().write_teletype(text, static_cast<uint32_t>(count));
        return;
    }
    // Off the screen the code page 437 bytes must become UTF-8, so 0xC4 is written as U+2500.
    std::string converted = cp437_to_utf8(text, count);
    platform().system->write_stdout(converted.data(), converted.size());
}

void console_set_attribute(uint8_t attribute) {
    video().set_text_attribute(attribute);
}

void console_clear_screen() {
    video().clear_page();
}

void console_set_cursor(int column, int row) {
    BiosVideo& v = video();
    // The video service takes row before column, the reverse of this function.
    v.set_cursor(v.active_page(), static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

void console_set_cursor_shape(uint8_t start, uint8_t end) {
    video().set_cursor_shape(start, end);
}

void end_screen_presentation() {
    Display* display = platform().display;
    if (display != nullptr && display->active()) {
        // Present while the display is still active, then suspend it.
        display->present();
        display->suspend();
    }
}

}  // namespace pxr
