// Calling a loaded image format module: query_image (entry 0) and read_image (entry 1).
#pragma once

#include <cstdint>

#include "modules/module_binding.h"

namespace pxr {

constexpr uint16_t RESULT_OK = 0;
constexpr uint16_t RESULT_ABORTED = 6;
constexpr uint16_t RESULT_NO_MEMORY = 7;
constexpr uint16_t RESULT_FILE_ERROR = 1;  // any other non-zero value means the same

#pragma pack(push, 1)
struct ImageInfo {
    uint16_t width;
    uint16_t height;
    uint16_t row_bytes;
    uint16_t bits_per_pixel;
    uint8_t reserved[4];
    uint8_t palette[256][3];
};
#pragma pack(pop)

static_assert(sizeof(ImageInfo) == 780);

// Entry calls through a loaded module (a far block from load_format_module). A module whose
// entries do not resolve answers with a file error.
uint16_t module_query_image(uint8_t* module, ImageInfo* info, const char* file_name);
uint16_t module_read_image(uint8_t* module, ImageInfo* info, const char* file_name,
                           LineCallback callback, uint16_t size);

}  // namespace pxr
