// Placeholder: printer destinations are being built.
#include "platform/host_printer.h"

namespace pxr {

std::unique_ptr<Printer> make_host_printer(const std::string&) {
    return nullptr;
}

}  // namespace pxr
