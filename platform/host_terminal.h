// The terminal: ncursesw presents the active text page and decodes keys into BIOS codes.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace pxr {

class HostTerminal : public Keyboard, public Display {};

std::unique_ptr<HostTerminal> make_host_terminal(BiosVideo& video, System& system);

}  // namespace pxr
