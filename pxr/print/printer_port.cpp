#include "pxr/print/printer_port.h"

#include <cstring>

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/print/printer_failure.h"

namespace pxr {

bool escape_pressed() {
    return key_waiting() && read_key() == KEY_ESC;
}

namespace {

// How long the rest of an abandoned picture may wait for a printer that takes nothing: a
// few polls, a fifth of a second or so with the host port's own wait at each. A printer that
// takes bytes again within it gets the rest of the row; a stalled one is given up at once.
constexpr uint32_t FINISH_POLL_MS = 10;
constexpr uint32_t FINISH_POLLS = 8;

void port_failed(Printer* printer, PrinterPort& port) {
    port.last_fault = printer->fault(port.number);
    if (port.last_fault.kind == PRINTER_FAULT_NONE) {
        port.last_fault.kind = PRINTER_FAULT_WRITE;
    }
    port.failed = true;
    port.given_up = true;
    port.aborted = true;
}

// Waits until the port is ready: flushing, until it holds nothing back; otherwise until it
// takes a byte. Esc at a busy printer abandons the picture, but while the printer still
// takes bytes the byte waiting and the rest of its row go out, so that the stream stays
// whole and the picture can be closed properly. When the printer takes nothing for
// FINISH_POLLS polls, or Esc is pressed again, the job is given up at once, so the program
// is never stuck. False when the bytes are not to be sent: the job was given up or the port
// failed.
bool wait_for_port(PrinterPort& port, bool flushing) {
    Printer* printer = platform().printer;
    uint32_t polls = 0;
    while (!port.given_up) {
        uint8_t status = flushing ? printer->flush(port.number) : printer->status(port.number);
        if ((status & PRINTER_IO_ERROR) != 0) {
            port_failed(printer, port);
            break;
        }
        if ((status & PRINTER_NOT_BUSY) != 0) {
            return true;
        }
        bool esc = escape_pressed();
        if (port.aborted) {
            // A stop request reads as Esc at every poll: for it only the time limit counts.
            if ((esc && !stop_requested()) || ++polls > FINISH_POLLS) {
                port.given_up = true;
                break;
            }
            platform().system->delay_ms(FINISH_POLL_MS);
        } else if (esc) {
            port.aborted = true;
        }
    }
    return false;
}

}  // namespace

void printer_put_byte(PrinterPort& port, uint8_t b) {
    if (!wait_for_port(port, false)) {
        return;
    }
    platform().printer->put(port.number, b);
    ++port.job_bytes;
}

void printer_put_string(PrinterPort& port, const char* text) {
    printer_put_bytes(port, reinterpret_cast<const uint8_t*>(text),
                      static_cast<uint32_t>(std::strlen(text)));
}

// As printer_put_byte for each byte: the same waits at a busy printer, the same bytes; only the
// port takes what it can hold in one call.
void printer_put_bytes(PrinterPort& port, const uint8_t* data, uint32_t count) {
    Printer* printer = platform().printer;
    while (count > 0 && wait_for_port(port, false)) {
        uint32_t sent = printer->put_block(port.number, data, count);
        if (sent == 0) {
            printer->put(port.number, *data);  // ready, and yet nothing taken: one byte, as ever
            sent = 1;
        }
        data += sent;
        count -= sent;
        port.job_bytes += sent;
    }
}

bool printer_flush(PrinterPort& port) {
    if (port.job_bytes != 0) {
        wait_for_port(port, true);
    }
    return !port.failed;
}

bool printer_end_job(PrinterPort& port) {
    bool failed = !printer_flush(port);
    Printer* printer = platform().printer;
    if (port.given_up) {
        printer->discard(port.number);  // nobody waits for those bytes any more
    }
    printer->end_job();
    PrinterFault ended = printer->fault(port.number);
    if (!failed && ended.kind != PRINTER_FAULT_NONE) {
        port.last_fault = ended;
        failed = true;
    }
    port.job_bytes = 0;
    port.aborted = false;
    port.given_up = false;
    port.failed = false;
    return !failed;
}

std::string printer_failure_text(const PrinterPort& port) {
    return describe_printer_fault(port.number, port.last_fault);
}

}  // namespace pxr
