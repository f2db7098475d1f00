/*
 * Turns one curses key code or typed character into keyboard bytes, or into a break, resize or
 * ignored event. Key codes and characters take separate paths, because the same number can mean
 * different things in each. Key codes go through fixed cases, then the cursor table, then the
 * function key ranges; characters go through control codes, then ASCII, then code page 437.
 * Nothing is kept between calls.
 */
#include "platform/terminal_keys.h"

#include <curses.h>

#include "platform/code_page_437.h"

namespace pxr {

namespace {

constexpr uint8_t BYTE_BREAK = 0x03;
constexpr uint8_t BYTE_BACKSPACE = 0x08;
constexpr uint8_t BYTE_ENTER = 0x0D;
constexpr uint8_t BYTE_DELETE = 0x7F;
constexpr uint8_t SCAN_F1 = 0x3B;
constexpr uint8_t SCAN_SHIFT_F1 = 0x54;
constexpr uint8_t SCAN_F11 = 0x85;
constexpr uint8_t SCAN_F12 = 0x86;

struct ScanCode {
    int key;
    uint8_t scan;
};

constexpr ScanCode CURSOR_KEYS[] = {
    {KEY_HOME, 0x47}, {KEY_A1, 0x47},    {KEY_UP, 0x48},    {KEY_PPAGE, 0x49}, {KEY_A3, 0x49},
    {KEY_LEFT, 0x4B}, {KEY_B2, 0x4C},    {KEY_RIGHT, 0x4D}, {KEY_END, 0x4F},   {KEY_C1, 0x4F},
    {KEY_DOWN, 0x50}, {KEY_NPAGE, 0x51}, {KEY_C3, 0x51},    {KEY_IC, 0x52},    {KEY_DC, 0x53},
};

DecodedKey byte_key(uint8_t b) {
    DecodedKey k;
    k.kind = DecodedKey::BYTES;
    k.bytes[0] = b;
    k.count = 1;
    return k;
}

DecodedKey extended_key(uint8_t scan) {
    DecodedKey k;
    k.kind = DecodedKey::BYTES;
    k.bytes[0] = 0;
    k.bytes[1] = scan;
    k.count = 2;
    return k;
}

DecodedKey of_kind(DecodedKey::Kind kind) {
    DecodedKey k;
    k.kind = kind;
    return k;
}

// Gives 0 for a number outside 1 to 22, which the caller turns into an ignored key. F11 and F12 do
// not continue the run of F1 to F10, so they have codes of their own. F3 gives 3Bh + 2 = 3Dh;
// number 15, shifted F3, gives 54h + 2 = 56h.
uint8_t function_scan_code(int key) {
    int n = key - KEY_F0;
    if (n >= 1 && n <= 10) {
        return static_cast<uint8_t>(SCAN_F1 + n - 1);
    }
    if (n == 11 || n == 12) {
        return n == 11 ? SCAN_F11 : SCAN_F12;
    }
    if (n >= 13 && n <= 22) {  // shifted F1 to F10
        return static_cast<uint8_t>(SCAN_SHIFT_F1 + n - 13);
    }
    return 0;
}

DecodedKey decode_function_key(int key) {
    switch (key) {
        case KEY_BACKSPACE:
            return byte_key(BYTE_BACKSPACE);
        case KEY_ENTER:
            return byte_key(BYTE_ENTER);
        case KEY_RESIZE:
            return of_kind(DecodedKey::RESIZE);
        default:
            break;
    }
    for (const ScanCode& c : CURSOR_KEYS) {
        if (c.key == key) {
            return extended_key(c.scan);
        }
    }
    uint8_t scan = function_scan_code(key);
    return scan != 0 ? extended_key(scan) : of_kind(DecodedKey::IGNORED);
}

// A typed character outside ASCII becomes its code page 437 byte when the page has one.
DecodedKey decode_wide_character(uint32_t code) {
    uint8_t byte = cp437_upper_byte(code);
    return byte != 0 ? byte_key(byte) : of_kind(DecodedKey::IGNORED);
}

}  // namespace

DecodedKey decode_terminal_key(bool function_key, uint32_t code) {
    if (function_key) {
        return decode_function_key(static_cast<int>(code));
    }
    if (code == '\n' || code == '\r') {
        return byte_key(BYTE_ENTER);
    }
    // Terminals send either 7Fh or 08h for the backspace key, so both become 08h; the Delete key
    // comes as the key code KEY_DC instead.
    if (code == BYTE_DELETE || code == BYTE_BACKSPACE) {
        return byte_key(BYTE_BACKSPACE);
    }
    if (code == BYTE_BREAK) {
        return of_kind(DecodedKey::BREAK);
    }
    if (code == 0) {
        return of_kind(DecodedKey::IGNORED);  // would read as the start of an extended key
    }
    if (code < 0x80) {
        return byte_key(static_cast<uint8_t>(code));
    }
    return decode_wide_character(code);
}

}  // namespace pxr
