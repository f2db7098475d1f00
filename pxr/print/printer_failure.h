// The status row texts for a printer port that failed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace pxr {

// "Printer LPT1", what went wrong and why, ", run not kept" when the file was cut back to its
// length at the run's start, then the destination (cut at its front when the status row has
// no room for all of it); port is 0 for LPT1.
std::string describe_printer_fault(uint16_t port, const PrinterFault& fault);

// A destination as the status row shows it: a command without its bar, cut at its front
// (behind "...") to at most `room` characters.
std::string shown_destination(const std::string& destination, size_t room);

}  // namespace pxr
