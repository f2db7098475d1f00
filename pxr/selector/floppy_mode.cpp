#include "pxr/selector/floppy_mode.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/selector/file_list.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"

namespace pxr {

namespace {

constexpr int BOX_COLUMN = 26;
constexpr int BOX_ROW = 10;
constexpr int SAVED_WIDTH = 30;
constexpr int SAVED_HEIGHT = 7;

// Shows a box over saved cells, waits for one key and puts the cells back.
uint16_t ask_in_box(int entry, char drive_letter) {
    uint8_t* saved = save_screen_rect(BOX_COLUMN, BOX_ROW, SAVED_WIDTH, SAVED_HEIGHT);
    draw_message_box(entry, drive_letter);
    if (entry == 50) {
        disk_change_beep();
    }
    flush_keys();
    uint16_t key = read_key();
    if (saved != nullptr) {
        restore_screen_rect(BOX_COLUMN, BOX_ROW, saved);
        far_free(saved);
    }
    return key;
}

// Prints every image of the current directory of this disk; returns the last status.
uint16_t print_disk(DiskPrinting& printing, const DirectoryScan& scan,
                    const std::vector<std::string>& items, uint32_t count,
                    uint16_t* images_so_far) {
    FileList list;
    if (!allocate_file_list(count, &list)) {
        return ACTION_OK;
    }
    FileEntry* end = list.records;
    for (const std::string& item : items) {
        end = scan.collect(end, list.records + list.capacity, item.c_str(), 0);
    }
    auto found = static_cast<uint32_t>(end - list.records);
    sort_entries(list.records, found);
    if (list.capacity < count) {
        show_partial_list_notice(list.capacity, count);
    }
    *images_so_far = static_cast<uint16_t>(*images_so_far + count);
    uint16_t status = ACTION_OK;
    printing.begin_disk(list.records, found);
    for (uint32_t i = 0; i < found && status == ACTION_OK; ++i) {
        status = printing.print_file(list.records[i], *images_so_far);
    }
    printing.end_disk();
    free_file_list(&list);
    return status;
}

}  // namespace

void disk_change_beep() {
    if (config().floppy_beep != 1) {
        return;
    }
    System& system = *platform().system;
    system.sound(660);
    system.delay_ms(150);
    system.sound(524);
    system.delay_ms(75);
    system.nosound();
}

uint16_t floppy_mode(DiskPrinting& printing) {
    std::vector<std::string> items = split_patterns(pattern_list);
    uint16_t images_so_far = 0;
    uint16_t status = ACTION_OK;
    uint16_t key = 0;
    do {
        unload_format_modules();
        auto drive_letter = static_cast<char>('A' + platform().files->current_drive());
        key = ask_in_box(50, drive_letter);
        if (key == KEY_ESC) {
            break;
        }
        draw_message_box(38);
        DirectoryScan scan;
        scan.read();
        uint32_t count = 0;
        for (const std::string& item : items) {
            count += scan.count(item.c_str(), 0);
        }
        if (count == 0) {
            key = ask_in_box(51, drive_letter);
        } else {
            status = print_disk(printing, scan, items, count, &images_so_far);
        }
    } while (key != KEY_ESC && status == ACTION_OK);
    return status;
}

}  // namespace pxr
