// What the terminal named by TERM can do, read from its terminfo description before the full
// screen is set up.
#pragma once

#include <string>

namespace pxr {

struct TerminalProbe {
    bool usable = false;      // a known terminal that can place the cursor
    std::string leave_bytes;  // attributes and colours off, cursor visible, keypad off,
                              // normal screen: what leaves the full screen in an emergency
};

// fd: the terminal's output.
TerminalProbe probe_terminal(int fd);

}  // namespace pxr
