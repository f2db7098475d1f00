#include "platform/testing/faulty_files.h"

#include <cerrno>
#include <cstring>

namespace pxr {

namespace {

constexpr uint32_t SEEK_FAILED = 0xFFFFFFFFu;

DosStatus injected_failure() {
    return DosStatus{false, DOS_ERR_ACCESS_DENIED};
}

}  // namespace

uint32_t FaultyFiles::calls(FileOperation operation) const {
    auto it = calls_.find(operation);
    return it == calls_.end() ? 0 : it->second;
}

void FaultyFiles::fail_call(FileOperation operation, uint32_t nth) {
    failing_[operation] = calls(operation) + nth;
}

bool FaultyFiles::fails_now(FileOperation operation) {
    uint32_t count = ++calls_[operation];
    auto it = failing_.find(operation);
    if (it != failing_.end() && it->second == count) {
        failing_.erase(it);
        injected_reason_ = std::strerror(EIO);
        return true;
    }
    return false;
}

std::string FaultyFiles::failure_reason() {
    return injected_reason_.empty() ? target().failure_reason() : injected_reason_;
}

void FaultyFiles::forget_failure() {
    injected_reason_.clear();
    target().forget_failure();
}

uint16_t FaultyFiles::create_file(const char* path) {
    return fails_now(FileOperation::create) ? 0 : target().create_file(path);
}

uint16_t FaultyFiles::create_file_no_follow(const char* path) {
    return fails_now(FileOperation::create) ? 0 : target().create_file_no_follow(path);
}

uint16_t FaultyFiles::open_file(const char* path, uint8_t mode) {
    return fails_now(FileOperation::open) ? 0 : target().open_file(path, mode);
}

uint16_t FaultyFiles::close_file(uint16_t handle) {
    if (fails_now(FileOperation::close)) {
        target().close_file(handle);
        return DOS_ERR_ACCESS_DENIED;
    }
    return target().close_file(handle);
}

uint16_t FaultyFiles::read_file(uint16_t handle, void* buffer, uint16_t count) {
    return fails_now(FileOperation::read) ? 0 : target().read_file(handle, buffer, count);
}

uint16_t FaultyFiles::write_file(uint16_t handle, const void* buffer, uint16_t count) {
    if (fails_now(FileOperation::write)) {
        return 0;
    }
    uint16_t allowed = count <= room_ ? count : static_cast<uint16_t>(room_);
    uint16_t written = allowed > 0 ? target().write_file(handle, buffer, allowed) : 0;
    if (room_ != UINT64_MAX) {
        room_ -= written;
    }
    return written;
}

uint32_t FaultyFiles::seek_file(uint16_t handle, int32_t offset, uint8_t method) {
    return fails_now(FileOperation::seek) ? SEEK_FAILED
                                          : target().seek_file(handle, offset, method);
}

DosStatus FaultyFiles::delete_file(const char* path) {
    return fails_now(FileOperation::remove) ? injected_failure() : target().delete_file(path);
}

DosStatus FaultyFiles::rename_file(const char* old_path, const char* new_path) {
    return fails_now(FileOperation::rename) ? injected_failure()
                                            : target().rename_file(old_path, new_path);
}

uint16_t FaultyFiles::open_replacement(const char* path) {
    return fails_now(FileOperation::create) ? 0 : target().open_replacement(path);
}

// A failing finish throws the new content away, so that the file stays as it was.
ReplaceResult FaultyFiles::finish_replacement(uint16_t handle, bool keep) {
    bool fails = keep && fails_now(FileOperation::replace);
    ReplaceResult result = target().finish_replacement(handle, keep && !fails);
    return fails ? ReplaceResult::unchanged : result;
}

bool FaultyFiles::find_first(const char* pattern, uint8_t attributes, DosFindResult* out,
                             uint32_t* search_id) {
    bool search_fails = fails_now(FileOperation::search);
    bool find_fails = fails_now(FileOperation::find);
    return !search_fails && !find_fails && target().find_first(pattern, attributes, out, search_id);
}

bool FaultyFiles::find_next(uint32_t search_id, DosFindResult* out) {
    return !fails_now(FileOperation::find) && target().find_next(search_id, out);
}

}  // namespace pxr
