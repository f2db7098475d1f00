// Command-line switches that change the in-memory configuration block for one run.
#pragma once

namespace pxr {

void apply_command_line(int argc, char** argv);

}  // namespace pxr
