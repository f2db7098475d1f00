// Bytes to the printer on printer_port through the BIOS printer service.
#pragma once

#include <cstdint>

namespace pxr {

// Waits while the printer is busy; Esc ends the wait and sets printer_aborted.
void printer_put_byte(uint8_t b);
void printer_put_string(const char* text);
void printer_put_bytes(const uint8_t* data, uint32_t count);

// Ends the platform's job on every port (buffered bytes go out, the destination is closed)
// and starts counting the next job's bytes from 0.
void printer_end_job();

// Reads a waiting key; true when it was Esc.
bool escape_pressed();

// Set when Esc abandoned a busy wait; the picture in progress then ends as aborted. While it
// is set, bytes are dropped instead of waited for; whoever starts a new picture or page
// clears it.
extern bool printer_aborted;

// Bytes handed to the printer since the current job began (0 before its first byte).
extern uint32_t printer_job_bytes;

}  // namespace pxr
