// The one-line editor: echoes through DOS standard output at the console cursor.
#include <cstring>
#include <string>

#include "common/console.h"
#include "platform/real_memory.h"
#include "pxr/selector/file_ops.h"

namespace pxr {

namespace {

// position is the offset in text and also the console cursor's distance from the start of the
// field, so a function that changes one must move the other. 0 <= position <= length <= maximum
// holds between keys, and text[length] is NUL.
struct LineEditor {
    char* text;  // NUL-terminated, at most maximum characters
    int maximum;
    void (*refused)(uint8_t character);  // told of a character beyond 0x7F; may be null
    int length = 0;
    int position = 0;
    bool insert_mode = false;
};

void echo(const std::string& bytes) {
    if (!bytes.empty()) {
        console_write(bytes.c_str());
    }
}

// n must not be negative: cast to size_t it would become an enormous count.
void echo_backspaces(int n) {
    echo(std::string(static_cast<size_t>(n), '\b'));
}

// Rewrites the text from the cursor to its end plus `blanks` blanks, then puts the cursor back.
void redraw_tail(const LineEditor& e, int blanks) {
    std::string tail(e.text + e.position, static_cast<size_t>(e.length - e.position));
    echo(tail + std::string(static_cast<size_t>(blanks), ' '));
    // The cursor now stands behind the blanks, so it goes back over tail and blanks alike: with
    // length 3, position 1 and one blank, three characters were written and three backspaces
    // follow.
    echo_backspaces(e.length - e.position + blanks);
}

// Moves length - index bytes, which takes the NUL along: for "ABC" and index 1 these are 'C' and
// the NUL. index must be below length. Position and screen are left to the caller.
void remove_at(LineEditor& e, int index) {
    std::memmove(e.text + index, e.text + index + 1, static_cast<size_t>(e.length - index));
    --e.length;
}

void erase_all(LineEditor& e) {
    echo_backspaces(e.position);
    echo(std::string(static_cast<size_t>(e.length), ' '));
    echo_backspaces(e.length);
    e.length = 0;
    e.position = 0;
    e.text[0] = '\0';
}

void backspace(LineEditor& e) {
    if (e.position == 0) {
        return;
    }
    // At the end no tail has to move up, so wiping the one cell is enough.
    if (e.position == e.length) {
        remove_at(e, --e.position);
        echo("\b \b");
        return;
    }
    remove_at(e, --e.position);
    echo("\b");
    redraw_tail(e, 1);
}

// At the end of the text a character is appended in either mode; inside it the mode decides. A
// full line drops what would lengthen it, but can still be overwritten, since that leaves length
// alone.
void type_character(LineEditor& e, char c) {
    if (e.position == e.length) {
        if (e.length < e.maximum) {
            e.text[e.length++] = c;
            e.text[e.length] = '\0';
            ++e.position;
            echo(std::string(1, c));
        }
        return;
    }
    if (!e.insert_mode) {
        e.text[e.position++] = c;
        echo(std::string(1, c));
        return;
    }
    if (e.length < e.maximum) {
        // The count takes in the NUL. The work buffer has maximum + 1 bytes, so a length below
        // maximum leaves room for the shift.
        std::memmove(e.text + e.position + 1, e.text + e.position,
                     static_cast<size_t>(e.length - e.position + 1));
        e.text[e.position] = c;
        ++e.length;
        echo(std::string(e.text + e.position, static_cast<size_t>(e.length - e.position)));
        ++e.position;
        // Typing X at position 1 of "ABC" echoes "XBC"; with length 4 and position 2 the cursor
        // then goes back two places, to stand behind the X.
        echo_backspaces(e.length - e.position);
    }
}

// A character key: taken, refused (the rules are told), or ignored.
void type_key(LineEditor& e, uint16_t key) {
    if (key < 0x20 || key > 0xFF) {
        return;
    }
    auto character = static_cast<uint8_t>(key);
    if (character <= 0x7F) {
        type_character(e, static_cast<char>(character));
    } else if (e.refused != nullptr) {
        e.refused(character);
    }
}

void toggle_insert(LineEditor& e) {
    e.insert_mode = !e.insert_mode;
    if (e.insert_mode) {
        console_set_cursor_shape(3, 7);
    } else {
        console_set_cursor_shape(5, 6);
    }
}

void act_on_key(LineEditor& e, uint16_t key) {
    switch (key) {
        case KEY_LEFT:
            if (e.position > 0) {
                --e.position;
                echo("\b");
            }
            break;
        case KEY_RIGHT:
            if (e.position < e.length) {
                // Writing the character under the cursor again moves the console cursor right and
                // leaves the screen as it was.
                echo(std::string(1, e.text[e.position++]));
            }
            break;
        case KEY_HOME:
            echo_backspaces(e.position);
            e.position = 0;
            break;
        case KEY_END:
            echo(std::string(e.text + e.position, static_cast<size_t>(e.length - e.position)));
            e.position = e.length;
            break;
        case KEY_INS:
            toggle_insert(e);
            break;
        case KEY_DEL:
            if (e.position < e.length) {
                remove_at(e, e.position);
                redraw_tail(e, 1);
            }
            break;
        case KEY_BACKSPACE:
            backspace(e);
            break;
        case KEY_ESC:
            erase_all(e);
            break;
        default:
            type_key(e, key);
            break;
    }
}

}  // namespace

int edit_line(int maximum, const char* initial_keys, char* result,
              void (*refused)(uint8_t character)) {
    // Emptied before the checks, so that both returns of -1 leave a valid empty string.
    result[0] = '\0';
    if (maximum < 0) {
        return -1;
    }
    auto* work = reinterpret_cast<char*>(far_alloc(static_cast<uint32_t>(maximum) + 1));
    if (work == nullptr) {
        return -1;
    }
    work[0] = '\0';
    LineEditor e{work, maximum, refused};
    console_set_cursor_shape(5, 6);
    echo(std::string(static_cast<size_t>(maximum), ' '));
    echo_backspaces(maximum);
    const char* pending = initial_keys != nullptr ? initial_keys : "";
    uint16_t key = 0;
    // The initial keys may hold Enter; editing ends at the first one, as when typed.
    while (key != KEY_ENTER) {
        // The cast keeps an initial character such as 0x82 at 0x0082. Where char is signed it
        // would otherwise widen to 0xFF82, and type_key would ignore it instead of refusing it.
        key = *pending != '\0' ? static_cast<uint8_t>(*pending++) : read_key();
        if (key != KEY_ENTER) {
            act_on_key(e, key);
        }
        if (stop_requested()) {
            erase_all(e);  // asked to leave: as Esc then Enter, the edit gives nothing
            key = KEY_ENTER;
        }
    }
    // length + 1 copies the NUL as well, so result needs maximum + 1 bytes.
    std::memcpy(result, work, static_cast<size_t>(e.length) + 1);
    far_free(work);
    console_set_cursor_shape(5, 6);
    return key;
}

}  // namespace pxr
