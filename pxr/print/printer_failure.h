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

// A status row text that ends with a destination: head, then the destination as the row shows
// it (a command without its bar), cut at its front behind "..." to fit the row.
std::string with_destination(const std::string& head, const std::string& destination);

}  // namespace pxr
