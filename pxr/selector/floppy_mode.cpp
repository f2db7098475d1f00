// Placeholder until this unit is built.
#include "pxr/selector/floppy_mode.h"

#include "pxr/selector/file_entry.h"

namespace pxr {

uint16_t floppy_mode() {
    return ACTION_OK;
}
void disk_change_beep() {}

}  // namespace pxr
