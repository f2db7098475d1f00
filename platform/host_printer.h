// Printer ports LPT1-LPT3 as host destinations (PXR_LPTn: a path, or |command).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace pxr {

// How long the end of a job waits for a destination that takes no bytes before it gives up
// the rest of the job, for a print command to finish after its input has been closed (a
// command still running then is collected later; after a discarded job it is not waited
// for at all), and for a reader to open a FIFO before
// the FIFO counts as unread.
struct HostPrinterTimeouts {
    uint32_t drain_ms = 5000;
    uint32_t command_exit_ms = 1000;
    uint32_t fifo_reader_ms = 1000;
};

// start_directory: host directory where LPTn.PRN files go when PXR_LPTn is unset.
std::unique_ptr<Printer> make_host_printer(const std::string& start_directory);
std::unique_ptr<Printer> make_host_printer(const std::string& start_directory,
                                           const HostPrinterTimeouts& timeouts);

}  // namespace pxr
