// Bytes to the printer on printer_port through the BIOS printer service. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace pxr {

// Waits while the printer is busy. Esc there sets printer_aborted (the picture ends at its
// row's end); a second Esc, or a printer that then takes nothing for a fifth of a second or
// so, drops the rest of the job's bytes. A port that fails sets printer_failed and drops the
// rest of the job's bytes.
void printer_put_byte(uint8_t b);
void printer_put_string(const char* text);
void printer_put_bytes(const uint8_t* data, uint32_t count);

// Hands what the port holds back to the destination, waiting (as for a byte) while the
// destination is busy; false when the port has failed.
bool printer_flush();

// Ends the platform's job on every port (held-back bytes go out first, or are dropped when the
// job was given up; the destination is closed) and starts counting the next job's bytes from 0.
// False when the port failed during the job or its print command reported failure;
// printer_failure_text says why.
bool printer_end_job();

// The status row text for the port's last failure ("Printer LPT1 has no reader: ...").
std::string printer_failure_text();

// Reads a waiting key; true when it was Esc.
bool escape_pressed();

// Set when Esc was pressed at a busy printer; the picture in progress then ends as aborted at
// the end of its row. Whoever starts a new picture or page clears it.
extern bool printer_aborted;

// Set when an abandoned picture's bytes could not go out (a second Esc, or a printer that
// took nothing for a while) or the port failed: the rest of the job's bytes are dropped.
// printer_end_job clears it.
extern bool printer_given_up;

// Set when the port failed during the job (printer_aborted and printer_given_up are set with
// it). printer_end_job clears it.
extern bool printer_failed;

// Bytes handed to the printer since the current job began (0 before its first byte).
extern uint32_t printer_job_bytes;

}  // namespace pxr
