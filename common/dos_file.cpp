// Placeholder until this unit is built.
#include "common/dos_file.h"

namespace pxr {

uint16_t file_create(const char*) {
    return 0;
}
uint16_t file_open(const char*) {
    return 0;
}
uint16_t file_close(uint16_t) {
    return 6;
}
uint16_t file_read(void*, uint16_t, uint16_t) {
    return 0;
}
uint16_t file_write(const void*, uint16_t, uint16_t) {
    return 0;
}
uint32_t file_seek(uint16_t, int32_t, uint8_t) {
    return FILE_SEEK_ERROR;
}
uint32_t file_tell(uint16_t) {
    return FILE_SEEK_ERROR;
}

}  // namespace pxr
