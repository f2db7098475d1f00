// PXR's own settings: the configuration block held in its executable (changed for one run by
// the command line, permanently by the installer). Main thread only.
#pragma once

#include "common/config_block.h"
#include "module_api/module_interface.h"

namespace pxr {

static_assert(sizeof(ConfigBlock) == CONFIG_BLOCK_SIZE);

// The stored defaults.
ConfigBlock default_config_block();

// The in-memory block of this run (the executable's initialised data).
ConfigBlock& config();

}  // namespace pxr
