// The "Expanded" back-end: lines in pages of an expanded memory manager, each line mapped into
// physical page 0 of the page frame when it is read or written.
#pragma once

#include <cstdint>

#include "pxr/store/line_store.h"

namespace pxr {

constexpr uint16_t EMS_PAGE_BYTES = 16384;
constexpr uint32_t EMS_MAP_ENTRY_BYTES = 4;  // offset in page, logical page: two 16-bit words

const StoreBackEnd& ems_backend();

// Fills line_count map entries (little-endian words: offset in page, logical page) so that no
// line crosses a page, and returns the number of pages to ask the manager for.
uint16_t ems_lay_out_lines(uint8_t* map, uint16_t line_bytes, uint16_t line_count);

}  // namespace pxr
