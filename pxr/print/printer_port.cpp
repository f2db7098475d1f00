#include "pxr/print/printer_port.h"

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/startup/config_block.h"

namespace pxr {

bool printer_aborted = false;
uint32_t printer_job_bytes = 0;

bool escape_pressed() {
    return key_waiting() && read_key() == KEY_ESC;
}

bool printer_given_up = false;

namespace {

// How long the rest of an abandoned picture may wait for a printer that stays busy.
constexpr uint32_t FINISH_POLL_MS = 10;
constexpr uint32_t FINISH_POLLS = 500;

}  // namespace

// Esc at a busy printer abandons the picture, but the byte waiting and the rest of its row
// still go out, so the stream stays whole and the picture can be closed properly. When the
// printer stays busy for five seconds more, or Esc is pressed again, the job is given up, so
// the program is never stuck.
void printer_put_byte(uint8_t b) {
    if (printer_given_up) {
        return;
    }
    Printer* printer = platform().printer;
    uint16_t port = config().printer_port;
    uint32_t polls = 0;
    while ((printer->status(port) & PRINTER_NOT_BUSY) == 0) {
        bool esc = escape_pressed();
        if (printer_aborted) {
            if (esc || ++polls > FINISH_POLLS) {
                printer_given_up = true;
                return;
            }
            platform().system->delay_ms(FINISH_POLL_MS);
        } else if (esc) {
            printer_aborted = true;
        }
    }
    printer->put(port, b);
    ++printer_job_bytes;
}

void printer_put_string(const char* text) {
    for (; *text != '\0'; ++text) {
        printer_put_byte(static_cast<uint8_t>(*text));
    }
}

void printer_put_bytes(const uint8_t* data, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        printer_put_byte(data[i]);
    }
}

void printer_end_job() {
    platform().printer->end_job();
    printer_job_bytes = 0;
    printer_aborted = false;
    printer_given_up = false;
}

}  // namespace pxr
