// The DOS shell of the selector's S key.
#pragma once

namespace pxr {

// Runs the command interpreter with the terminal handed over, and returns when it ends; the
// drive and directory are restored and the screen cleared afterwards.
void shell_to_dos();

}  // namespace pxr
