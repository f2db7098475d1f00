/*
 * Writes characters and attributes straight into the text page's memory and passes cursor, keys
 * and bell on to the console and platform. Text, row clearing and boxes are all drawn cell by cell
 * with a check against the screen's edges, and the page is then marked as changed. wait_key()
 * presents the page before it waits.
 */
#include "instl/screen_cells.h"

#include "common/console.h"
#include "platform/bios_video.h"
#include "platform/platform.h"

namespace pxr::instl {

namespace {

constexpr uint8_t BOX_HORIZONTAL = 0xC4;
constexpr uint8_t BOX_VERTICAL = 0xB3;
constexpr uint8_t BOX_TOP_LEFT = 0xDA;
constexpr uint8_t BOX_TOP_RIGHT = 0xBF;
constexpr uint8_t BOX_BOTTOM_LEFT = 0xC0;
constexpr uint8_t BOX_BOTTOM_RIGHT = 0xD9;

// Each cell is two bytes, character then attribute: with 80 columns, column 4 of row 3 lies at (3
// * 80 + 4) * 2 = 488. Nothing is checked here, so callers ask on_screen() first.
uint8_t* cell(int column, int row) {
    return screen_address + (row * SCREEN_COLUMNS + column) * 2;
}

bool on_screen(int column, int row) {
    return screen_address != nullptr && row >= 0 && row < SCREEN_ROWS && column >= 0 &&
           column < SCREEN_COLUMNS;
}

void page_changed() {
    if (platform().video != nullptr) {
        platform().video->touch();
    }
}

}  // namespace

void put_text(int column, int row, uint8_t attribute, const char* text) {
    for (const char* p = text; *p != '\0' && on_screen(column, row); ++p, ++column) {
        uint8_t* c = cell(column, row);
        c[0] = static_cast<uint8_t>(*p);
        c[1] = attribute;
    }
    page_changed();
}

void fill_cells(int column, int row, int count, uint8_t character, uint8_t attribute) {
    // The first cell off the screen ends the loop, so a negative start column draws nothing at
    // all, even if later cells would be visible.
    for (int i = 0; i < count && on_screen(column + i, row); ++i) {
        uint8_t* c = cell(column + i, row);
        c[0] = character;
        c[1] = attribute;
    }
    page_changed();
}

void clear_to_row_end(int column, int row, uint8_t attribute) {
    fill_cells(column, row, SCREEN_COLUMNS - column, ' ', attribute);
}

void draw_single_box(int left, int top, int right, int bottom, uint8_t attribute) {
    int inner = right - left - 1;
    fill_cells(left + 1, top, inner, BOX_HORIZONTAL, attribute);
    fill_cells(left + 1, bottom, inner, BOX_HORIZONTAL, attribute);
    for (int row = top + 1; row < bottom; ++row) {
        fill_cells(left, row, 1, BOX_VERTICAL, attribute);
        fill_cells(right, row, 1, BOX_VERTICAL, attribute);
    }
    fill_cells(left, top, 1, BOX_TOP_LEFT, attribute);
    fill_cells(right, top, 1, BOX_TOP_RIGHT, attribute);
    fill_cells(left, bottom, 1, BOX_BOTTOM_LEFT, attribute);
    fill_cells(right, bottom, 1, BOX_BOTTOM_RIGHT, attribute);
}

void set_cursor(int column, int row) {
    console_set_cursor(column, row);
}

// Gives 0, 0 when there is no video service.
void cursor_position(int* column, int* row) {
    uint8_t r = 0;
    uint8_t c = 0;
    BiosVideo* video = platform().video;
    if (video != nullptr) {
        video->get_cursor(video->active_page(), &r, &c);
    }
    *column = c;
    *row = r;
}

uint16_t wait_key() {
    // Presented before the blocking read, or the user would be asked for a key on an outdated
    // picture.
    if (platform().display != nullptr) {
        platform().display->present();
    }
    return read_key();
}

void sound_bell() {
    platform().system->write_stdout("\a", 1);
}

}  // namespace pxr::instl
