// Installs the host implementation of the platform for a program's run.
#pragma once

namespace pxr {

// Reads the host settings (PXR_DRIVES, PXR_CONV_KB, PXR_EMS_KB, PXR_XMS_KB, PXR_MONO,
// PXR_LPTn; PXR_PAPER at every print run) and installs the host platform and its signal
// handlers (see host_signals.h). The objects live until the process ends.
void install_host_platform();

}  // namespace pxr
