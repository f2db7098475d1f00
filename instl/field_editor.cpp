/*
 * Edits one line of text in a scratch buffer and copies it to the caller when Enter is pressed.
 * The field sits wherever the cursor is on entry; the preset goes through the same typing routine
 * as the keys, so both obey the same width limit. After that each key is applied to the Field
 * state and the field is redrawn from it. The cursor shape shows the mode, tall for insert, and is
 * set back to normal at the end.
 */
#include "instl/field_editor.h"

#include <cstdint>
#include <cstring>

#include "common/console.h"
#include "instl/screen_cells.h"
#include "platform/real_memory.h"

namespace pxr::instl {

namespace {

constexpr uint8_t NORMAL_CURSOR_START = 5;
constexpr uint8_t NORMAL_CURSOR_END = 6;
constexpr uint8_t TALL_CURSOR_START = 3;
constexpr uint8_t TALL_CURSOR_END = 7;

// Between keys 0 <= position <= length <= width holds and text[length] is the terminator; the
// editing routines below rely on both.
struct Field {
    int column;
    int row;
    int width;
    char* text;  // scratch string of width + 1 bytes
    int length;
    int position;
    bool insert_mode;
};

bool printable(uint16_t key) {
    return key >= 0x20 && key <= 0x7F;
}

// Underscores go first so that the text covers them and the rest stays visible. In a full field
// with position at the end, the cursor stands one cell past the field.
void show(const Field& f) {
    fill_cells(f.column, f.row, f.width, '_', ATTR_PLAIN);
    put_text(f.column, f.row, ATTR_PLAIN, f.text);
    set_cursor(f.column + f.position, f.row);
}

// At the end the character is appended; inside it overwrites, or in insert mode pushes the tail
// right. A full field still accepts overwriting but drops the other two.
void type_character(Field& f, char c) {
    if (f.position == f.length) {
        if (f.length < f.width) {
            f.text[f.length++] = c;
            f.position = f.length;
        }
    } else if (!f.insert_mode) {
        f.text[f.position++] = c;
    } else if (f.length < f.width) {
        // Moves the tail without its terminator, which is written again below: X at the start of
        // "abcd" moves 4 bytes and gives "Xabcd".
        std::memmove(f.text + f.position + 1, f.text + f.position, f.length - f.position);
        f.text[f.position++] = c;
        ++f.length;
    }
    f.text[f.length] = '\0';
}

// Needs index < length. The count takes in the terminator: removing index 2 of "abcd" moves 'd'
// and the zero byte. The position is left to the caller, so Backspace steps it back and Del does
// not.
void remove_at(Field& f, int index) {
    std::memmove(f.text + index, f.text + index + 1, f.length - index);
    --f.length;
}

void set_insert_mode(Field& f, bool on) {
    f.insert_mode = on;
    if (on) {
        console_set_cursor_shape(TALL_CURSOR_START, TALL_CURSOR_END);
    } else {
        console_set_cursor_shape(NORMAL_CURSOR_START, NORMAL_CURSOR_END);
    }
}

// Acts on one key; true when the entry ends.
bool apply_key(Field& f, uint16_t key) {
    if (printable(key)) {
        type_character(f, static_cast<char>(key));
        return false;
    }
    switch (key) {
        case KEY_ENTER:
            return true;
        case KEY_BACKSPACE:
            if (f.position > 0) {
                remove_at(f, f.position - 1);
                --f.position;
            }
            break;
        case KEY_DEL:
            if (f.position < f.length) {
                remove_at(f, f.position);
            }
            break;
        case KEY_LEFT:
            f.position -= f.position > 0 ? 1 : 0;
            break;
        case KEY_RIGHT:
            f.position += f.position < f.length ? 1 : 0;
            break;
        case KEY_HOME:
            f.position = 0;
            break;
        case KEY_END:
            f.position = f.length;
            break;
        case KEY_INS:
            set_insert_mode(f, !f.insert_mode);
            break;
        case KEY_ESC:
            f.length = 0;
            f.position = 0;
            f.text[0] = '\0';
            break;
        default:
            break;
    }
    return false;
}

}  // namespace

int edit_field(int width, const char* preset, char* result) {
    // Cleared first, so the caller has a valid empty string even when no scratch memory is
    // available.
    result[0] = '\0';
    auto* scratch = reinterpret_cast<char*>(far_alloc(static_cast<uint32_t>(width) + 1));
    if (scratch == nullptr) {
        return 0;
    }
    scratch[0] = '\0';
    Field f{0, 0, width, scratch, 0, 0, false};
    // Must come before the first show, which moves the cursor.
    cursor_position(&f.column, &f.row);
    set_insert_mode(f, false);
    show(f);
    // Only the preset's printable characters are typed: a stored text must not end or
    // erase the entry by itself.
    for (const char* p = preset; *p != '\0'; ++p) {
        if (printable(static_cast<uint8_t>(*p))) {
            type_character(f, *p);
        }
    }
    show(f);
    while (!apply_key(f, wait_key())) {
        show(f);
    }
    std::memcpy(result, f.text, f.length + 1);
    int length = f.length;
    far_free(scratch);
    // Enter may arrive while insert mode is on, with the tall cursor still set.
    console_set_cursor_shape(NORMAL_CURSOR_START, NORMAL_CURSOR_END);
    return length;
}

}  // namespace pxr::instl
