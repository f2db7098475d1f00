/*
 * Stops a start without a terminal: writes the message to standard error, then ends the program
 * with the failure status.
 */
#include "pxr/startup/terminal_check.h"

#include <cstring>

#include "platform/platform.h"
#include "pxr/services/program_exit.h"

namespace pxr {

namespace {

const char* const NO_TERMINAL =
    "PXR: the file selector needs a terminal, and standard input or output is not one.\n"
    "PXR: --print FILE... prints a catalogue without one (PXR --help says more).\n";

}  // namespace

void require_terminal() {
    Display* display = platform().display;
    // A platform without a display passes, as does one whose display has a terminal.
    if (display == nullptr || display->terminal_attached()) {
        return;
    }
    platform().system->write_stderr(NO_TERMINAL, std::strlen(NO_TERMINAL));
    end_program(NO_TERMINAL_STATUS);
}

}  // namespace pxr
