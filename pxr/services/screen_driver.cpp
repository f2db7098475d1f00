/*
 * Prepares a screen driver module and draws through its entry table. screen_driver_init works on
 * the block it is handed, while the drawing functions use the one in the global screen_driver,
 * which is read here but not set. Each drawing call resolves its entry anew, draws nothing when
 * that fails, and otherwise lets the video platform know if the visible page was the target.
 */
#include "pxr/services/screen_driver.h"

#include "common/console.h"
#include "module_api/module_binding.h"
#include "platform/bios_video.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/services/resources.h"

namespace pxr {

namespace {

constexpr uint16_t ENTRY_SCREEN_INIT = 0;
constexpr uint16_t ENTRY_DRAW_BOX = 1;
constexpr uint16_t ENTRY_PUT_TEXT = 2;
constexpr uint16_t ENTRY_CLEAR_SCREEN = 3;
constexpr uint16_t ENTRY_CLEAR_ROW = 4;
constexpr uint16_t DRIVER_ENTRIES = 5;
constexpr uint32_t PARAMETER_BLOCK_END = 50;

void put_word(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

// Null when no driver is loaded or the entry cannot be resolved, so callers test the result before
// they use it.
template <typename Entry>
Entry driver_entry(uint16_t index) {
    if (screen_driver == nullptr) {
        return nullptr;
    }
    return resolve_entry_as<Entry>(screen_driver, far_block_size(screen_driver), index);
}

// Drawing on the text page shows on the terminal at the next presentation.
void note_drawn(const uint8_t* screen) {
    // An off-screen copy is not what the display shows, so drawing into one does not touch the
    // video.
    if (screen != nullptr && screen == screen_address && platform().video != nullptr) {
        platform().video->touch();
    }
}

}  // namespace

uint16_t screen_driver_init(uint8_t* driver, uint16_t columns, uint16_t rows, uint8_t normal,
                            uint8_t inverse, uint8_t bright, uint8_t dim, uint16_t mode) {
    uint32_t size = driver == nullptr ? 0 : far_block_size(driver);
    if (size < PARAMETER_BLOCK_END) {
        return 0;
    }
    uint32_t entry_count = driver[0] | (driver[1] << 8);
    // relocate_module gets no size, so the table is measured before it runs: a two-byte count and
    // four bytes per entry, which makes 22 bytes for five entries.
    if (2 + 4 * entry_count > size) {
        return 0;
    }
    relocate_module(driver);
    put_word(driver + 40, columns);
    put_word(driver + 42, rows);
    driver[44] = normal;
    driver[45] = inverse;
    driver[46] = bright;
    driver[47] = dim;
    put_word(driver + 48, mode);
    // Entry 0 runs only once all five entries resolve, so one damaged entry refuses the whole
    // driver. By then the block is already relocated and its parameters are written, even when 0
    // is returned.
    for (uint16_t i = 0; i < DRIVER_ENTRIES; ++i) {
        if (resolve_entry(driver, size, i) == nullptr) {
            return 0;
        }
    }
    auto init = resolve_entry_as<ScreenInitEntry>(driver, size, ENTRY_SCREEN_INIT);
    return init(driver);
}

void draw_box(uint8_t* screen, const char* text, int column, int row, uint8_t attribute) {
    auto entry = driver_entry<DrawTextEntry>(ENTRY_DRAW_BOX);
    // A negative position is dropped before the cast, which would turn -1 into 65535. Positions
    // past the right or bottom edge are left to the driver entry.
    if (entry == nullptr || screen == nullptr || column < 0 || row < 0) {
        return;
    }
    entry(screen_driver, screen, text, static_cast<uint16_t>(column), static_cast<uint16_t>(row),
          attribute);
    note_drawn(screen);
}

void put_text(uint8_t* screen, const char* text, int column, int row, uint8_t attribute) {
    auto entry = driver_entry<DrawTextEntry>(ENTRY_PUT_TEXT);
    if (entry == nullptr || screen == nullptr || column < 0 || row < 0) {
        return;
    }
    entry(screen_driver, screen, text, static_cast<uint16_t>(column), static_cast<uint16_t>(row),
          attribute);
    note_drawn(screen);
}

void clear_screen(uint8_t* screen, uint8_t attribute) {
    auto entry = driver_entry<ClearScreenEntry>(ENTRY_CLEAR_SCREEN);
    if (entry == nullptr || screen == nullptr) {
        return;
    }
    entry(screen_driver, screen, attribute);
    note_drawn(screen);
}

void clear_row(uint8_t* screen, int row, uint8_t attribute) {
    auto entry = driver_entry<ClearRowEntry>(ENTRY_CLEAR_ROW);
    if (entry == nullptr || screen == nullptr || row < 0) {
        return;
    }
    entry(screen_driver, screen, static_cast<uint16_t>(row), attribute);
    note_drawn(screen);
}

}  // namespace pxr
