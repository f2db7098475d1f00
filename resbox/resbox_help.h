// RESBOX's conventional options: --help and -h print its usage, --version its version, both
// with status 0. Other arguments, "--" ones too, are the resource mover's own.
#pragma once

namespace pxr {

// The exit status when --help, -h or --version was given (the text written), -1 otherwise.
int handle_resbox_option(int argc, char** argv);

}  // namespace pxr
