/*
 * Keeps one list of the failures met while files are worked through, and shows it at the end.
 * Failures shown on the status row pass through note, which records the same text it displays, so
 * the closing box repeats what the user saw. hand_key_to_action empties the list before the first
 * file and asks for the box after the last.
 */
#include "pxr/selector/walk_failures.h"

#include <algorithm>
#include <cstdio>

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/selector/message_box.h"
#include "pxr/services/message_table.h"
#include "pxr/services/status_row.h"

namespace pxr {

namespace {

constexpr int MSG_ALL_DONE = 4;
constexpr int MSG_FILE_ERROR = 22;
constexpr size_t LIST_INNER = 76;
// Rows of the box for the failures and the line that counts the rest: the screen's rows but
// the frame, the "All done" lines, the dividing line, the heading and a row above and below.
constexpr size_t LIST_ROWS = SCREEN_ROWS - 2 - 3 - 1 - 1 - 2;

std::vector<WalkFailure> failures;

void note(const char* name, const std::string& message) {
    note_walk_failure(name, message);
    show_status_text(message.c_str());
}

std::string count_line(size_t count, const char* one, const char* many) {
    char line[64];
    std::snprintf(line, sizeof line, "%zu %s", count, count == 1 ? one : many);
    return line;
}

}  // namespace

void show_failure_text(const char* name, const std::string& text) {
    note(name, text);
}

void show_file_failure(int entry, const char* name) {
    note(name, status_message(entry, name));
}

void show_read_failure(int entry, const char* name, const std::string& worker_reason) {
    // A worker's reason wins; the file layer is asked only when none was passed. With both empty,
    // the caller's own entry is shown instead.
    std::string reason = worker_reason.empty() ? platform().files->failure_reason() : worker_reason;
    if (reason.empty()) {
        show_file_failure(entry, name);
        return;
    }
    note(name, status_message(MSG_FILE_ERROR, name) + " (" + reason + ")");
}

void note_walk_failure(const char* name, const std::string& text) {
    // A null name is stored as empty, because a std::string must not be built from a null pointer.
    failures.push_back(WalkFailure{name != nullptr ? name : "", text});
}

void forget_walk_failures() {
    failures.clear();
}

const std::vector<WalkFailure>& walk_failures() {
    return failures;
}

void show_walk_end_box() {
    if (failures.empty()) {
        draw_message_box(MSG_ALL_DONE);
        read_key();
        return;
    }
    std::vector<std::string> lines;
    for (const std::string& line : box_text_lines(message_text(MSG_ALL_DONE))) {
        size_t start = line.find_first_not_of(' ');
        std::string text = start == std::string::npos ? std::string() : line.substr(start);
        // The min keeps the unsigned subtraction from wrapping on long text: 8 characters get 34
        // spaces in front, 80 get none.
        lines.push_back(std::string((LIST_INNER - std::min(text.size(), LIST_INNER)) / 2, ' ') +
                        text);
    }
    lines.emplace_back("-");
    lines.push_back(
        " " + count_line(failures.size(), "file was not printed:", "files were not printed:"));
    // An overfull list gives up its last row to the count. With 25 screen rows LIST_ROWS is 16: 16
    // failures all appear, 20 show 15 and then "and 5 more."
    size_t shown = failures.size() <= LIST_ROWS ? failures.size() : LIST_ROWS - 1;
    for (size_t i = 0; i < shown; ++i) {
        lines.push_back("  " + failures[i].message);
    }
    if (shown < failures.size()) {
        lines.push_back("  and " + count_line(failures.size() - shown, "more.", "more."));
    }
    draw_lines_box(lines, LIST_INNER);
    read_key();
}

}  // namespace pxr
