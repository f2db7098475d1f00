// How PXR ends: the exit screen, the fatal exit, and the directory to return to. Main thread
// only.
#pragma once

namespace pxr {

// The drive and directory current when PXR started ("C:\IMAGES"); the exit screen goes back
// there.
extern char start_directory[81];

// Back to the start directory, the screen cleared for the shell, the exit notice written and
// PXR.RES closed.
void exit_screen();
// The exit screen, the message, then exit status 1.
[[noreturn]] void fatal_exit(const char* message);
// Ends the program with the status (the platform's exit; never returns).
[[noreturn]] void end_program(int status);

}  // namespace pxr
