/*
 * Shows the configuration pages as a list and lets the user move through them and edit until F9 or
 * F10. Edits go straight into the caller's block, so the returned key is what tells the caller
 * whether to keep or drop them.
 */
#include "instl/page_selector.h"

#include "common/console.h"
#include "instl/colour_editor.h"
#include "instl/install_pages.h"
#include "instl/installer_texts.h"
#include "instl/screen_cells.h"

namespace pxr::instl {

namespace {

constexpr int TITLE_ROW = 1;
constexpr int HELP_ROW = SCREEN_ROWS - 1;  // the bottom row of the screen
constexpr int INSTALLER_MAJOR = 3;
constexpr int INSTALLER_MINOR = 0;

void draw_screen(const uint8_t* block) {
    console_set_attribute(ATTR_PLAIN);
    console_clear_screen();
    // The row is filled before the title is written, so the inverse bar reaches past the end of
    // the text.
    clear_to_row_end(0, TITLE_ROW, ATTR_INVERSE);
    std::string title = format_text(installer_text(SLOT_TITLE), {std::to_string(INSTALLER_MAJOR),
                                                                 std::to_string(INSTALLER_MINOR)});
    put_text(0, TITLE_ROW, ATTR_INVERSE, title.c_str());
    clear_to_row_end(0, HELP_ROW, ATTR_INVERSE);
    put_text(0, HELP_ROW, ATTR_INVERSE, installer_text(SLOT_SELECTOR_HELP));
    for (int page = 0; page < PAGE_COUNT; ++page) {
        draw_page(page, block, ATTR_PLAIN);
    }
}

// Up and Down wrap round at the ends of the list; a key with no meaning here leaves the page as it
// is.
int moved_page(int page, uint16_t key) {
    switch (key) {
        case KEY_UP:
            return page == 0 ? PAGE_COUNT - 1 : page - 1;
        case KEY_DOWN:
            return page == PAGE_COUNT - 1 ? 0 : page + 1;
        case KEY_HOME:
            return 0;
        case KEY_END:
            return PAGE_COUNT - 1;
        default:
            return page;
    }
}

}  // namespace

uint16_t page_selector(uint8_t* block) {
    draw_screen(block);
    int page = 0;
    uint16_t key = 0;
    do {
        draw_page(page, block, ATTR_INVERSE);
        hide_cursor();
        key = wait_key();
        // The highlight is removed before the key is acted on, while page still names the
        // highlighted row.
        draw_page(page, block, ATTR_PLAIN);
        if (key == KEY_ENTER) {
            enter_page(page, block);
        } else if (key == KEY_F1 && page == PAGE_COLOURS) {
            colour_editor(block);
        } else {
            // F1 on any page but the colours ends up here and does nothing.
            page = moved_page(page, key);
        }
    } while (key != KEY_F9 && key != KEY_F10);
    return key;
}

}  // namespace pxr::instl
