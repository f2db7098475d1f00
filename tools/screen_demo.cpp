// Shows the text screen on the terminal: a centred box, a status text on row 22, a progress
// bar drawn through the built-in screen driver and a line in dark grey, then the code of every key
// pressed (Esc twice ends). Ctrl-C is shown as a keyboard break and the program goes on; "w" counts
// down on the status row with pauses between the steps.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "modules/module_image.h"
#include "platform/host_platform.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_driver.h"
#include "pxr/services/status_row.h"

namespace {

constexpr int KEY_ROW = 23;
constexpr int HISTORY_ROW = 24;
constexpr int BREAK_ROW = 20;
// Each key takes five characters in the history, a space and four hex digits, so 12 keys fill 60
// columns; with "Keys:" in front, the line stays within the 80-column row.
constexpr size_t HISTORY_KEYS = 12;
constexpr uint8_t DARK_GREY = 0x08;

// Copies the module image into far memory, since the vector is gone on return while
// pxr::screen_driver stays in use. The colours are passed at this point, so set_colours must have
// run before.
bool load_driver() {
    std::vector<uint8_t> image = pxr::build_module_image("SCRD", 5);
    pxr::screen_driver = pxr::far_alloc(static_cast<uint32_t>(image.size()));
    if (pxr::screen_driver == nullptr) {
        return false;
    }
    std::memcpy(pxr::screen_driver, image.data(), image.size());
    const pxr::ConfigBlock& c = pxr::config();
    return pxr::screen_driver_init(pxr::screen_driver, 80, 25, c.normal_colour, c.inverse_colour,
                                   c.bright_colour, c.dim_colour, 3) != 0;
}

// Attribute bytes hold the background in the high half and the text colour in the low half: 0x1E
// is yellow on blue, 0x70 black on light grey.
void set_colours() {
    pxr::ConfigBlock& c = pxr::config();
    c.normal_colour = 0x1E;
    c.inverse_colour = 0x70;
    c.bright_colour = 0x1F;
    c.dim_colour = 0x17;
}

void draw_screen() {
    const pxr::ConfigBlock& c = pxr::config();
    // Clearing comes first, as it would wipe anything drawn earlier. The screen address must
    // already be set.
    pxr::clear_screen(pxr::screen_address, c.normal_colour);
    pxr::put_text(pxr::screen_address, "Pixorel screen demo - press keys, Esc twice to end", 1, 0,
                  c.bright_colour);
    pxr::put_text(pxr::screen_address, "Dark grey on black", 1, 2, DARK_GREY);
    pxr::draw_message_box(39);
    // 500 of 1000 draws the bar half full.
    pxr::show_progress(500, 1000);
    pxr::show_status(18, "DEMO.GIF");
}

void show_key(uint16_t key, std::string* history) {
    const pxr::ConfigBlock& c = pxr::config();
    char text[40];
    std::snprintf(text, sizeof text, "Key 0x%04X", key);
    pxr::clear_row(pxr::screen_address, KEY_ROW, c.normal_colour);
    pxr::put_text(pxr::screen_address, text, 1, KEY_ROW, c.bright_colour);
    std::snprintf(text, sizeof text, " %04X", key);
    *history += text;
    // The 13th key makes the history 65 characters long, so the oldest 5 are dropped and whole
    // entries remain.
    if (history->size() > HISTORY_KEYS * 5) {
        history->erase(0, history->size() - HISTORY_KEYS * 5);
    }
    pxr::clear_row(pxr::screen_address, HISTORY_ROW, c.dim_colour);
    pxr::put_text(pxr::screen_address, ("Keys:" + *history).c_str(), 1, HISTORY_ROW, c.dim_colour);
}

// Blocks for three steps of 400 ms, about 1.2 seconds, then puts back the status text that
// draw_screen showed.
void count_down() {
    for (int n = 3; n > 0; --n) {
        std::string text = "Waiting - " + std::to_string(n);
        pxr::show_status_text(text.c_str());
        pxr::platform().system->delay_ms(400);
    }
    pxr::show_status(18, "DEMO.GIF");
}

bool on_break() {
    // Static, so the count carries on from one break to the next.
    static int breaks = 0;
    char text[40];
    std::snprintf(text, sizeof text, "Break %d", ++breaks);
    pxr::put_text(pxr::screen_address, text, 1, BREAK_ROW, pxr::config().bright_colour);
    pxr::hide_cursor();
    return true;
}

}  // namespace

int main() {
    pxr::install_host_platform();
    set_colours();
    if (!load_driver()) {
        std::fprintf(stderr, "screen_demo: the screen driver cannot be set up\n");
        return 1;
    }
    pxr::platform().system->set_break_handler(on_break);
    pxr::screen_address = pxr::find_text_screen();
    pxr::hide_cursor();
    draw_screen();
    std::string history;
    // Zero is not Esc, so a single Esc at the start cannot end the loop.
    uint16_t previous = 0;
    for (;;) {
        uint16_t key = pxr::read_key();
        if (key == 'w') {
            count_down();
        }
        // Runs before the end test, so the closing Esc is shown too; for "w" the code appears only
        // after the countdown.
        show_key(key, &history);
        if (key == pxr::KEY_ESC && previous == pxr::KEY_ESC) {
            break;
        }
        // Only two Esc in a row end the demo: Esc, "w", Esc goes on, because previous then holds
        // "w".
        previous = key;
    }
    // The screen is ended before the closing message is written to the console.
    pxr::end_screen_presentation();
    pxr::console_write("screen demo ended\n");
    return 0;
}
