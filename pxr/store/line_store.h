// The line store: the lines of the one image being printed, in conventional memory or in the
// selected back-end (expanded, extended, or a temporary file).
#pragma once

#include <cstdint>

namespace pxr {

struct StoreBackEnd {
    int (*is_present)();
    int (*prepare)();
    int (*allocate)(uint16_t kilobytes, uint16_t line_bytes, uint16_t line_count);
    void (*release)();
    uint8_t* (*read_line)(uint16_t index);
    int (*write_line)(const uint8_t* line, uint16_t index);
    const char* name;
};

struct LineStore {
    StoreBackEnd backend;
    uint8_t* conventional_image;
    uint16_t line_bytes;
    uint16_t line_count;
};

extern LineStore line_store;

void line_store_select(StoreBackEnd* backend, uint16_t memory_type);
int line_store_allocate();
void line_store_put(const uint8_t* line, uint16_t index);
uint8_t* line_store_get(uint16_t index);
void line_store_release();

}  // namespace pxr
