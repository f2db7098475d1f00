// Placeholder until this unit is built.
#include "pxr/print/format_module.h"

namespace pxr {

uint16_t module_query_image(uint8_t*, ImageInfo*, const char*) {
    return RESULT_FILE_ERROR;
}
uint16_t module_read_image(uint8_t*, ImageInfo*, const char*, LineCallback, uint16_t) {
    return RESULT_FILE_ERROR;
}

}  // namespace pxr
