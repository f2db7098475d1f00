// Placeholder until this unit is built.
#include "pxr/startup/command_line.h"

namespace pxr {

void apply_command_line(int, char**) {}

}  // namespace pxr
