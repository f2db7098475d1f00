// The 52 user-interface texts of PXR, replaceable by TEXT resources at start-up.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "common/resfile.h"

namespace pxr {

constexpr uint16_t TEXT_FIXED = 0x4000;
constexpr uint16_t TEXT_BOX = 0x8000;
constexpr uint16_t TEXT_SIZED = 0xC000;
constexpr uint32_t FIXED_TEXT_SIZE = 42;
constexpr int MESSAGE_COUNT = 52;

struct MessageEntry {
    uint16_t width;
    uint16_t height;
    uint16_t kind;
    char* text;
};

// Entry n of the table (0 to 51).
MessageEntry& message_entry(int n);
const char* message_text(int n);

// Puts every entry back to its compiled text (start of a run, and tests).
void reset_message_table();

// Applies one TEXT resource; the file is positioned at its data.
void replace_message_text(const ResEntryHeader& entry, uint16_t handle);

// Formats entry n with arguments of the compiled text's conversions. A replacement text whose
// conversions differ in kind or order from the compiled text's is not used for formatting:
// the compiled text is.
std::string format_message(int n, ...);
std::string vformat_message(int n, va_list args);

// Draws box entry n centred on the screen in inverse_colour, formatted with the arguments.
void draw_message_box(int n, ...);

}  // namespace pxr
