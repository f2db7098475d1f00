/*
 * Shows status texts, notes and a progress bar on the text screen and passes status and progress
 * calls on to one optional observer. Texts and the bar are drawn through the screen driver, while
 * scrolling and clearing go straight to the platform's video. The progress total and the bar
 * length last drawn are kept between calls, so a caller opens the box with value 0 and can then
 * report values alone.
 */
#include "pxr/services/status_row.h"

#include <string>

#include "common/console.h"
#include "platform/bios_video.h"
#include "platform/platform.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/screen_driver.h"

namespace pxr {

namespace {

constexpr int STATUS_ROW = 22;
constexpr int NOTE_ROW = 23;
constexpr int STATUS_COLUMN = 1;
constexpr uint8_t STATUS_AREA_TOP = 22;
constexpr uint8_t STATUS_AREA_BOTTOM = 24;
constexpr uint8_t STATUS_AREA_RIGHT = 79;
constexpr size_t STATUS_TEXT_MAX = 81;
constexpr int PROGRESS_BOX = 39;
constexpr int PROGRESS_BOX_COLUMN = 26;
constexpr int PROGRESS_BOX_ROW = 10;
constexpr int BAR_COLUMN = 32;
constexpr int BAR_ROW = 12;
constexpr uint32_t BAR_BLOCKS = 16;
constexpr char FULL_BLOCK = '\xDB';

struct ProgressState {
    // Kept from the last call that gave a total other than 0.
    uint16_t total = 0;
    uint32_t drawn = 0;
};

ProgressState progress;
StatusObserver* observer = nullptr;

void scroll_status_rows(uint8_t lines) {
    // The scroll call is given no screen pointer, so a missing text screen has to be caught here;
    // the driver calls test theirs themselves.
    if (screen_address == nullptr) {
        return;
    }
    platform().video->scroll_down(lines, config().dim_colour, STATUS_AREA_TOP, 0,
                                  STATUS_AREA_BOTTOM, STATUS_AREA_RIGHT);
}

// The row cleared and the text written on it, cut to what the row holds.
void put_status_line(int row, std::string text) {
    // Starting at column 1, 79 characters reach the end of the row. Of a full 81, the last two
    // continue at columns 0 and 1 of the row below.
    if (text.size() > STATUS_TEXT_MAX) {
        text.resize(STATUS_TEXT_MAX);
    }
    uint8_t normal = config().normal_colour;
    clear_row(screen_address, row, normal);
    put_text(screen_address, text.c_str(), STATUS_COLUMN, row, normal);
}

}  // namespace

// The blank is added even when name is null, so such a message ends in one.
std::string status_message(int entry, const char* name) {
    return std::string(message_text(entry)) + " " + (name != nullptr ? name : "");
}

void show_status(int entry, const char* name) {
    show_status_text(status_message(entry, name).c_str());
}

void show_status_text(const char* text) {
    std::string shown(text != nullptr ? text : "");
    if (observer != nullptr) {
        observer->status_shown(shown);
    }
    put_status_line(STATUS_ROW, shown);
}

void show_status_note(const char* text) {
    put_status_line(NOTE_ROW, text != nullptr ? text : "");
}

void clear_status_area() {
    // Three lines are the whole height of rows 22 to 24, so nothing of the old text remains.
    scroll_status_rows(3);
}

void scroll_status_area() {
    scroll_status_rows(1);
}

void show_progress(uint16_t value, uint16_t total) {
    if (observer != nullptr) {
        observer->progress_shown(value, total);
    }
    if (total != 0) {
        progress.total = total;
    }
    const ConfigBlock& cfg = config();
    if (value == 0) {
        draw_box(screen_address, message_text(PROGRESS_BOX), PROGRESS_BOX_COLUMN, PROGRESS_BOX_ROW,
                 cfg.inverse_colour);
        // The new box covers the old bar. Without this reset, a bar that comes back to its former
        // length would be taken as already drawn.
        progress.drawn = 0;
        return;
    }
    if (progress.total == 0) {
        return;  // no total to measure against yet
    }
    // The factor 17 fills the 16 blocks a little before the end: with a total of 1000, 941 gives
    // 15 and 942 gives 16. The largest product, 65535 * 17, fits in 32 bits, and a value above the
    // total is held at 16.
    uint32_t length = static_cast<uint32_t>(value) * 17u / progress.total;
    if (length > BAR_BLOCKS) {
        length = BAR_BLOCKS;
    }
    if (length != progress.drawn) {
        std::string bar(length, FULL_BLOCK);
        put_text(screen_address, bar.c_str(), BAR_COLUMN, BAR_ROW, cfg.normal_colour);
        progress.drawn = length;
    }
}

void set_status_observer(StatusObserver* status_observer) {
    // The pointer is kept but not owned, so the observer has to stay alive until it is replaced or
    // set to null.
    observer = status_observer;
}

void settle_status() {
    if (observer != nullptr) {
        observer->status_settled();
    }
}

}  // namespace pxr
