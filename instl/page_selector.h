// The page list of the installer: the highlight moves over the 13 pages, Enter changes the
// current one, F1 on the colours page opens the colour editor; F9 or F10 ends it.
#pragma once

#include <cstdint>

namespace pxr::instl {

// Runs the page list on the block and returns the key that ended it (KEY_F9 or KEY_F10).
uint16_t page_selector(uint8_t* block);

}  // namespace pxr::instl
