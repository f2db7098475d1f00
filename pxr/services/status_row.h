// The status row (row 22), the status area (rows 22 to 24) and the progress box.
#pragma once

#include <cstdint>

namespace pxr {

void show_status(int entry, const char* name);
void show_status_text(const char* text);
void clear_status_area();
void scroll_status_area();
void show_progress(uint16_t value, uint16_t total);

}  // namespace pxr
