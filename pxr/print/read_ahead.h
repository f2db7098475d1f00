// Reading ahead: while the print job prints one file of a walk over the tagged files (or of
// one disk's list in floppy mode), worker threads decode the next files into frame-sized
// pictures in host memory, by the same code as a decode in the file's turn
// (frame_decode.h): the decode entry of their module's built-in code, acquisition's rules
// (grey map, crop or scale table).
//
// In each file's turn the job still does all of acquisition up to the decoding itself: the
// module is loaded, the header queried, the frame line, scale table and line store allocated,
// as always. Then, in place of decoding, it takes the picture decoded ahead: each decoded
// line, and before the first line each step of reading a picture held whole, is counted into
// the progress box and Esc is polled for it as if it were being decoded now (a turn that
// waits for a worker still reading sees them as they come), the conventional buffers that the
// decoder took are taken and given back again in the same order, and the frame lines go into the
// line store. Whenever that could give anything but what decoding in the turn gives (another module
// or header by then, no room for the scale table, a conventional buffer that cannot be had now, a
// decode that ran out of host memory or reached for conventional memory before its first line), the
// picture is dropped before its first line is counted and the file is decoded in its turn. A format
// module takes its conventional buffers before it delivers its first line (every built-in one
// does); one taken later that cannot be had now ends the picture with RESULT_NO_MEMORY.
//
// PXR_THREADS (by default the processors the host gives the program) is the number of threads
// at work: the main thread and PXR_THREADS - 1 workers; 1 reads nothing ahead. Files are
// opened for the workers at most PXR_THREADS ahead of the one printing, so at most that many
// pictures wait. The workers share one budget of host memory (half of what the host has
// available when the plan starts, 1 GB when it cannot tell), each picture counted at about
// its decoded size, and take it in file order; a picture larger than the whole budget is
// decoded when nothing else holds any.
//
// The plan belongs to the print run (print_run.h) and lasts one walk. Every call here is for
// the main thread. The workers touch nothing of the program but what the plan gives them:
// their file (a FileReader), the decode entry of their module's built-in code, and their
// picture.
#pragma once

#include <cstdint>

namespace pxr {

struct FileEntry;
struct PrintRun;

// The files that the job is about to print with print_file in the run, in this order: a plan
// for them in the run. With more than one thread and at least two files (directories are
// passed over), workers start on them, with the run's frame and settings.
void read_ahead_begin(PrintRun& run, const FileEntry* entries, uint32_t count);
// print_file turns to this file: what was read ahead for files before it is dropped, the next
// files are opened for the workers. A file other than the next one planned ends the plan.
void read_ahead_turn(PrintRun& run, const FileEntry& entry);
// In place of decoding in the current file's turn: true when the picture read ahead was
// taken, with the read's result (and run.image as the read leaves it: header_changed when the
// file's header changed during the read); false when the file is to be decoded here.
bool read_ahead_read(PrintRun& run, uint8_t* module, const char* file_name, uint16_t* result);
// Ends the run's plan: workers stop at their next line and are joined, everything is freed.
void read_ahead_end(PrintRun& run);

// The threads at work for a plan: PXR_THREADS (1 to 64), else the host's processors.
uint32_t read_ahead_threads();

// What the last plan did, for the tests and the benchmark.
struct ReadAheadStats {
    uint32_t workers = 0;
    uint32_t opened = 0;        // files opened for the workers
    uint32_t taken = 0;         // pictures taken in their turn
    uint32_t decoded_here = 0;  // files of the plan decoded in their turn after all
    uint32_t most_waiting = 0;  // pictures finished and waiting for their turn, at most
    uint64_t most_budget = 0;   // bytes of the memory budget in use, at most
    uint64_t budget = 0;        // the budget
};
// The run's plan in force, else its last one.
ReadAheadStats read_ahead_stats(const PrintRun& run);

}  // namespace pxr
