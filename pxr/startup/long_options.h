// The options every Linux program takes, before the switches and before the screen: --help
// and -h print the usage, --version the version, both on standard output with status 0; an
// unknown "--" option is a usage error (standard error, status 2). Main thread.
#pragma once

#include <string>

namespace pxr {

constexpr int USAGE_ERROR_STATUS = 2;

// Returns when no such option was given; otherwise ends the program.
void apply_long_options(int argc, char** argv);

// Writes "PXR: TEXT" as a line on standard error.
void complain(const std::string& text);
// "PXR: ERROR (PXR --help lists the options)" on standard error, then USAGE_ERROR_STATUS.
[[noreturn]] void usage_error(const std::string& error);

// The usage text of --help.
const char* pxr_usage_text();

}  // namespace pxr
