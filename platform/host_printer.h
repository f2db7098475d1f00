// Printer ports LPT1-LPT3 as host destinations (PXR_LPTn: a path, or |command).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace pxr {

// start_directory: host directory where LPTn.PRN files go when PXR_LPTn is unset.
std::unique_ptr<Printer> make_host_printer(const std::string& start_directory);

}  // namespace pxr
