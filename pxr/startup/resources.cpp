// Placeholder until this unit is built.
#include "pxr/startup/resources.h"

#include "platform/real_memory.h"

namespace pxr {

uint16_t resource_handle = 0;
FormatEntry format_table[MAX_FORMATS];
int format_count = 0;
uint8_t* screen_driver = nullptr;
uint8_t* key_filter = nullptr;
int init_done = 0;
void reset_resources() {}
int load_resources() {
    return 0;
}
int startup_visitor(ResEntryHeader*, uint16_t, uint16_t, void*) {
    return 1;
}
uint8_t* load_resource(const char*, uint32_t) {
    return nullptr;
}
uint8_t* find_format_module(const char*) {
    return nullptr;
}
uint8_t* load_format_module(uint16_t) {
    return nullptr;
}
void descramble_module(uint8_t*, uint16_t) {}
// Writes the segment at which the image now lies into a table at the image's start. Bytes 0 and 1
// hold a little-endian count, and the segment words stand at offsets 4, 8, 12 and so on: with a
// count of 2, bytes 4-5 and 8-9 change. The words between them keep their values, and a count of 0
// changes nothing.
void relocate_module(uint8_t* image) {
    uint16_t segment = far_segment(image);
    uint16_t count = static_cast<uint16_t>(image[0] | (image[1] << 8));
    for (uint32_t i = 0; i < count; ++i) {
        image[4 + 4 * i] = static_cast<uint8_t>(segment & 0xFF);
        image[5 + 4 * i] = static_cast<uint8_t>(segment >> 8);
    }
}
void unload_format_modules() {}
void unload_other_modules(const char*, const char*) {}
uint16_t filter_key(uint16_t key) {
    return key;
}

}  // namespace pxr
