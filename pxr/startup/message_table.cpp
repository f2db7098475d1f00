// Placeholder until this unit is built.
#include "pxr/startup/message_table.h"

namespace pxr {

// Every number yields the same static entry with an empty text, so a change made through the
// returned reference shows under all other numbers too.
MessageEntry& message_entry(int) {
    static char empty[1] = {0};
    static MessageEntry entry = {0, 0, TEXT_FIXED, empty};
    return entry;
}
const char* message_text(int n) {
    return message_entry(n).text;
}
void reset_message_table() {}
void replace_message_text(const ResEntryHeader&, uint16_t) {}
std::string format_message(int, ...) {
    return std::string();
}
std::string vformat_message(int, va_list) {
    return std::string();
}
void draw_message_box(int, ...) {}

}  // namespace pxr
