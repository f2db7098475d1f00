// Placeholder until this unit is built.
#include "common/resfile.h"

namespace pxr {

uint16_t res_open(const char*) {
    return 0;
}
uint16_t res_close(uint16_t) {
    return 6;
}
int res_read_header(ResFileHeader*, uint16_t) {
    return 0;
}
int res_read(void*, uint16_t, uint16_t) {
    return 0;
}
int res_find(uint16_t, const char*, uint32_t, ResEntryHeader*) {
    return 0;
}
int res_find_nth(uint16_t, const char*, uint16_t, ResEntryHeader*) {
    return 0;
}
int res_enumerate(uint16_t, ResVisitor, void*) {
    return 0;
}
int res_append(uint16_t, const char*, uint32_t, uint16_t, const void*) {
    return 0;
}
int res_delete(uint16_t, const char*, uint32_t) {
    return 0;
}
int res_create(const char*, const char*) {
    return 0;
}
uint32_t res_first_free_number(uint16_t, const char*) {
    return RES_NO_NUMBER;
}

}  // namespace pxr
