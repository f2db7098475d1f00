// The files of a walk over the tagged files (or of floppy mode) that were not printed, each
// with the message that the status row showed for it. The selector forgets them before it
// hands a key over and shows them in the box that ends the walk; the print job notes them as
// it shows them. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace pxr {

struct WalkFailure {
    std::string name;
    std::string message;  // as the status row showed it
};

// Shows message `entry` and the file name on the status row, and notes the failure.
void show_file_failure(int entry, const char* name);
// Shows a failure's own text (one that is no message entry) and notes it.
void show_failure_text(const char* name, const std::string& text);
// A file that the host could not open or read: "File error while reading NAME (reason)" with
// the host's reason (`worker_reason` when a worker thread's read failed, else the file
// layer's); any other failure (the host gave no reason) with `entry`. The file layer's failure
// is to be forgotten before the file is opened.
void show_read_failure(int entry, const char* name, const std::string& worker_reason);

// Notes a failure without showing it (the caller shows its own summary on the status row).
void note_walk_failure(const char* name, const std::string& text);

void forget_walk_failures();
const std::vector<WalkFailure>& walk_failures();

// The "All done" box; when files of the walk failed, it also lists them (as many as the
// screen holds, then how many more). Waits for a key.
void show_walk_end_box();

}  // namespace pxr
