// Loading a built-in format module without PXR.RES (tests and the decode benchmark).
#pragma once

#include <cstdint>

namespace pxr {

// An IFMT image of built-in `id` loaded as the program loads one: in a far block of the
// resource's size, descrambled and relocated; null when there is no room. The caller frees it.
// Main thread only (it allocates in the far arena).
uint8_t* load_built_format_image(const char* id, const char* extension);

}  // namespace pxr
