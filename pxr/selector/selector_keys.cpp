// One pass of the selector's key loop: redraw when asked, read a key, act on it.
#include <algorithm>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/selector/file_ops.h"
#include "pxr/selector/host_entry.h"
#include "pxr/selector/message_box.h"
#include "pxr/selector/selector_state.h"
#include "pxr/selector/shell.h"
#include "pxr/selector/walk_failures.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/status_row.h"

namespace pxr {

namespace {

constexpr uint32_t ROWS_PER_COLUMN = 16;
constexpr uint32_t LAST_SLOT = ENTRIES_PER_PAGE - 1;

uint16_t upper(uint16_t key) {
    return (key >= 'a' && key <= 'z') ? static_cast<uint16_t>(key - 'a' + 'A') : key;
}

void move_down(SelectorState& s) {
    if (highlighted_index(s) + 1 < s.count && s.cursor + 1 < ENTRIES_PER_PAGE) {
        ++s.cursor;
    }
}

void move_right(SelectorState& s) {
    if (s.cursor + ROWS_PER_COLUMN < ENTRIES_PER_PAGE &&
        highlighted_index(s) + ROWS_PER_COLUMN < s.count) {
        s.cursor += ROWS_PER_COLUMN;
    }
}

void move_to_page_end(SelectorState& s) {
    if ((s.page + 1) * ENTRIES_PER_PAGE < s.count) {
        s.cursor = LAST_SLOT;
    } else {
        s.cursor = s.count - s.page * ENTRIES_PER_PAGE - 1;
    }
}

void set_all_tags(SelectorState& s, bool files_only, uint8_t mark) {
    for (uint32_t i = 0; i < s.count; ++i) {
        if (!files_only || !is_directory(s.list[i])) {
            s.list[i].tag_mark = mark;
        }
    }
    s.redraw = true;
}

// T and U: change the highlighted file's mark when it differs, then move as Down.
void mark_and_move(SelectorState& s, uint8_t mark) {
    FileEntry& entry = highlighted_entry(s);
    if (!is_directory(entry) && entry.tag_mark != mark) {
        entry.tag_mark = mark;
        draw_entry(screen_address, s.list, highlighted_index(s), config().normal_colour);
    }
    move_down(s);
}

// A directory that cannot be entered (one the user may not read) is refused on the status
// row; the selector stays where it is.
void enter_directory(SelectorState& s) {
    FileEntry& entry = highlighted_entry(s);
    if (!is_directory(entry)) {
        return;
    }
    DosFiles* files = platform().files;
    files->forget_failure();
    DosStatus entered = files->change_directory(entry.file_name);
    if (entered.ok) {
        s.rescan = false;
        return;
    }
    std::string refusal = "Can't read directory ";
    refusal.append(entry.file_name);
    std::string reason = files->failure_reason();
    if (!names_stale_entry(entered.error)) {
        show_status_text((reason.empty() ? refusal : refusal + " (" + reason + ")").c_str());
        return;
    }
    // The folder listed has gone or was replaced: say so, then read the list again.
    std::vector<std::string> lines = {" " + refusal, " (" + reason + ")", " Hit any key"};
    size_t widest = std::max(lines[0].size(), lines[1].size());
    draw_lines_box(lines, widest + 1);
    read_key();
    s.rescan = false;
}

void leave_selector(SelectorState& s) {
    s.running = false;
    s.rescan = false;
}

// Asked to stop (a stop signal, or a quit where the screen cannot be shown), the program
// leaves without the question.
void ask_exit(SelectorState& s) {
    if (stop_requested()) {
        leave_selector(s);
        return;
    }
    draw_message_box(5);
    if (upper(read_key()) == 'Y') {
        leave_selector(s);
    } else {
        s.redraw = true;
    }
}

// The extended keys; false when the key is none of them.
bool act_on_movement(SelectorState& s, uint16_t key) {
    switch (key) {
        case KEY_UP:
            s.cursor -= s.cursor > 0 ? 1 : 0;
            return true;
        case KEY_DOWN:
            move_down(s);
            return true;
        case KEY_LEFT:
            s.cursor -= s.cursor >= ROWS_PER_COLUMN ? ROWS_PER_COLUMN : 0;
            return true;
        case KEY_RIGHT:
            move_right(s);
            return true;
        case KEY_HOME:
            s.cursor = 0;
            return true;
        case KEY_END:
            move_to_page_end(s);
            return true;
        case KEY_PGUP:
            if (s.page > 0) {
                --s.page;
                s.cursor = 0;
                s.redraw = true;
            }
            return true;
        case KEY_PGDN:
            if ((s.count - 1) / ENTRIES_PER_PAGE >= s.page + 1) {
                ++s.page;
                s.cursor = 0;
                s.redraw = true;
            }
            return true;
        default:
            return false;
    }
}

// The letter keys and Enter, ?, Esc; false when the key is none of them.
bool act_on_command(SelectorState& s, uint16_t key) {
    switch (upper(key)) {
        case KEY_ENTER:
            enter_directory(s);
            return true;
        case '?':
            show_help_box();
            s.redraw = true;
            return true;
        case 'A':
            set_all_tags(s, true, TAG_MARK);
            return true;
        case 'C':
            set_all_tags(s, false, ' ');
            return true;
        case 'T':
            mark_and_move(s, TAG_MARK);
            return true;
        case 'U':
            mark_and_move(s, ' ');
            return true;
        case 'D':
            delete_highlighted(s);
            return true;
        case 'R':
            rename_highlighted(s);
            return true;
        case 'L':
            log_in_drive(s);
            return true;
        case 'S':
            shell_to_dos();
            s.rescan = false;
            s.redraw = true;
            return true;
        case KEY_ESC:
            ask_exit(s);
            return true;
        case KEY_F4:
            show_entry_details(highlighted_entry(s));
            s.redraw = true;
            return true;
        default:
            return false;
    }
}

// The walk's files, as copies in the order they will be handed over.
void announce_tagged(SelectorState& s, uint16_t key) {
    std::vector<FileEntry> tagged;
    for (uint32_t i = 0; i < s.count; ++i) {
        if (s.list[i].tag_mark == TAG_MARK) {
            tagged.push_back(s.list[i]);
        }
    }
    s.walk_notice(tagged.data(), static_cast<uint32_t>(tagged.size()), key);
}

}  // namespace

void hand_key_to_action(SelectorState& s, uint16_t key) {
    uint16_t tagged_total = 0;
    for (uint32_t i = 0; i < s.count; ++i) {
        tagged_total += s.list[i].tag_mark == TAG_MARK ? 1 : 0;
    }
    uint16_t collected = 0;
    uint16_t last = 0;
    forget_walk_failures();
    if (tagged_total > 0 && s.walk_notice != nullptr) {
        announce_tagged(s, key);
    }
    if (tagged_total > 0) {
        for (uint32_t i = 0; i < s.count; ++i) {
            if (s.list[i].tag_mark != TAG_MARK) {
                continue;
            }
            FileEntry copy = s.list[i];
            last = s.file_action(copy, key, tagged_total);
            collected |= last;
            if ((last & ACTION_STOP) != 0) {
                break;
            }
        }
    } else {
        FileEntry copy = highlighted_entry(s);
        last = s.file_action(copy, key, 0);
        collected = last;
    }
    if ((collected & (ACTION_ERROR | ACTION_DONE)) != 0) {
        show_walk_end_box();
    }
    if ((last & ACTION_RESCAN) != 0) {
        s.rescan = false;
    }
    s.redraw = true;
    flush_keys();
}

void key_loop_pass(SelectorState& s) {
    const ConfigBlock& cfg = config();
    if (s.redraw) {
        draw_page(s);  // its run-start call also ends the print run that a stop cut short
        s.redraw = false;
    }
    if (stop_requested()) {
        leave_selector(s);
        return;
    }
    draw_entry(screen_address, s.list, highlighted_index(s), cfg.inverse_colour);
    draw_entry_row(highlighted_entry(s));
    hide_cursor();
    uint16_t key = filter_key(read_key());
    draw_entry(screen_address, s.list, highlighted_index(s), cfg.normal_colour);
    if (!act_on_movement(s, key) && !act_on_command(s, key)) {
        hand_key_to_action(s, key);
    }
}

}  // namespace pxr
