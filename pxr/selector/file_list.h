// The memory of the selector's entry list: one block of records, the last one spare. A list
// that fits the far heap's one 64 KB block (1523 entries) lives in conventional memory, where
// it counts in the bytes free and in the line store's choice, as it always has. A longer one,
// for which the emulated machine has no room, lives on the host's heap. A list holds at most
// MAX_LISTED_ENTRIES entries: the count of tagged files handed to the print job is 16 bits.
#pragma once

#include <cstdint>

#include "pxr/selector/file_entry.h"

namespace pxr {

constexpr uint32_t FAR_LIST_BYTES = 0xFFFF;
constexpr uint32_t MAX_LISTED_ENTRIES = 0xFFFF;

struct FileList {
    FileEntry* records = nullptr;  // capacity + 1 records
    uint32_t capacity = 0;         // entries the list can hold
    bool on_host = false;
};

// Room for `wanted` entries (at most MAX_LISTED_ENTRIES) and the spare. False when a list for
// conventional memory does not fit there. A longer list gets room for as many entries as the
// host gives: fewer than wanted when it is short of memory.
bool allocate_file_list(uint32_t wanted, FileList* list);
void free_file_list(FileList* list);

// Tells the user, in a box, that a folder held more entries than its list: the entries found
// first (the directories, then the files of each pattern in turn) are shown. Waits for a key.
void show_partial_list_notice(uint32_t listed, uint32_t found);

}  // namespace pxr
