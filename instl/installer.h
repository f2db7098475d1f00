// The installer: edits the configuration block inside the PXR executable.
#pragma once

namespace pxr {

int installer_main(int argc, char** argv);  // returns the exit status

}  // namespace pxr
