// What must be undone when the process ends at once (a crash, or a signal that ends it): the
// terminal's modes and screen, and the temporary files still present. Everything is prepared
// beforehand, so that emergency_cleanup() makes only async-signal-safe calls.
//
// remember_* and forget_* are for the main thread (the file table is also safe from others);
// emergency_cleanup() is for signal handlers.
#pragma once

#include <cstddef>

namespace pxr {

// The terminal: the modes of fd as the shell left them, and the bytes that leave the full
// screen (attributes off, cursor visible, keypad off, normal screen). Called once, when the
// terminal is set up.
void remember_terminal(int fd, const char* leave_bytes, size_t count);
// Whether the full screen is shown now (a cleanup restores the terminal only then).
void set_screen_active(bool active);

// Host paths of temporary files to remove when the process ends at once. A full table keeps
// what it has (the file is then only left behind on a crash).
void remember_temporary_file(const char* host_path);
void forget_temporary_file(const char* host_path);

// A temporary file is made between these two calls, on a thread whose signals are held back
// meanwhile. A signal held back there goes to another thread, whose cleanup then waits for the
// file (at most two seconds) so that it is removed too. False once the process is ending: the
// file is then not to be made.
bool begin_temporary_file();
void end_temporary_file();

// Restores the terminal when the full screen is shown and removes the remembered files,
// waiting first for a temporary file being made on another thread.
void emergency_cleanup();
// The process ends once the handler returns: no temporary file is made any more.
void mark_process_ending();

}  // namespace pxr
