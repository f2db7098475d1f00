/*
 * Finds the first Linux-style option by scanning the arguments in order, and builds the version
 * text from a macro that the build may define beforehand.
 */
#include "common/long_options.h"

#include <cstring>

#ifndef PXR_VERSION_TEXT
#define PXR_VERSION_TEXT "3.0"
#endif

namespace pxr {

LongOption find_long_option(int argc, char** argv, std::string* unknown) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // DOS-style arguments are passed over here; a single-dash word other than -h matches no
        // later test either.
        if (argument == nullptr || std::strncmp(argument, "-", 1) != 0) {
            continue;
        }
        if (std::strcmp(argument, "--") == 0) {
            break;
        }
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            return LongOption::help;
        }
        if (std::strcmp(argument, "--version") == 0) {
            return LongOption::version;
        }
        // Tested last, because --help and --version begin with two dashes as well.
        if (std::strncmp(argument, "--", 2) == 0) {
            *unknown = argument;
            return LongOption::unknown;
        }
    }
    return LongOption::none;
}

std::string version_line(const char* program_name) {
    return std::string(program_name) + " " PXR_VERSION_TEXT "\n";
}

}  // namespace pxr
