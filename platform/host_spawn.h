// Starting host programs. Every child starts with the default signal dispositions and an
// empty signal mask, whatever this program ignores or blocks itself (the printer code ignores
// SIGPIPE), and a program that cannot be started is told apart from one that ran and ended
// with status 127.
//
// For the main thread; the child makes only async-signal-safe calls before exec.
#pragma once

#include <sys/types.h>

#include <string>

namespace pxr {

struct ChildSetup {
    std::string directory;           // where it starts; "" or a folder it cannot enter: ours
    int input_fd = -1;               // its standard input when not -1
    bool discard_output = false;     // standard output and error to /dev/null
    bool own_process_group = false;  // keys typed at the terminal and its hang-up miss it
};

// Starts path with argv (argv[0] first, null-terminated). Returns the child's process id, or
// -1 when it could not be started, with the errno of the failing fork or exec in *error; a
// child whose exec failed has already been collected.
pid_t start_child(const char* path, const char* const* argv, const ChildSetup& setup, int* error);

}  // namespace pxr
