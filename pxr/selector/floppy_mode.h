// Floppy mode: catalogue disk after disk from the current drive.
#pragma once

#include <cstdint>

namespace pxr {

uint16_t floppy_mode();
void disk_change_beep();

}  // namespace pxr
