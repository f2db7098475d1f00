// The state of one run of the file selector, shared by its key loop, its drawing and the file
// operations.
#pragma once

#include <cstdint>

#include "pxr/selector/file_entry.h"

namespace pxr {

constexpr uint32_t PAGE_BUFFER_BYTES = 4002;  // 80, 25, then 80 x 25 cells

struct SelectorState {
    FileEntry* list = nullptr;  // count + 1 records, the last one spare
    uint32_t count = 0;
    uint32_t page = 0;
    uint32_t cursor = 0;  // 0 to 79 within the page
    bool redraw = false;
    bool rescan = false;  // cleared: drop the list and read the directory again
    bool running = false;
    uint8_t* page_buffer = nullptr;
    FileAction file_action = nullptr;
    WalkNotice walk_notice = nullptr;
};

inline uint32_t page_count(const SelectorState& s) {
    return s.count == 0 ? 1 : (s.count - 1) / ENTRIES_PER_PAGE + 1;
}

inline uint32_t highlighted_index(const SelectorState& s) {
    return s.page * ENTRIES_PER_PAGE + s.cursor;
}

inline FileEntry& highlighted_entry(SelectorState& s) {
    return s.list[highlighted_index(s)];
}

inline bool is_directory(const FileEntry& entry) {
    return (entry.attributes & 0x10) != 0;
}

// Drawing (selector_draw.cpp).
void draw_entry(uint8_t* target, const FileEntry* list, uint32_t index, uint8_t attribute);
void draw_page(SelectorState& s);
void show_help_box();

// The key loop (selector_keys.cpp).
void key_loop_pass(SelectorState& s);
void hand_key_to_action(SelectorState& s, uint16_t key);

}  // namespace pxr
