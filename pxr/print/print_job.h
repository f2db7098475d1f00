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
// The selector names the files it is about to hand over with the key, in order, before the
// first of them: F1's walk is then read ahead (read_ahead.h) until the walk ends.
void announce_walk(const FileEntry* entries, uint32_t count, uint16_t key);

}  // namespace pxr
