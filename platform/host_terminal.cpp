// Placeholder: the ncursesw terminal is being built.
#include "platform/host_terminal.h"

namespace pxr {

std::unique_ptr<HostTerminal> make_host_terminal(BiosVideo&, System&) {
    return nullptr;
}

}  // namespace pxr
