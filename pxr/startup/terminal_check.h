// The selector needs a terminal: without one (a pipe, cron, output sent to a file) the
// program says so on standard error and ends with status 1 before it writes anything else.
// Main thread, before the screen is set up.
#pragma once

namespace pxr {

constexpr int NO_TERMINAL_STATUS = 1;

// Returns when standard input and output are a terminal; otherwise ends the program.
void require_terminal();

}  // namespace pxr
