/*
 * Offers a copy in the user's home folder when a program can't be changed, and tells the caller
 * how that went. The cases without an offer are ruled out while the screen is still untouched;
 * after that the question is drawn, a key decides, and the system service makes the copy.
 * Declining and failing both clear the page and end the screen presentation before their message
 * is written. Success leaves the presentation running and hands back both forms of the copy's
 * path, which are set in no other case.
 */
#include "instl/personal_copy.h"

#include <string>

#include "common/console.h"
#include "instl/program_file.h"
#include "instl/screen_cells.h"
#include "platform/platform.h"

namespace pxr::instl {

namespace {

constexpr int FIRST_ROW = 8;
constexpr int TEXT_COLUMN = 2;
constexpr const char* LINK_NAME = "pxr";

// The whole page blank, in the plain colours the lines and the messages are written in.
void clear_page() {
    console_set_attribute(ATTR_PLAIN);
    console_clear_screen();
}

void show_line(int row, const std::string& text) {
    put_text(TEXT_COLUMN, row, ATTR_PLAIN, text.c_str());
}

// Y, or N or Esc; other keys are passed over.
bool answer_is_yes() {
    for (;;) {
        uint16_t key = wait_key();
        // Letters are matched by the low byte alone, whatever the high byte holds, while Esc is
        // compared as the whole key code.
        uint8_t ascii = static_cast<uint8_t>(key & 0xFF);
        if (ascii == 'y' || ascii == 'Y') {
            return true;
        }
        if (ascii == 'n' || ascii == 'N' || key == KEY_ESC) {
            return false;
        }
    }
}

void show_outcome(const std::string& text) {
    end_screen_presentation();  // the messages go to the host's standard output
    console_write(text.c_str());
}

}  // namespace

std::string personal_copy_path(const std::string& program_name) {
    std::string home;
    // A relative HOME counts as unset: the result has to start with a slash to get its "C:" in
    // dos_path_on_drive_c.
    if (!platform().system->get_env("HOME", &home) || home.empty() || home[0] != '/') {
        return std::string();
    }
    // Avoids a double slash: "/home/u/" gives "/home/u/.local/bin/PXR", and "/" gives
    // "/.local/bin/PXR".
    if (home.back() == '/') {
        home.pop_back();
    }
    return home + "/.local/bin/" + program_name;
}

CopyOffer offer_personal_copy(const ProgramLocation& program, const std::string& reason,
                              ProgramLocation* copy) {
    DosFiles& files = *platform().files;
    // Only a program found on the PATH (a host path) stands for an installed one.
    if (program.shown.empty() || program.shown[0] != '/' ||
        !files.exists(program.dos_path.c_str())) {
        return CopyOffer::not_offered;
    }
    std::string place = personal_copy_path(PROGRAM_FILE);
    // When the program that could not be opened is the personal copy itself, there is nothing else
    // to offer.
    if (place.empty() || place == program.shown) {
        return CopyOffer::not_offered;
    }
    // Selects the wording of the question only; a yes leads to the same call either way.
    bool exists = files.exists(dos_path_on_drive_c(place).c_str());
    clear_page();
    show_line(FIRST_ROW, program.shown + " may not be changed:");
    show_line(FIRST_ROW + 1,
              "you may not write it" + (reason.empty() ? std::string(".") : " (" + reason + ")."));
    show_line(FIRST_ROW + 2, "An installed PXR is its package's: an upgrade replaces it.");
    show_line(FIRST_ROW + 4, exists ? "Change your personal copy " + place + " instead?"
                                    : "Make a personal copy " + place + " (with its");
    show_line(FIRST_ROW + 5, exists ? "" : "pxr link) and change that?");
    show_line(FIRST_ROW + 7, "Y: yes   N or Esc: no, leave");
    set_cursor(0, 24);
    if (!answer_is_yes()) {
        clear_page();
        show_outcome(program.shown + " unchanged.\r\n");
        return CopyOffer::declined;
    }
    std::string failure;
    if (!platform().system->make_program_copy(program.shown, place, LINK_NAME, &failure)) {
        clear_page();
        show_outcome("Can't make a personal copy " + place + " (" + failure + ").\r\n");
        return CopyOffer::failed;
    }
    *copy = {dos_path_on_drive_c(place), place};
    return CopyOffer::made;
}

}  // namespace pxr::instl
