// The installer's text table: 56 slots, each with a kind and its text. The texts are compiled
// in and may be overwritten at start-up by TEXT resources of PXRINSTL.RES.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/resfile.h"

namespace pxr::instl {

constexpr uint16_t TEXT_NONE = 0;  // a slot without text; replacements are ignored
constexpr uint16_t TEXT_FIXED = 0x4000;
constexpr uint16_t TEXT_SIZED = 0xC000;
constexpr uint16_t FIXED_TEXT_SIZE = 42;
constexpr int INSTALLER_TEXT_COUNT = 56;

constexpr int SLOT_UPDATED = 0;
constexpr int SLOT_UPDATE_ERROR = 1;
constexpr int SLOT_ABORTED = 2;
constexpr int SLOT_WRONG_VERSION = 3;
constexpr int SLOT_NO_BLOCK = 4;
constexpr int SLOT_NOT_FOUND = 5;
constexpr int SLOT_TITLE = 6;
constexpr int SLOT_COLOUR = 8;
constexpr int SLOT_MONOCHROME = 9;
constexpr int SLOT_CUSTOM = 10;
constexpr int SLOT_YES = 13;
constexpr int SLOT_NO = 14;
constexpr int SLOT_SELECTOR_HELP = 18;
constexpr int SLOT_COLOUR_HELP_F10 = 24;  // 24 to 30: F10, F9, F5, F4, F3, F2, F1
constexpr int SLOT_SAMPLE_NORMAL = 31;    // 31 to 34: normal, bright, inverse, dim
constexpr int SLOT_FIRST_LABEL = 35;      // 35 to 47: the page labels
constexpr int SLOT_NOT_UPDATED = 48;      // the program could not be rewritten, and is intact

struct InstallerText {
    uint16_t kind;
    char* text;
};

// The table itself (slot 0 to 55).
InstallerText& installer_text_entry(int slot);
// The slot's current text; "" for a slot without text or out of range.
const char* installer_text(int slot);
// Puts every slot back to its compiled text.
void reset_installer_texts();

// Applies one TEXT resource with the file positioned at its data; non-zero when applied.
int replace_installer_text(const ResEntryHeader& entry, uint16_t handle);
// Applies every acceptable TEXT resource of the resource file; a missing or invalid file
// leaves the compiled texts.
void load_installer_texts(const char* path);

// Formats a slot's text: each %s, %d or %u takes the next argument (already in text form), %%
// is a percent sign; a conversion without an argument left, or of another kind, is kept as
// written. Replacement texts come from a file, so they never reach printf.
std::string format_text(const char* text, std::initializer_list<std::string> arguments);

}  // namespace pxr::instl
