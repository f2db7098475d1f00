// Resource files: a 75-byte header ("VRAXRSRC", description, resource count) followed by a
// chain of resources, each a 10-byte header (type, number, size) and its data.
// Every operation returns non-zero for success and 0 for failure unless said otherwise.
#pragma once

#include <cstdint>

namespace pxr {

constexpr uint32_t RES_HEADER_SIZE = 75;
constexpr uint32_t RES_ENTRY_HEADER_SIZE = 10;
constexpr uint32_t RES_NO_NUMBER = 0xFFFFFFFFu;
constexpr uint32_t RES_DESCRIPTION_SIZE = 65;

#pragma pack(push, 1)
struct ResFileHeader {
    char magic[8];
    char description[RES_DESCRIPTION_SIZE];
    uint16_t resource_count;
};

struct ResEntryHeader {
    char type[4];
    uint32_t number;
    uint16_t size;
};
#pragma pack(pop)

static_assert(sizeof(ResFileHeader) == RES_HEADER_SIZE);
static_assert(sizeof(ResEntryHeader) == RES_ENTRY_HEADER_SIZE);

// Called by res_enumerate with the file positioned at the resource's data; 0 stops.
using ResVisitor = int (*)(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context);

uint16_t res_open(const char* path);  // handle positioned after the header, or 0
// As res_open, for reading only: a program that never changes the file (PXR and its PXR.RES)
// also opens one it may not write, such as an installed copy.
uint16_t res_open_for_reading(const char* path);
uint16_t res_close(uint16_t handle);  // result of file_close
int res_read_header(ResFileHeader* header, uint16_t handle);
int res_read(void* buffer, uint16_t handle, uint16_t count);
int res_find(uint16_t handle, const char type[4], uint32_t number, ResEntryHeader* entry);
int res_find_nth(uint16_t handle, const char type[4], uint16_t index, ResEntryHeader* entry);
int res_enumerate(uint16_t handle, ResVisitor visitor, void* context);
int res_append(uint16_t handle, const char type[4], uint32_t number, uint16_t size,
               const void* data);
int res_delete(uint16_t handle, const char type[4], uint32_t number);
int res_create(const char* path, const char* description);
uint32_t res_first_free_number(uint16_t handle, const char type[4]);  // or RES_NO_NUMBER

}  // namespace pxr
