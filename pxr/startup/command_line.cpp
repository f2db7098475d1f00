// Switches after a slash change the in-memory configuration block for this run; an argument
// that begins with "?" prints the summary of the switches and ends the program.
#include "pxr/startup/command_line.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/services/config.h"
#include "pxr/services/look.h"
#include "pxr/services/message_table.h"

namespace pxr {

namespace {

// Entry of the message table that holds the whole summary. It is fetched before pxr_main loads
// PXR.RES, so the text must be there without the resource file.
constexpr int SUMMARY_ENTRY = 37;

// Three letters and the closing zero fill name, so strcmp can read it. A plain function pointer
// takes only lambdas that capture nothing.
struct Switch {
    char name[4];
    void (*apply)(ConfigBlock& block);
};

// Names must be in capitals, because apply_switch upper-cases what was typed before it compares.
// The first match wins, so a second entry with the same name would not be reached.
const Switch SWITCHES[] = {
    {"MON",
     [](ConfigBlock& b) {
         b.normal_colour = 0x07;
         b.inverse_colour = 0x70;
         b.bright_colour = 0x0F;
         b.dim_colour = 0x01;
     }},
    {"LP1", [](ConfigBlock& b) { b.printer_port = 0; }},
    {"LP2", [](ConfigBlock& b) { b.printer_port = 1; }},
    {"LP3", [](ConfigBlock& b) { b.printer_port = 2; }},
    {"PSC", [](ConfigBlock& b) { b.printer_type = PRINTER_POSTSCRIPT; }},
    {"HLJ", [](ConfigBlock& b) { b.printer_type = PRINTER_LASERJET; }},
    {"DTY", [](ConfigBlock& b) { b.detailed_names = 1; }},
    {"DTN", [](ConfigBlock& b) { b.detailed_names = 0; }},
    {"POR", [](ConfigBlock& b) { b.orientation = ORIENT_PORTRAIT; }},
    {"LAN", [](ConfigBlock& b) { b.orientation = ORIENT_LANDSCAPE; }},
    {"BYR", [](ConfigBlock& b) { b.dither_method = DITHER_BAYER; }},
    {"DIF", [](ConfigBlock& b) { b.dither_method = DITHER_DIFFUSION; }},
    {"HFT", [](ConfigBlock& b) { b.dither_method = DITHER_HALFTONE; }},
    {"VIR", [](ConfigBlock& b) { b.memory_type = MEM_VIRTUAL; }},
    {"XMS", [](ConfigBlock& b) { b.memory_type = MEM_EXTENDED; }},
    {"EMS", [](ConfigBlock& b) { b.memory_type = MEM_EXPANDED; }},
    {"XMV", [](ConfigBlock& b) { b.memory_type = MEM_EXTENDED_OR_VIRTUAL; }},
    {"EMV", [](ConfigBlock& b) { b.memory_type = MEM_EXPANDED_OR_VIRTUAL; }},
    {"FIT", [](ConfigBlock& b) { b.fit_to_frame = 1; }},
    {"PGN", [](ConfigBlock& b) { b.page_numbers = 0; }},
    {"PGY", [](ConfigBlock& b) { b.page_numbers = 1; }},
    {"BWD", [](ConfigBlock& b) { b.floppy_beep = 1; }},
    {"BPN", [](ConfigBlock& b) { b.floppy_beep = 0; }},
    // The look of the pictures, for this run only (look.h).
    {"ARE", [](ConfigBlock&) { look_switches().area_scaling = true; }},
    {"CEN", [](ConfigBlock&) { look_switches().centred = true; }},
    {"NEU", [](ConfigBlock&) { look_switches().neutral_tone = true; }},
    {"COL", [](ConfigBlock&) { look_switches().colour = true; }},
    {"PHO",
     [](ConfigBlock&) {
         // Replaces the whole structure; a part added to PictureLook needs its value here too.
         look_switches() = PictureLook{true, true, true, true};
     }},
};

// Up to three characters after the slash, upper-cased; a shorter name matches nothing.
void apply_switch(const char* after_slash) {
    // Zero-filled, and the loop writes three bytes at most, so the name stays terminated: "LP1X"
    // becomes "LP1", and "LP" stays "LP", which equals no entry.
    char name[4] = {};
    for (int i = 0; i < 3 && after_slash[i] != '\0'; ++i) {
        // toupper is undefined for negative values, which a plain char above 127 may have.
        name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(after_slash[i])));
    }
    for (const Switch& s : SWITCHES) {
        if (std::strcmp(s.name, name) == 0) {
            s.apply(config());
            return;
        }
    }
}

// The abort keeps the [[noreturn]] promise, since the compiler can't tell that exit_program ends
// the program.
[[noreturn]] void print_summary() {
    console_clear_screen();
    console_write(message_text(SUMMARY_ENTRY));
    platform().system->exit_program(0);
    std::abort();  // exit_program does not return
}

}  // namespace

// Works from left to right, so the later of two switches wins, and "/HLJ ? /PSC" applies /HLJ but
// ends before /PSC. Index 0 is the program's name, so a caller that builds its own list must put
// something there.
void apply_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) {
            continue;
        }
        // The slash is tested first, so "/?" is a switch that matches nothing and not a call for
        // the summary. Words with another first character, and empty ones, are passed over.
        if (argument[0] == '/') {
            apply_switch(argument + 1);
        } else if (argument[0] == '?') {
            print_summary();
        }
    }
}

}  // namespace pxr
