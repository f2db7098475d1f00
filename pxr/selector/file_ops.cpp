// Delete, rename and log in a drive, as the selector's D, R and L keys.
#include "pxr/selector/file_ops.h"

#include <cstring>
#include <string>

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/selector/drive_probe.h"
#include "pxr/selector/host_entry.h"
#include "pxr/selector/message_box.h"
#include "pxr/selector/selector_state.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/screen_driver.h"

namespace pxr {

namespace {

constexpr int NAME_FIELD_LENGTH = 12;
constexpr int NAME_FIELD_COLUMN = 28;
constexpr int NAME_FIELD_ROW = 13;
constexpr size_t BASE_NAME_LENGTH = 8;
// The second text line of the rename box (entry 7 at column 26, row 10), inside its frame.
constexpr int REFUSAL_COLUMN = 27;
constexpr int REFUSAL_ROW = 12;
constexpr size_t REFUSAL_WIDTH = 27;
constexpr int HOST_NAME_ROW = 15;  // under the delete and rename boxes (rows 10 to 14)

uint16_t upper(uint16_t key) {
    return (key >= 'a' && key <= 'z') ? static_cast<uint16_t>(key - 'a' + 'A') : key;
}

// Characters that cannot be part of a DOS file name typed by the user; dots separate the
// extension and are dealt with by the 8.3 rule.
bool forbidden_in_name(unsigned char c) {
    // Bytes from 0x80 up are let through; taking c as unsigned keeps them from counting as control
    // characters.
    return c <= 0x20 || c == 0x7F || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr;
}

// Without a dot the result is empty, and the new name then gets no dot either.
const char* extension_of(const char* name) {
    const char* dot = std::strchr(name, '.');
    return dot != nullptr ? dot + 1 : "";
}

// Moves the cursor one place back after a delete, onto the previous page from its first place.
void step_cursor_back(SelectorState& s) {
    // From place 0 of page 1 (the second page) the cursor goes to place 79 of page 0. On the very
    // first place it stays, and the next record moves up under it.
    if (s.cursor == 0 && s.page > 0) {
        --s.page;
        s.cursor = ENTRIES_PER_PAGE - 1;
    } else if (s.cursor > 0) {
        --s.cursor;
    }
}

// The list still holds the old number of records when it is sorted, hence count + 1. The name 0xFF
// sorts behind ordinary names, which puts the dead record just past the new count. After the sort,
// entry may refer to another record.
void remove_from_list(SelectorState& s, FileEntry& entry) {
    --s.count;
    if (s.count == 0) {
        s.rescan = false;
        return;
    }
    entry.file_name[0] = static_cast<char>(0xFF);
    entry.file_name[1] = '\0';
    sort_entries(s.list, s.count + 1);
    step_cursor_back(s);
}

// The editor takes the characters 0x20 to 0x7F. A typed character beyond them (a letter
// outside ASCII) is refused as it is typed, with a word on the box's second line.
void name_refuses(uint8_t character) {
    std::string line = " No " + std::string(1, static_cast<char>(character)) + " in a file name";
    line.resize(REFUSAL_WIDTH, ' ');
    put_text(screen_address, line.c_str(), REFUSAL_COLUMN, REFUSAL_ROW, config().inverse_colour);
}

// Why a typed name is no file name.
std::string invalid_name_reason(const char* typed) {
    for (const char* p = typed; *p != '\0'; ++p) {
        if (forbidden_in_name(static_cast<unsigned char>(*p))) {
            return *p == ' ' ? std::string("a file name can't hold a blank")
                             : "a file name can't hold " + std::string(1, *p);
        }
    }
    return "not a valid file name";
}

// Renames the file; "" when it was renamed, else why not (*stale when the entry is).
std::string rename_refusal(const char* old_name, const char* typed, char new_name[13],
                           bool* stale) {
    DosFiles* files = platform().files;
    files->forget_failure();
    if (!renamed_file_name(old_name, typed, new_name)) {
        return invalid_name_reason(typed);
    }
    if (files->exists(new_name)) {
        return "a file of that name exists";
    }
    DosStatus renamed = files->rename_file(old_name, new_name);
    if (!renamed.ok) {
        *stale = names_stale_entry(renamed.error);
        std::string reason = files->failure_reason();
        return reason.empty() ? std::string("the file system refused it") : reason;
    }
    return std::string();
}

}  // namespace

bool names_stale_entry(uint16_t error) {
    return error == DOS_ERR_FILE_NOT_FOUND || error == DOS_ERR_PATH_NOT_FOUND ||
           error == DOS_ERR_FILE_REPLACED;
}

// For PICTURE.GIF, "LANDSCAPE.PCX" gives LANDSCAP.GIF and "AB.CDEFGHIJ" gives AB.GIF: the typed
// extension is ignored. The longest result, 8 + 1 + 3 characters and the NUL, fills new_name
// exactly.
bool renamed_file_name(const char* old_name, const char* typed_name, char new_name[13]) {
    new_name[0] = '\0';
    for (const char* p = typed_name; *p != '\0'; ++p) {
        if (forbidden_in_name(static_cast<unsigned char>(*p))) {
            return false;
        }
    }
    size_t base = std::strlen(typed_name);
    base = base < BASE_NAME_LENGTH ? base : BASE_NAME_LENGTH;
    // The dot is looked for in the first eight characters alone; a later one is cut off with the
    // rest.
    const char* dot = static_cast<const char*>(std::memchr(typed_name, '.', base));
    if (dot != nullptr) {
        base = static_cast<size_t>(dot - typed_name);
    }
    if (base == 0) {
        return false;
    }
    const char* extension = extension_of(old_name);
    size_t extension_length = std::strlen(extension);
    extension_length = extension_length < 3 ? extension_length : 3;
    std::memcpy(new_name, typed_name, base);
    size_t end = base;
    if (extension_length > 0) {
        new_name[end++] = '.';
        std::memcpy(new_name + end, extension, extension_length);
        end += extension_length;
    }
    new_name[end] = '\0';
    for (size_t i = 0; i < end; ++i) {
        new_name[i] = static_cast<char>(upper(static_cast<unsigned char>(new_name[i])));
    }
    return true;
}

void show_box_and_wait(int entry) {
    draw_message_box(entry);
    read_key();
}

void delete_highlighted(SelectorState& s) {
    FileEntry& entry = highlighted_entry(s);
    if (is_directory(entry)) {
        return;
    }
    draw_message_box(6, entry.file_name);
    draw_host_name_box(entry, HOST_NAME_ROW);
    if (upper(read_key()) == 'Y') {
        DosFiles* files = platform().files;
        files->forget_failure();
        DosStatus deleted = files->delete_file(entry.file_name);
        if (deleted.ok) {
            remove_from_list(s, entry);
        } else {
            draw_box_with_reason(9, entry.file_name, files->failure_reason());
            read_key();
            if (names_stale_entry(deleted.error)) {
                s.rescan = false;  // the list no longer shows the folder: read it again
            }
        }
    }
    s.redraw = true;
}

void rename_highlighted(SelectorState& s) {
    FileEntry& entry = highlighted_entry(s);
    if (is_directory(entry)) {
        return;
    }
    draw_message_box(7, entry.file_name);
    draw_host_name_box(entry, HOST_NAME_ROW);
    console_set_attribute(config().inverse_colour);
    console_set_cursor(NAME_FIELD_COLUMN, NAME_FIELD_ROW);
    char typed[NAME_FIELD_LENGTH + 1];
    edit_line(NAME_FIELD_LENGTH, entry.file_name, typed, name_refuses);
    hide_cursor();
    s.redraw = true;
    if (typed[0] == '\0') {
        return;
    }
    char new_name[13];
    bool stale = false;
    std::string refusal = rename_refusal(entry.file_name, typed, new_name, &stale);
    if (!refusal.empty()) {
        draw_box_with_reason(8, entry.file_name, refusal);
        read_key();
        if (stale) {
            s.rescan = false;
        }
        return;
    }
    std::memcpy(entry.file_name, new_name, sizeof entry.file_name);
    set_entry_label(entry);
    sort_entries(s.list, s.count);
}

void log_in_drive(SelectorState& s) {
    draw_message_box(1);
    uint16_t key = upper(read_key());
    s.redraw = true;
    if (key == KEY_ESC) {
        return;
    }
    if (key >= 'A' && key <= 'Z') {
        int drive = key - 'A';
        if (drive_is_offline(drive)) {
            show_offline_drive(drive);
        } else {
            platform().files->set_current_drive(drive);
        }
    }
    s.rescan = false;
}

}  // namespace pxr
