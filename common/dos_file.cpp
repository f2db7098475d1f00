/*
 * Passes DOS-style file calls on to the file services of the current platform. The platform is
 * looked up at every call, so replacing it takes effect at once, even for handles opened before.
 */
#include "common/dos_file.h"

#include "platform/platform.h"

namespace pxr {

uint16_t file_create(const char* path) {
    return platform().files->create_file(path);
}

uint16_t file_open(const char* path) {
    return platform().files->open_file(path, OPEN_READ_WRITE);
}

uint16_t file_open_read(const char* path) {
    return platform().files->open_file(path, OPEN_READ);
}

uint16_t file_close(uint16_t handle) {
    return platform().files->close_file(handle);
}

uint16_t file_read(void* buffer, uint16_t count, uint16_t handle) {
    return platform().files->read_file(handle, buffer, count);
}

uint16_t file_write(const void* buffer, uint16_t count, uint16_t handle) {
    return platform().files->write_file(handle, buffer, count);
}

uint32_t file_seek(uint16_t handle, int32_t offset, uint8_t method) {
    return platform().files->seek_file(handle, offset, method);
}

uint32_t file_tell(uint16_t handle) {
    // Moving 0 bytes from the current position (method 1) leaves it alone and returns it.
    return platform().files->seek_file(handle, 0, 1);
}

}  // namespace pxr
