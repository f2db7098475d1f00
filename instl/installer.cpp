/*
 * Runs one installer session and turns its outcome into an exit status. Options are answered
 * first; then the screen and texts are set up and the program is located and opened, or a personal
 * copy is offered in its place. The block is read into a local buffer and checked, the page list
 * edits that buffer, and the file is written only after the list ends with a key other than F9.
 */
#include "instl/installer.h"

#include <string>

#include "common/config_block.h"
#include "common/console.h"
#include "common/dos_file.h"
#include "config_offset.h"
#include "instl/installer_help.h"
#include "instl/installer_texts.h"
#include "instl/page_selector.h"
#include "instl/personal_copy.h"
#include "instl/program_file.h"
#include "instl/program_lookup.h"
#include "instl/screen_cells.h"
#include "platform/platform.h"

namespace pxr {

namespace {

using namespace instl;

constexpr const char* TEXTS_FILE = "PXRINSTL.RES";
constexpr int MESSAGE_COLUMN = 1;
constexpr int MESSAGE_ROW = 23;

void show_message(const std::string& text) {
    end_screen_presentation();  // the messages go to the host's standard output
    console_write(text.c_str());
}

void show_named_message(int slot, const ProgramLocation& program) {
    show_message(format_text(installer_text(slot), {program.shown.c_str()}));
}

// The page list has ended: the screen is cleared before the last message.
void clear_for_message() {
    console_set_attribute(ATTR_PLAIN);
    console_clear_screen();
    console_set_cursor(MESSAGE_COLUMN, MESSAGE_ROW);
}

// Returns the exit status: 0 for a save and also for F9, since abandoning the changes is no
// failure.
int edit_block(uint16_t handle, const ProgramLocation& program, uint8_t* block) {
    if (page_selector(block) == KEY_F9) {
        clear_for_message();
        show_message(std::string(installer_text(SLOT_ABORTED)) + "\r\n");
        return 0;
    }
    clear_for_message();
    switch (write_program_copy(handle, program.dos_path.c_str(), CONFIG_FILE_OFFSET, block)) {
        case ReplaceResult::replaced:
        case ReplaceResult::written_in_place:
            show_named_message(SLOT_UPDATED, program);
            return 0;
        // Kept apart from unchanged because only that result lets the message say that the program
        // is intact.
        case ReplaceResult::damaged:
            show_named_message(SLOT_UPDATE_ERROR, program);
            return 1;
        case ReplaceResult::unchanged:
            break;
    }
    show_named_message(SLOT_NOT_UPDATED, program);
    return 1;
}

int run_installer(uint16_t handle, const ProgramLocation& program) {
    uint8_t block[CONFIG_BLOCK_SIZE];
    // A short file has no case of its own; check_block judges the bytes in the buffer.
    read_block(handle, CONFIG_FILE_OFFSET, block);
    switch (check_block(block)) {
        case BlockCheck::not_found:
            show_named_message(SLOT_NO_BLOCK, program);
            return 1;
        case BlockCheck::wrong_version:
            show_named_message(SLOT_WRONG_VERSION, program);
            return 1;
        case BlockCheck::valid:
            break;
    }
    return edit_block(handle, program, block);
}

}  // namespace

int installer_main(int argc, char** argv) {
    if (int status = handle_installer_option(argc, argv); status >= 0) {
        return status;
    }
    hide_cursor_needs_screen = false;
    screen_address = find_text_screen();
    load_installer_texts(TEXTS_FILE);
    ProgramLocation program = find_program();
    // Clears failures left by earlier file calls, so that the reason passed to the offer belongs
    // to this open.
    platform().files->forget_failure();
    uint16_t handle = open_program(program.dos_path.c_str());
    bool personal = false;
    if (handle == 0) {
        ProgramLocation copy;
        switch (offer_personal_copy(program, platform().files->failure_reason(), &copy)) {
            case CopyOffer::not_offered:
                show_named_message(SLOT_NOT_FOUND, program);
                return 1;
            // Declined and failed print nothing here; only not_offered needs the "can't find"
            // message.
            case CopyOffer::declined:
                return 0;
            case CopyOffer::failed:
                return 1;
            case CopyOffer::made:
                break;
        }
        // From here on the messages and the save name the copy, not the program first found.
        program = copy;
        personal = true;
        handle = open_program(program.dos_path.c_str());
        if (handle == 0) {
            show_named_message(SLOT_NOT_FOUND, program);
            return 1;
        }
    }
    int status = run_installer(handle, program);
    file_close(handle);
    // Shown whatever the status, because the copy exists even when its editing was abandoned.
    if (personal) {
        show_message("Your personal copy is " + program.shown +
                     ", with its link pxr; a new login puts ~/.local/bin first on the PATH.\r\n");
    }
    return status;
}

}  // namespace pxr
