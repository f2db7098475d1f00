#include "platform/terminal_probe.h"

#include <curses.h>
#include <term.h>

#include <cstdint>

namespace pxr {

namespace {

std::string* leave_target = nullptr;

int append_to_leave_bytes(int c) {
    leave_target->push_back(static_cast<char>(c));
    return c;
}

// tigetstr answers -1 for a name that is not a string capability, null for one not present.
bool present(const char* capability) {
    return capability != nullptr && reinterpret_cast<intptr_t>(capability) != -1;
}

void append_capability(std::string* out, const char* name) {
    const char* value = tigetstr(name);
    if (present(value)) {
        leave_target = out;
        tputs(value, 1, append_to_leave_bytes);
        leave_target = nullptr;
    }
}

}  // namespace

TerminalProbe probe_terminal(int fd) {
    TerminalProbe probe;
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        return probe;  // no TERM, or one without a description
    }
    // A hard-copy or "dumb" terminal cannot move its cursor about the screen.
    probe.usable = present(tigetstr("cup")) && tigetflag("hc") <= 0;
    for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
        append_capability(&probe.leave_bytes, name);
    }
    del_curterm(cur_term);
    return probe;
}

}  // namespace pxr
