// The DOS file-handle calls under the resource library: thin wrappers over the platform's
// file services. Handles are 16-bit and 0 is never valid.
#pragma once

#include <cstdint>

namespace pxr {

constexpr uint32_t FILE_SEEK_ERROR = 0xFFFFFFFFu;

uint16_t file_create(const char* path);                             // 0 on failure
uint16_t file_open(const char* path);                               // read and write; 0 on failure
uint16_t file_open_read(const char* path);                          // reading only; 0 on failure
uint16_t file_close(uint16_t handle);                               // 0, or the DOS error code
uint16_t file_read(void* buffer, uint16_t count, uint16_t handle);  // bytes read
uint16_t file_write(const void* buffer, uint16_t count, uint16_t handle);  // bytes written
uint32_t file_seek(uint16_t handle, int32_t offset, uint8_t method);       // new position or error
uint32_t file_tell(uint16_t handle);

}  // namespace pxr
