/*
 * Serves reads and seeks from strings in memory. open_content() is the one source of handles, as
 * the calls that open a path fail; each handle has its own copy of the content and its own
 * position. Drive and directory changes succeed and are recorded in order.
 */
#include "platform/testing/memory_files.h"

#include <algorithm>
#include <cstring>

namespace pxr {

uint16_t MemoryFiles::open_content(const std::string& content) {
    uint16_t handle = next_handle_++;
    open_[handle] = OpenFile{content, 0};
    return handle;
}

uint16_t MemoryFiles::close_file(uint16_t handle) {
    return open_.erase(handle) == 1 ? 0 : DOS_ERR_INVALID_HANDLE;
}

// An unknown handle gives 0, the same answer as the end of the content.
uint16_t MemoryFiles::read_file(uint16_t handle, void* buffer, uint16_t count) {
    auto it = open_.find(handle);
    if (it == open_.end()) {
        return 0;
    }
    OpenFile& file = it->second;
    // A seek may go past the end; the inner min then makes the remainder 0 instead of letting the
    // subtraction wrap. At position 8 of 10, a count of 5 reads 2.
    size_t n =
        std::min<size_t>(count, file.content.size() - std::min(file.position, file.content.size()));
    std::memcpy(buffer, file.content.data() + file.position, n);
    file.position += n;
    return static_cast<uint16_t>(n);
}

uint32_t MemoryFiles::seek_file(uint16_t handle, int32_t offset, uint8_t method) {
    auto it = open_.find(handle);
    if (it == open_.end()) {
        return 0xFFFFFFFFu;
    }
    OpenFile& file = it->second;
    // Any method other than 0 or 1 counts from the end: offset -3 in 10 bytes gives 7.
    int64_t base = method == 0 ? 0
                               : (method == 1 ? static_cast<int64_t>(file.position)
                                              : static_cast<int64_t>(file.content.size()));
    // A refused seek leaves the position where it was.
    if (base + offset < 0) {
        return 0xFFFFFFFFu;
    }
    file.position = static_cast<size_t>(base + offset);
    return static_cast<uint32_t>(file.position);
}

void MemoryFiles::set_current_drive(int drive) {
    drives_set.push_back(drive);
    drive_ = drive;
}

bool MemoryFiles::current_directory(int, std::string* out) {
    *out = directory_;
    return true;
}

DosStatus MemoryFiles::change_directory(const char* path) {
    directories_changed.emplace_back(path);
    directory_ = path;
    return {true, 0};
}

CriticalErrorHandler MemoryFiles::set_critical_error_handler(CriticalErrorHandler handler) {
    CriticalErrorHandler previous = std::move(handler_);
    handler_ = std::move(handler);
    return previous;
}

}  // namespace pxr
