/*
 * Answers the command-line options that end the run before any screen is set up. find_long_option
 * classifies the arguments, and its result selects the text, the stream it goes to and the exit
 * status.
 */
#include "instl/installer_help.h"

#include <string>

#include "common/long_options.h"
#include "platform/platform.h"

namespace pxr::instl {

namespace {

// Differs from the 1 that installer_main returns when a run fails, so a script can tell a mistyped
// option from a failed update.
constexpr int USAGE_ERROR_STATUS = 2;

const char* const USAGE =
    "Usage: PXRINSTL\n"
    "       PXRINSTL --help | --version\n"
    "\n"
    "PXRINSTL changes the settings stored inside the PXR program: screen colours,\n"
    "printer port and type, dither method, memory type, orientation, labels, page\n"
    "numbers, eject delay and the folder of PXR.RES. It edits the PXR of the current\n"
    "folder, else the first PXR on the PATH. Choose a page with the arrow keys and\n"
    "Enter; F10 saves the settings into PXR, F9 leaves it unchanged. It needs a\n"
    "terminal of at least 80 x 25.\n"
    "\n"
    "A PXR that you may not change (an installed /usr/bin/PXR) can be copied to\n"
    "~/.local/bin/PXR, with its pxr link, and your settings saved into that copy.\n"
    "\n"
    "Options:\n"
    "  -h, --help       this text\n"
    "  --version        the program's name and version\n"
    "\n"
    "See pxrinstl(1).\n";

// Requested texts go to standard output, where they can be piped, and errors to standard error.
// The length is passed along, so the text needs no terminator.
void write_text(const std::string& text, bool to_stderr) {
    System& system = *platform().system;
    if (to_stderr) {
        system.write_stderr(text.data(), text.size());
    } else {
        system.write_stdout(text.data(), text.size());
    }
}

}  // namespace

int handle_installer_option(int argc, char** argv) {
    std::string unknown;
    switch (find_long_option(argc, argv, &unknown)) {
        case LongOption::none:
            // Negative, so it cannot be mistaken for a status; the caller goes on with the
            // installation.
            return -1;
        case LongOption::help:
            write_text(USAGE, false);
            return 0;
        case LongOption::version:
            write_text(version_line("PXRINSTL"), false);
            return 0;
        // Leaves the switch for the error below, which quotes the option that find_long_option
        // stored in unknown.
        case LongOption::unknown:
            break;
    }
    write_text("PXRINSTL: unknown option " + unknown + " (PXRINSTL --help lists the options)\n",
               true);
    return USAGE_ERROR_STATUS;
}

}  // namespace pxr::instl
