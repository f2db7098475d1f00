/*
 * Serves as keyboard and display at once: a stop request looks like a waiting key, and the key
 * then read is Esc.
 */
#include "pxr/startup/script_console.h"

#include "common/console.h"

namespace pxr {

namespace {

constexpr uint8_t BYTE_ESC = 27;

}  // namespace

bool ScriptConsole::key_waiting() {
    return stop_requested();
}

uint8_t ScriptConsole::read_key_byte() {
    return BYTE_ESC;
}

void install_script_console(ScriptConsole& console) {
    // Starts from the installed platform so that its other services stay in place.
    Platform p = platform();
    p.keyboard = &console;
    p.display = &console;
    set_platform(p);
}

}  // namespace pxr
