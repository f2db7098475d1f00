// Placeholder until this unit is built.
#include "pxr/startup/status_row.h"

namespace pxr {

void show_status(int, const char*) {}
void show_status_text(const char*) {}
void clear_status_area() {}
void scroll_status_area() {}
void show_progress(uint16_t, uint16_t) {}

}  // namespace pxr
