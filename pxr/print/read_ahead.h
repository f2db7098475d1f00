// Reading ahead: while the print job prints one file of a walk over the tagged files (or of
// one disk's list in floppy mode), worker threads decode later files into frame-sized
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
// PXR_THREADS (by default the processors the host gives the program) is the number of
// threads that decode: the main thread and PXR_THREADS - 1 workers; 1 reads nothing ahead.
// The main thread decodes a file in its turn whenever no worker has begun it, so that it works
// instead of waiting. The workers first read the headers of the files opened ahead, then
// decode them longest first (by the decode time their size and coding promise: a picture
// coded in several scans, a progressive JPEG, takes several times as long as one of a single
// scan), so that no long decode is left to the end of the walk.
//
// Memory: PXR_MEMORY_MB bounds what the program holds while it reads ahead (by default
// 512 MiB, or an eighth of the machine's memory when that is less). What it held when the
// plan began is counted first; the rest is the plan's budget, shared by the pictures opened
// ahead (each holds its frame picture from its opening to its turn; their files are opened
// while they take at most a quarter of the budget, and at most MOST_AHEAD files ahead) and
// the decodes in flight, the main thread's in the turn included (each holds what its decoder
// says it will take, else a whole decoded picture). A decode that does not fit waits for
// decodes to end; one that would not fit beside any other decodes alone. Once the threads
// could keep more of what their decodes freed than the budget (each about its largest
// decode), freed memory goes back to the host at once (System::hand_back_freed_memory).
//
// The plan belongs to the print run (print_run.h) and lasts one walk. Every call here is for
// the main thread. The workers touch nothing of the program but what the plan gives them:
// their file (a FileReader), the decode entry of their module's built-in code, and their
// picture.
#pragma once

#include <cstdint>
#include <vector>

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
// file's header changed during the read); false when the file is to be decoded here, once
// the plan's budget holds that decode (it may wait for workers' decodes to end), which
// read_ahead_decoded_here then gives back.
bool read_ahead_read(PrintRun& run, uint8_t* module, const char* file_name, uint16_t* result);
void read_ahead_decoded_here(PrintRun& run);
// Ends the run's plan: workers stop at their next line and are joined, everything is freed.
void read_ahead_end(PrintRun& run);

// The threads that decode for a plan: PXR_THREADS (1 to 64), else the host's processors.
uint32_t read_ahead_threads();
// The memory bound of a plan in bytes: PXR_MEMORY_MB (1 to 1048576), else 512 MiB or an
// eighth of the machine's memory when that is less.
uint64_t read_ahead_memory_bound();

// What the last plan did, for the tests and the benchmark.
struct ReadAheadStats {
    uint32_t workers = 0;
    uint32_t opened = 0;         // files opened for the workers
    uint32_t taken = 0;          // pictures taken in their turn
    uint32_t decoded_here = 0;   // files of the plan decoded in their turn after all
    uint32_t most_waiting = 0;   // pictures finished and waiting for their turn, at most
    uint64_t bound = 0;          // PXR_MEMORY_MB's bound
    uint64_t budget = 0;         // the bound less what the program held when the plan began
    uint64_t most_held = 0;      // bytes of the budget held at most, but while a decode ran alone
    uint32_t most_decoding = 0;  // decodes in flight at once, at most (the turn's included)
    uint32_t alone = 0;          // decodes that ran alone, too large to fit beside others
    std::vector<uint32_t> decode_order;  // the files (index in the plan) as workers began them
};
// The run's plan in force, else its last one.
ReadAheadStats read_ahead_stats(const PrintRun& run);

}  // namespace pxr
