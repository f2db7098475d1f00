// The conventional options of a Linux program (--help, -h, --version), which all three
// programs take besides their own DOS-style arguments.
#pragma once

#include <string>

namespace pxr {

enum class LongOption { none, help, version, unknown };

// The first conventional option among the arguments after the program name: "--help" or "-h",
// "--version", or another argument that begins with "--" (unknown, its text in *unknown).
// Nothing after a lone "--" is looked at.
LongOption find_long_option(int argc, char** argv, std::string* unknown);

// "NAME 3.0\n": what --version prints.
std::string version_line(const char* program_name);

}  // namespace pxr
