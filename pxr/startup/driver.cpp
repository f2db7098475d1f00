// The PXR program driver: the start-up steps in their fixed order and the keyboard-break
// handler; the program ends through program_exit.
#include "pxr/startup/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/print/print_job.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/file_selector.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/program_exit.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_driver.h"
#include "pxr/startup/command_line.h"
#include "pxr/startup/long_options.h"
#include "pxr/startup/terminal_check.h"
#include "pxr/store/line_store.h"

namespace pxr {

namespace {

constexpr int ERROR_LOADING_ENTRY = 11;
constexpr int START_DIRECTORY_ENTRY = 33;

// Before the screen is known a break ends the program (status 0, no exit screen); afterwards
// it only parks the cursor again and the program goes on.
bool break_handler() {
    if (screen_address == nullptr) {
        return false;
    }
    hide_cursor();
    return true;
}

[[noreturn]] void startup_failure(const char* what) {
    console_write(format_message(ERROR_LOADING_ENTRY, what).c_str());
    end_program(1);
}

void capture_start_directory() {
    DosFiles& files = *platform().files;
    int drive = files.current_drive();
    std::string directory;
    files.current_directory(drive, &directory);
    std::snprintf(start_directory, sizeof start_directory, "%c:\\%s", 'A' + drive,
                  directory.c_str());
}

void change_to_start_text() {
    const char* text = message_text(START_DIRECTORY_ENTRY);
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    char path[81] = {};
    std::strncpy(path, text, sizeof path - 1);
    change_to_path(path);
}

}  // namespace

int pxr_main(int argc, char** argv) {
    platform().system->set_break_handler(break_handler);
    // A stop signal ends the work as Esc would and then leaves by the normal way below.
    platform().system->catch_stop_signals();
    apply_long_options(argc, argv);
    apply_command_line(argc, argv);
    require_terminal();
    if (!load_resources()) {
        startup_failure("PXR.RES");
    }
    if (!init_done) {
        startup_failure("INIT");
    }
    if (screen_driver == nullptr) {
        startup_failure("SCRD");
    }
    line_store_select(&line_store.backend, config().memory_type);
    capture_start_directory();
    change_to_start_text();
    screen_address = find_text_screen();
    hide_cursor();
    clear_screen(screen_address, config().normal_colour);
    FileEntry empty = {};
    file_action(empty, 0, 0);
    build_pattern_list();
    run_file_selector(pattern_list, file_action, announce_walk);
    exit_screen();
    end_program(stop_requested() ? platform().system->stop_exit_status() : 0);
}

}  // namespace pxr
