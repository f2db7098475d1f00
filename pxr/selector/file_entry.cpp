// Placeholder until this unit is built.
#include "pxr/selector/file_entry.h"

namespace pxr {

uint16_t count_matches(const char*, int) {
    return 0;
}
FileEntry* collect_matches(FileEntry* destination, const char*, int) {
    return destination;
}
void sort_entries(FileEntry*, uint32_t) {}
void set_entry_label(FileEntry&) {}

}  // namespace pxr
