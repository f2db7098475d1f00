// Bytes to the printer through the BIOS printer service, for one print job (a print run's).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace pxr {

// The state of the port during one job.
struct PrinterPort {
    uint16_t number = 0;  // printer_port: 0 for LPT1

    // Set when Esc was pressed at a busy printer; the picture in progress then ends as aborted
    // at the end of its row. Whoever starts a new picture or page clears it.
    bool aborted = false;

    // Set when an abandoned picture's bytes could not go out (a second Esc, or a printer that
    // took nothing for a while) or the port failed: the rest of the job's bytes are dropped.
    // printer_end_job clears it.
    bool given_up = false;

    // Set when the port failed during the job (aborted and given_up are set with it).
    // printer_end_job clears it.
    bool failed = false;

    // Bytes handed to the printer since the current job began (0 before its first byte).
    uint32_t job_bytes = 0;

    // The port's failure, kept from the moment it was seen until the next job's end.
    PrinterFault last_fault;
};

// Waits while the printer is busy. Esc there sets aborted (the picture ends at its row's end);
// a second Esc, or a printer that then takes nothing for a fifth of a second or so, drops the
// rest of the job's bytes. A port that fails sets failed and drops the rest of the job's bytes.
void printer_put_byte(PrinterPort& port, uint8_t b);
void printer_put_string(PrinterPort& port, const char* text);
void printer_put_bytes(PrinterPort& port, const uint8_t* data, uint32_t count);

// Hands what the port holds back to the destination, waiting (as for a byte) while the
// destination is busy; false when the port has failed.
bool printer_flush(PrinterPort& port);

// Ends the platform's job on every port (held-back bytes go out first, or are dropped when the
// job was given up; the destination is closed) and starts counting the next job's bytes from 0.
// False when the port failed during the job or its print command reported failure;
// printer_failure_text says why.
bool printer_end_job(PrinterPort& port);

// The status row text for the port's last failure ("Printer LPT1 has no reader: ...").
std::string printer_failure_text(const PrinterPort& port);

// Reads a waiting key; true when it was Esc.
bool escape_pressed();

}  // namespace pxr
