// The print job: the file selector's file_action callback. Each key-0 call ends the print
// run in force and begins the next (print_run.h); the files of F1 and F2 print into it.
#pragma once

#include <cstdint>

#include "pxr/print/print_run.h"

namespace pxr {

struct FileEntry;

// Key 0 starts a print run; F1 prints the entry; F2 runs floppy mode; the result is ACTION_*
// bits, with ACTION_STOP added when Esc is waiting afterwards.
uint16_t file_action(const FileEntry& entry, uint16_t key, uint16_t count);
// Reads, dithers and prints one file into the run's next frame; ACTION_* bits.
uint16_t print_file(PrintRun& run, const FileEntry& entry, uint16_t total);
// The selector names the files it is about to hand over with the key, in order, before the
// first of them: F1's walk is then read ahead (read_ahead.h) until the walk ends.
void announce_walk(const FileEntry* entries, uint32_t count, uint16_t key);

// The run in force between two key-0 calls (for the tests and the benchmarks); null before
// the first.
PrintRun* current_print_run();

}  // namespace pxr
