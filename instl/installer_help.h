// PXRINSTL's conventional options: --help and -h print its usage, --version its version
// (status 0); any other "--" option is a usage error (status 2). Main thread, before the
// screen.
#pragma once

namespace pxr::instl {

// The exit status when an option was handled (the text written), -1 when none was given.
int handle_installer_option(int argc, char** argv);

}  // namespace pxr::instl
