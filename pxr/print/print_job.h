// The print job: the file selector's file_action callback.
#pragma once

#include <cstdint>

namespace pxr {

struct FileEntry;

extern uint16_t fonts_downloaded;

// Key 0 starts a print run; F1 prints the entry; F2 runs floppy mode; the result is ACTION_*
// bits, with ACTION_STOP added when Esc is waiting afterwards.
uint16_t file_action(const FileEntry& entry, uint16_t key, uint16_t count);
// Reads, dithers and prints one file into the next frame; ACTION_* bits.
uint16_t print_file(const FileEntry& entry, uint16_t total);

}  // namespace pxr
