/*
 * Gets and gives back the memory of an entry list, and tells the user when a list is cut short.
 * The size of the block decides between far heap and host heap, and on_host records the choice so
 * that free_file_list uses the matching release.
 */
#include "pxr/selector/file_list.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "common/console.h"
#include "platform/real_memory.h"
#include "pxr/selector/message_box.h"

namespace pxr {

bool allocate_file_list(uint32_t wanted, FileList* list) {
    *list = FileList{};
    uint32_t entries = std::min(wanted, MAX_LISTED_ENTRIES);
    // 1523 entries and the spare take 1524 * 43 = 65532 bytes and still fit FAR_LIST_BYTES; one
    // entry more needs 65575.
    uint32_t bytes = (entries + 1) * static_cast<uint32_t>(sizeof(FileEntry));
    if (bytes <= FAR_LIST_BYTES) {
        list->records = reinterpret_cast<FileEntry*>(far_alloc(bytes));
        list->capacity = list->records != nullptr ? entries : 0;
        return list->records != nullptr;
    }
    // Halves the request until the host grants it: 4000, 2000, 1000 and so on.
    for (; entries > 0; entries /= 2) {
        list->records = new (std::nothrow) FileEntry[entries + 1]();
        if (list->records != nullptr) {
            list->capacity = entries;
            list->on_host = true;
            return true;
        }
    }
    return false;
}

void free_file_list(FileList* list) {
    if (list->on_host) {
        delete[] list->records;
    } else {
        far_free(list->records);
    }
    *list = FileList{};
}

// Our own box, in the style of the message boxes.
void show_partial_list_notice(uint32_t listed, uint32_t found) {
    constexpr size_t INNER = 27;
    char counts[48];
    std::snprintf(counts, sizeof counts, "%u of %u are shown.", listed, found);
    draw_lines_box({"Too many entries to list:", counts, "Hit any key."}, INNER);
    read_key();
}

}  // namespace pxr
