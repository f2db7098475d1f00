// The status row texts for a printer port that failed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace pxr {

// "Printer error on LPT1: " and what went wrong, naming the destination; port is 0 for LPT1.
std::string describe_printer_fault(uint16_t port, const PrinterFault& fault);

}  // namespace pxr
