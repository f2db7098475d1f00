// Calling a loaded image format module: query_image (entry 0) and read_image (entry 1).
// ImageInfo, the line callback and the result codes are the module interface's.
#pragma once

#include <cstdint>

#include "module_api/module_interface.h"

namespace pxr {

// Entry calls through a loaded module (a far block from load_format_module). A module whose
// entries do not resolve answers with a file error.
uint16_t module_query_image(uint8_t* module, ImageInfo* info, const char* file_name);
uint16_t module_read_image(uint8_t* module, ImageInfo* info, const char* file_name,
                           LineCallback callback, uint16_t size);
// The decode (module_interface.h) of the built-in code that the module's read_image entry
// leads to, which the print job calls with a context of its own; null when the entry does not
// resolve or its code has no such decode.
DecodeEntry module_decode_entry(uint8_t* module);

}  // namespace pxr
