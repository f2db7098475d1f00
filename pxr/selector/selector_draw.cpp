// Drawing of the selector: the page composed off screen, single records, the help box.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/console.h"
#include "platform/real_memory.h"
#include "pxr/selector/host_entry.h"
#include "pxr/selector/selector_state.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_driver.h"
#include "pxr/store/line_store.h"

namespace pxr {

namespace {

constexpr int ROWS_PER_COLUMN = 16;
constexpr int COLUMN_STEP = 15;
constexpr int FIRST_COLUMN = 3;
constexpr int FIRST_ROW = 3;

// Row 0 between the page header (columns 4 to 22 at most) and "[ ? for help ]" (from 62).
constexpr int DETAILS_FIRST_COLUMN = 24;
// Columns 24 to 60, which leaves 61 blank before the help text.
constexpr size_t DETAILS_ROOM = 37;

constexpr int HELP_TEXT_COLUMN = 28;
constexpr int HELP_MEMORY_ROW = 18;
constexpr int HELP_PRINTER_ROW = 19;
constexpr int HELP_STORE_ROW = 20;

uint8_t* page_cells(SelectorState& s) {
    return s.page_buffer + 2;
}

}  // namespace

void draw_entry(uint8_t* target, const FileEntry* list, uint32_t index, uint8_t attribute) {
    const FileEntry& entry = list[index];
    const ConfigBlock& cfg = config();
    bool directory = is_directory(entry);
    // Off the screen the caller's attribute is ignored and the kind of entry sets the colour. On
    // the screen the attribute holds, so a highlight stays, except that normal turns dim for a
    // directory.
    if (target != screen_address) {
        attribute = directory ? cfg.dim_colour : cfg.normal_colour;
    } else if (directory && attribute == cfg.normal_colour) {
        attribute = cfg.dim_colour;
    }
    // The index counts through the whole list, so the pages before are taken off first. Slot 35
    // lands in column 2 * 15 + 3 = 33, row 3 + 3 = 6.
    uint32_t slot = index % ENTRIES_PER_PAGE;
    int column = static_cast<int>(slot / ROWS_PER_COLUMN) * COLUMN_STEP + FIRST_COLUMN;
    int row = static_cast<int>(slot % ROWS_PER_COLUMN) + FIRST_ROW;
    // The first 14 bytes of the record are the NUL-terminated label.
    put_text(target, reinterpret_cast<const char*>(&entry), column, row, attribute);
}

// Composes the page in the buffer and copies it over in one go, so that no half-drawn page shows.
// It draws neither the highlight nor ENTRY_ROW; both need drawing afterwards.
void draw_page(SelectorState& s) {
    const ConfigBlock& cfg = config();
    uint8_t* cells = page_cells(s);
    clear_screen(cells, cfg.normal_colour);
    std::string header =
        format_message(12, static_cast<unsigned>(s.page + 1), static_cast<unsigned>(page_count(s)));
    put_text(cells, header.c_str(), 4, 0, cfg.bright_colour);
    put_text(cells, message_text(13), 62, 0, cfg.bright_colour);
    // "[ Hit F4 for details ]" centred between them (F4 shows the highlighted entry's), a
    // longer text from a TEXT resource cut to the room.
    std::string details = message_text(14);
    details.resize(std::min<size_t>(details.size(), DETAILS_ROOM));
    int details_column = (SCREEN_COLUMNS - static_cast<int>(details.size())) / 2;
    // A text of 22 characters starts at column 29. One of 37 would be centred at 21, in the
    // header's room, and is moved to 24.
    put_text(cells, details.c_str(), std::max(details_column, DETAILS_FIRST_COLUMN), 0,
             cfg.bright_colour);
    draw_folder_row(cells);
    uint32_t first = s.page * ENTRIES_PER_PAGE;
    for (uint32_t i = first; i < s.count && i < first + ENTRIES_PER_PAGE; ++i) {
        draw_entry(cells, s.list, i, cfg.normal_colour);
    }
    restore_screen_rect(0, 0, s.page_buffer);
    // Called once the page is on the screen, with a zeroed entry and key 0, so a file_action must
    // accept a call that names no file.
    FileEntry frame_call{};
    s.file_action(frame_call, 0, 0);
}

void show_help_box() {
    const ConfigBlock& cfg = config();
    draw_message_box(0);
    // Done before the memory is measured, so that format modules still loaded do not lower the
    // figure.
    unload_format_modules();
    char line[64];
    std::snprintf(line, sizeof line, "%lu bytes free",
                  static_cast<unsigned long>(far_free_bytes()));
    put_text(screen_address, line, HELP_TEXT_COLUMN, HELP_MEMORY_ROW, cfg.inverse_colour);
    const char* printer =
        cfg.printer_type == PRINTER_LASERJET ? "LaserJet printer" : "PostScript printer";
    put_text(screen_address, printer, HELP_TEXT_COLUMN, HELP_PRINTER_ROW, cfg.inverse_colour);
    // A null name must not reach the %s below, whose precision of 24 keeps the text well within
    // the 64 bytes of `line`.
    const char* store = line_store.backend.name != nullptr ? line_store.backend.name : "";
    std::snprintf(line, sizeof line, "%.24s memory", store);
    put_text(screen_address, line, HELP_TEXT_COLUMN, HELP_STORE_ROW, cfg.inverse_colour);
    read_key();
}

}  // namespace pxr
