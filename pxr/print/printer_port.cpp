// Placeholder until this unit is built.
#include "pxr/print/printer_port.h"

namespace pxr {

bool printer_aborted = false;
void printer_put_byte(uint8_t) {}
void printer_put_string(const char*) {}
void printer_put_bytes(const uint8_t*, uint32_t) {}

}  // namespace pxr
