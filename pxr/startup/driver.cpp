// The PXR program driver: the start-up steps in their fixed order and the keyboard-break
// handler; the program ends through program_exit.
#include "pxr/startup/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/resfile.h"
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
#include "pxr/startup/print_files.h"
#include "pxr/startup/print_request.h"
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

// Without the selector the message goes to standard error: standard output may be the pages.
[[noreturn]] void startup_failure(const char* what, bool to_stderr) {
    std::string message = format_message(ERROR_LOADING_ENTRY, what);
    if (to_stderr) {
        platform().system->write_stderr(message.data(), message.size());
    } else {
        console_write(message.c_str());
    }
    end_program(1);
}

// Start-up steps 3 to 7: PXR.RES and its modules, the line store's back-end.
void load_program(bool to_stderr) {
    if (!load_resources()) {
        startup_failure("PXR.RES", to_stderr);
    }
    if (!init_done) {
        startup_failure("INIT", to_stderr);
    }
    if (screen_driver == nullptr) {
        startup_failure("SCRD", to_stderr);
    }
    line_store_select(&line_store.backend, config().memory_type);
}

// PXR --print: the switches, the program's resources, then the files through the print job
// without the selector or a terminal. Ctrl-C stops the work as a stop signal does.
[[noreturn]] void print_without_selector(const char* program, const PrintRequest& request) {
    std::vector<std::string> words(request.switches);
    std::vector<char*> arguments = {const_cast<char*>(program)};
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    apply_command_line(static_cast<int>(arguments.size()), arguments.data());
    platform().system->catch_break_as_stop();
    load_program(true);
    int status = print_named_files(request);
    if (resource_handle != 0) {
        res_close(resource_handle);
        resource_handle = 0;
    }
    end_program(status);
}

void capture_start_directory() {
    DosFiles& files = *platform().files;
    int drive = files.current_drive();
    std::string directory;
    files.current_directory(drive, &directory);
    // Drive 2 and "IMAGES" give "C:\IMAGES"; the directory comes without a leading backslash.
    std::snprintf(start_directory, sizeof start_directory, "%c:\\%s", 'A' + drive,
                  directory.c_str());
}

// The text can come from PXR.RES, so this runs after the resources are loaded; an empty one leaves
// the directory as it is.
void change_to_start_text() {
    const char* text = message_text(START_DIRECTORY_ENTRY);
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    char path[81] = {};
    // One byte less than the array: strncpy does not terminate a cut text, the zero-fill does.
    std::strncpy(path, text, sizeof path - 1);
    change_to_path(path);
}

}  // namespace

int pxr_main(int argc, char** argv) {
    platform().system->set_break_handler(break_handler);
    // A stop signal ends the work as Esc would and then leaves by the normal way below.
    platform().system->catch_stop_signals();
    apply_long_options(argc, argv);
    PrintRequest request = read_print_request(argc, argv);
    if (!request.error.empty()) {
        usage_error(request.error);
    }
    if (request.wanted) {
        print_without_selector(argv[0], request);
    }
    apply_command_line(argc, argv);
    require_terminal();
    load_program(false);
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
