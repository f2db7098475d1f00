// The file selector: scans the current directory, then runs the key loop until the user leaves
// or asks for a new scan.
#include "pxr/selector/file_selector.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/selector/drive_probe.h"
#include "pxr/selector/file_list.h"
#include "pxr/selector/file_ops.h"
#include "pxr/selector/selector_state.h"
#include "pxr/services/message_table.h"
#include "pxr/services/program_exit.h"
#include "pxr/services/resources.h"

namespace pxr {

namespace {

// Directories are searched with "*.", so a directory with an extension is not listed.
constexpr const char* DIRECTORY_PATTERN = "*.";

// Uses the same patterns and attributes as collect_all, so the sum is the room a full list needs;
// a file that matches two patterns counts twice here, as it is collected twice.
uint32_t count_all(const DirectoryScan& scan, const std::vector<std::string>& patterns) {
    uint32_t count = scan.count(DIRECTORY_PATTERN, 16);
    for (const std::string& item : patterns) {
        count += scan.count(item.c_str(), 0);
    }
    return count;
}

// Directories first, then the files of each pattern in turn; returns the number written.
uint32_t collect_all(const DirectoryScan& scan, FileEntry* list, uint32_t capacity,
                     const std::vector<std::string>& patterns) {
    FileEntry* end = list + capacity;
    FileEntry* next = scan.collect(list, end, DIRECTORY_PATTERN, 16);
    for (const std::string& item : patterns) {
        next = scan.collect(next, end, item.c_str(), 0);
    }
    return static_cast<uint32_t>(next - list);
}

// Folds a to z only; any other key code comes back unchanged.
uint16_t upper(uint16_t key) {
    return (key >= 'a' && key <= 'z') ? static_cast<uint16_t>(key - 'a' + 'A') : key;
}

// Asks for another drive until the user names one that can be read, or presses Esc.
void no_files_dialogue(SelectorState& s) {
    for (;;) {
        draw_message_box(3);
        uint16_t key = upper(read_key());
        if (key == KEY_ESC) {
            s.running = false;
            return;
        }
        if (key < 'A' || key > 'Z') {
            continue;
        }
        // Drives count from zero: A is 0, D is 3.
        int drive = key - 'A';
        if (drive_is_offline(drive)) {
            show_offline_drive(drive);
            continue;
        }
        // running stays true here, so the caller's loop scans again, now on the new drive.
        platform().files->set_current_drive(drive);
        return;
    }
}

void scan_and_run(SelectorState& s, const std::vector<std::string>& patterns) {
    flush_keys();
    FileEntry frame_call{};
    s.file_action(frame_call, 0, 0);
    draw_message_box(38);
    s.rescan = true;
    s.redraw = true;
    // Page and cursor index the previous list, which is gone, so both start over.
    s.page = 0;
    s.cursor = 0;
    DirectoryScan scan;
    scan.read();
    uint32_t counted = count_all(scan, patterns);
    unload_format_modules();
    if (counted == 0) {
        no_files_dialogue(s);
        return;
    }
    FileList list;
    if (!allocate_file_list(counted, &list)) {
        fatal_exit(message_text(15));
        return;
    }
    s.list = list.records;
    // Can be less than counted when the capacity was cut; the entries left out are then the last
    // ones found, since sorting comes only after collecting.
    s.count = collect_all(scan, list.records, list.capacity, patterns);
    if (s.count == 0) {
        free_file_list(&list);
        s.list = nullptr;
        no_files_dialogue(s);
        return;
    }
    sort_entries(list.records, s.count);
    if (list.capacity < counted) {
        show_partial_list_notice(list.capacity, counted);
    }
    // A pass that leaves rescan false ends the work on this list; while the flag stays true the
    // same list serves the next pass. Whether another scan follows is up to running.
    while (s.rescan) {
        key_loop_pass(s);
    }
    free_file_list(&list);
    // The records are gone, so the shared state must not keep pointing at them.
    s.list = nullptr;
}

}  // namespace

void run_file_selector(const char* pattern_list, FileAction file_action, WalkNotice walk_notice) {
    SelectorState s;
    s.file_action = file_action;
    s.walk_notice = walk_notice;
    // One buffer serves all scans and is released only after the last.
    s.page_buffer = far_alloc(PAGE_BUFFER_BYTES);
    if (s.page_buffer == nullptr) {
        fatal_exit(message_text(15));
    }
    std::memset(s.page_buffer, 0, PAGE_BUFFER_BYTES);
    // The buffer opens with its size, columns then rows; the clearing above must come first or it
    // would wipe them.
    s.page_buffer[0] = SCREEN_COLUMNS;
    s.page_buffer[1] = SCREEN_ROWS;
    std::vector<std::string> patterns = split_patterns(pattern_list);
    s.running = true;
    while (s.running) {
        scan_and_run(s, patterns);
    }
    far_free(s.page_buffer);
}

}  // namespace pxr
