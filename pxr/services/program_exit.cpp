/*
 * Brings the screen, the directory and the resource file back to a state the shell can take over,
 * then ends the process. fatal_exit goes through exit_screen first and writes its message
 * afterwards, because the screen is cleared on the way. exit_screen itself returns, so a normal
 * end has to call end_program separately.
 */
#include "pxr/services/program_exit.h"

#include <cstdlib>

#include "common/console.h"
#include "common/resfile.h"
#include "platform/bios_video.h"
#include "platform/platform.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"

namespace pxr {

char start_directory[81];

namespace {

constexpr int EXIT_NOTICE_ENTRY = 34;
constexpr uint8_t EXIT_ATTRIBUTE = 0x0F;

void show_cursor() {
    bool mono = platform().video != nullptr && platform().video->mode() == 7;
    console_set_cursor_shape(mono ? 11 : 6, mono ? 12 : 7);
}

}  // namespace

void end_program(int status) {
    platform().system->exit_program(status);
    // exit_program does not return; the compiler cannot tell through the virtual call.
    // cppcheck-suppress unreachableCode
    std::abort();
}

void exit_screen() {
    change_to_path(start_directory);
    console_set_attribute(EXIT_ATTRIBUTE);
    console_clear_screen();
    show_cursor();
    end_screen_presentation();
    console_write(message_text(EXIT_NOTICE_ENTRY));
    console_set_attribute(EXIT_ATTRIBUTE);
    // Zeroing the handle lets a second call skip the close.
    if (resource_handle != 0) {
        res_close(resource_handle);
        resource_handle = 0;
    }
}

void fatal_exit(const char* message) {
    exit_screen();
    console_write(message);
    console_write("\n");
    end_program(1);
}

}  // namespace pxr
