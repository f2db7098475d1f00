// A catalogue printed without the selector (PXR --print FILE...): the named files, each from
// its own folder as if tagged there, go through the print job as one walk of F1 in one print
// run, in the order given, and each file's result goes to standard error (print_report.h).
// Main thread, once the program's resources are loaded.
#pragma once

#include "pxr/startup/print_request.h"

namespace pxr {

// The exit status: 0 when every file printed, 1 when any did not (they are named on standard
// error), 2 for a destination that cannot be, the stop's status after a stop.
int print_named_files(const PrintRequest& request);

}  // namespace pxr
