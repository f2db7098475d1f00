#include "pxr/selector/shell.h"

#include <algorithm>
#include <string>

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/selector/file_ops.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/screen_driver.h"

namespace pxr {

namespace {

constexpr uint8_t SHELL_TEXT_ATTRIBUTE = 0x0F;

// Entry 32 when a text resource names a program, else COMSPEC, else the host's SHELL.
std::string interpreter_name() {
    const char* configured = message_text(32);
    if (configured != nullptr && configured[0] != '\0') {
        return configured;
    }
    std::string value;
    System* system = platform().system;
    if (system->get_env("COMSPEC", &value) && !value.empty()) {
        return value;
    }
    if (system->get_env("SHELL", &value) && !value.empty()) {
        return value;
    }
    return std::string();
}

// The program's host path as the text page can show it: a byte beyond ASCII as '?'.
std::string shown_on_screen(std::string path) {
    std::replace_if(
        path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; },
        '?');
    return path;
}

void run_interpreter(const std::string& interpreter) {
    console_set_attribute(SHELL_TEXT_ATTRIBUTE);
    console_clear_screen();
    Display* display = platform().display;
    display->suspend();
    console_write(message_text(16));
    std::string reason;
    bool started = platform().system->run_program(interpreter.c_str(), &reason);
    display->start();
    if (!started) {
        console_set_attribute(SHELL_TEXT_ATTRIBUTE);
        console_clear_screen();
        console_write(message_text(17));
        console_write(("\r\n" + shown_on_screen(interpreter) + " (" + reason + ")").c_str());
        read_key();
    }
}

}  // namespace

void shell_to_dos() {
    std::string interpreter = interpreter_name();
    if (interpreter.empty()) {
        show_box_and_wait(40);
        return;
    }
    // The folder itself is kept, not its DOS path, so that names changed in the shell cannot
    // lead the way back elsewhere.
    DosFiles* files = platform().files;
    std::string place = files->current_place();
    run_interpreter(interpreter);
    files->return_to_place(place);
    clear_screen(screen_address, config().normal_colour);
    hide_cursor();
}

}  // namespace pxr
