// The status row (row 22), the status area (rows 22 to 24) and the progress box.
#pragma once

#include <cstdint>
#include <string>

namespace pxr {

// "File error while reading CAT.GIF": message `entry`, a blank and the name (none when null).
std::string status_message(int entry, const char* name);
void show_status(int entry, const char* name);
void show_status_text(const char* text);
// A text on row 23, the status area's second row (under the keys of the key legend).
void show_status_note(const char* text);
void clear_status_area();
void scroll_status_area();
void show_progress(uint16_t value, uint16_t total);

// Someone who follows the status row and the progress box besides the screen: the report of
// a print run made without the selector. Main thread.
class StatusObserver {
  public:
    virtual ~StatusObserver() = default;
    // Every status text as it was given, before it is cut to the row.
    virtual void status_shown(const std::string& text) = 0;
    // Every show_progress call: value 0 opens the box (for total, when not 0).
    virtual void progress_shown(uint16_t value, uint16_t total) = 0;
    // The text shown last is the final word on a piece of work (a file of a walk).
    virtual void status_settled() = 0;
};

// The one observer, null for none.
void set_status_observer(StatusObserver* observer);
// The print job says that the status row's text now tells how a file went.
void settle_status();

}  // namespace pxr
