/*
 * Passes file calls on to a wrapped DosFiles and makes chosen ones fail or stop short. Operations
 * that can fail by number ask fails_now() first, which counts the call whether or not it fails; a
 * failing one does not reach the wrapped layer, except for a close or a finished replacement,
 * which must still release the handle. The file with the bad sector is recognised by name on
 * opening: its handles are remembered, its readers wrapped. An injected reason hides the wrapped
 * layer's own until forget_failure().
 */
#include "platform/testing/faulty_files.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/dos_names.h"

namespace pxr {

namespace {

constexpr uint32_t SEEK_FAILED = 0xFFFFFFFFu;

DosStatus injected_failure() {
    return DosStatus{false, DOS_ERR_ACCESS_DENIED};
}

// A reader whose reads stop at a byte with an input/output error.
class BadSectorReader : public FileReader {
  public:
    BadSectorReader(std::unique_ptr<FileReader> inner, uint32_t from)
        : inner_(std::move(inner)), from_(from) {}
    uint32_t size() override { return inner_->size(); }
    uint32_t read_at(uint32_t position, void* buffer, uint32_t count) override {
        // The sum is taken in 64 bits so that it cannot wrap round. With from_ at 100, a read of
        // 20 at 80 passes whole, while one of 50 at 80 gets 20 bytes and leaves a reason.
        if (position + static_cast<uint64_t>(count) <= from_) {
            return inner_->read_at(position, buffer, count);
        }
        failure_ = std::strerror(EIO);
        return position < from_ ? inner_->read_at(position, buffer, from_ - position) : 0;
    }
    std::string failure_reason() override { return failure_; }

  private:
    std::unique_ptr<FileReader> inner_;
    uint32_t from_;
    std::string failure_;
};

}  // namespace

uint32_t FaultyFiles::calls(FileOperation operation) const {
    auto it = calls_.find(operation);
    return it == calls_.end() ? 0 : it->second;
}

void FaultyFiles::fail_call(FileOperation operation, uint32_t nth) {
    // Counted from the calls already made: after 3 writes, nth 1 marks write number 4. A second
    // request for the same operation replaces a pending one.
    failing_[operation] = calls(operation) + nth;
}

// Call this before the file is opened, since names are compared only then. A later call also moves
// the limit for handles already marked, but not for readers, which hold their own copy.
void FaultyFiles::fail_reads_of(const std::string& name, uint32_t from) {
    bad_file_ = upper_ascii(name);
    bad_from_ = from;
}

// The last part of the path as given: what DosFiles' own host_name() answers.
bool FaultyFiles::names_bad_file(const char* path) {
    return !bad_file_.empty() && upper_ascii(DosFiles::host_name(path)) == bad_file_;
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
    uint16_t handle = fails_now(FileOperation::open) ? 0 : target().open_file(path, mode);
    if (handle != 0 && names_bad_file(path)) {
        bad_handles_.insert(handle);
    }
    return handle;
}

std::unique_ptr<FileReader> FaultyFiles::open_reader(const char* path) {
    std::unique_ptr<FileReader> reader = target().open_reader(path);
    if (reader != nullptr && names_bad_file(path)) {
        return std::make_unique<BadSectorReader>(std::move(reader), bad_from_);
    }
    return reader;
}

uint16_t FaultyFiles::close_file(uint16_t handle) {
    // The mark goes with the handle, so that the same number given out again for another file is
    // not taken as bad.
    bad_handles_.erase(handle);
    if (fails_now(FileOperation::close)) {
        target().close_file(handle);
        return DOS_ERR_ACCESS_DENIED;
    }
    return target().close_file(handle);
}

uint16_t FaultyFiles::read_file(uint16_t handle, void* buffer, uint16_t count) {
    if (fails_now(FileOperation::read)) {
        return 0;
    }
    if (bad_handles_.count(handle) != 0) {
        // Offset 0 from the current position (method 1) asks where the handle stands without
        // moving it. It goes straight to the target, so it neither counts as a seek nor sets off a
        // failure planned for one.
        uint32_t position = target().seek_file(handle, 0, 1);
        if (position + static_cast<uint64_t>(count) > bad_from_) {
            injected_reason_ = std::strerror(EIO);
            // With bad_from_ at 1000, a read of 512 at 800 gets 200 bytes and the next one, at
            // 1000, gets none. What is left is below count here, so it fits 16 bits.
            uint32_t left = position < bad_from_ ? bad_from_ - position : 0;
            return left != 0 ? target().read_file(handle, buffer, static_cast<uint16_t>(left)) : 0;
        }
    }
    return target().read_file(handle, buffer, count);
}

uint16_t FaultyFiles::write_file(uint16_t handle, const void* buffer, uint16_t count) {
    if (fails_now(FileOperation::write)) {
        return 0;
    }
    // With 100 bytes of room, a write of 300 passes on 100 and later writes pass on none.
    uint16_t allowed = count <= room_ ? count : static_cast<uint16_t>(room_);
    uint16_t written = allowed > 0 ? target().write_file(handle, buffer, allowed) : 0;
    // UINT64_MAX means no limit and is not counted down; otherwise only the bytes really written
    // are taken off.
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
    // Throwing the content away is not counted as a replace, so it cannot use up a planned
    // failure.
    bool fails = keep && fails_now(FileOperation::replace);
    ReplaceResult result = target().finish_replacement(handle, keep && !fails);
    return fails ? ReplaceResult::unchanged : result;
}

bool FaultyFiles::find_first(const char* pattern, uint8_t attributes, DosFindResult* out,
                             uint32_t* search_id) {
    // Both are counted before either result is used: joined in one condition, a failing search
    // would leave the find uncounted.
    bool search_fails = fails_now(FileOperation::search);
    bool find_fails = fails_now(FileOperation::find);
    return !search_fails && !find_fails && target().find_first(pattern, attributes, out, search_id);
}

bool FaultyFiles::find_next(uint32_t search_id, DosFindResult* out) {
    return !fails_now(FileOperation::find) && target().find_next(search_id, out);
}

}  // namespace pxr
