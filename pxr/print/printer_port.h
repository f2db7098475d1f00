// Bytes to the printer on printer_port through the BIOS printer service.
#pragma once

#include <cstdint>

namespace pxr {

// Waits while the printer is busy; Esc ends the wait and sets printer_aborted.
void printer_put_byte(uint8_t b);
void printer_put_string(const char* text);
void printer_put_bytes(const uint8_t* data, uint32_t count);

// Set when Esc abandoned a busy wait; the picture in progress then ends as aborted.
extern bool printer_aborted;

}  // namespace pxr
