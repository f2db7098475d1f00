// A DOS file layer in memory for the line store's tests: names are kept as given (upper
// case), a disk of chosen size, planted symbolic links, and the "EMMXXXX0" device while an
// expanded memory manager is installed. What it does not fake (drives, folders, searches) goes
// to the file layer it wraps.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

#include "platform/ems.h"
#include "platform/platform.h"

namespace pxr {

// Paths go through key() to entries of the files map, and an open handle holds just a name and a
// position, so what one handle writes is seen at once by another handle and by a test that looks
// in the map. Creates, reads, writes and deletes work on this map alone and are not passed to the
// wrapped layer. A create or open that fails returns handle 0; a full disk shows as a short write.
class StoreTestFiles : public DosFilesWrapper {
  public:
    explicit StoreTestFiles(DosFiles& wrapped) : DosFilesWrapper(wrapped) {}

    struct File {
        std::string bytes;
        bool symlink = false;
    };

    // A test that indexes this map directly must spell the key in upper case: an entry under
    // "a.tmp" is not found by open_file, which looks for "A.TMP".
    std::map<std::string, File> files;
    // Only write_file checks this, so a create succeeds even on a full disk.
    size_t disk_bytes = 64u << 20;  // room for all file contents together
    int plain_creates = 0;
    // Counts attempts, those refused for a planted link included.
    int no_follow_creates = 0;

    // The lambda takes unsigned char because toupper is undefined for a negative char.
    static std::string key(const char* path) {
        std::string k(path);
        std::transform(k.begin(), k.end(), k.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return k;
    }
    bool has(const std::string& name) const { return files.count(key(name.c_str())) != 0; }
    size_t open_handles() const { return handles_.size(); }

    uint16_t create_file(const char* path) override {
        ++plain_creates;
        return create(path);
    }
    uint16_t create_file_no_follow(const char* path) override {
        ++no_follow_creates;
        auto it = files.find(key(path));
        // The link is refused before create() runs, which would empty the entry and clear its
        // symlink flag.
        if (it != files.end() && it->second.symlink) {
            return 0;
        }
        return create(path);
    }
    uint16_t open_file(const char* path, uint8_t) override {
        // Tested before the map, so an entry named EMMXXXX0 is out of reach while the manager is
        // installed; otherwise the name is looked up like any other.
        if (key(path) == "EMMXXXX0" && platform().ems != nullptr && platform().ems->installed()) {
            return add_handle(Handle{"", 0, true});
        }
        if (files.count(key(path)) == 0) {
            return 0;
        }
        return add_handle(Handle{key(path), 0, false});
    }
    uint16_t close_file(uint16_t handle) override {
        return handles_.erase(handle) != 0 ? 0 : DOS_ERR_INVALID_HANDLE;
    }
    uint16_t read_file(uint16_t handle, void* buffer, uint16_t count) override {
        Handle* h = find(handle);
        if (h == nullptr || h->device) {
            return 0;
        }
        const std::string& bytes = files[h->name].bytes;
        // A seek may have left the position past the end; this test keeps the unsigned subtraction
        // below from wrapping.
        if (h->position >= bytes.size()) {
            return 0;
        }
        size_t n = std::min<size_t>(count, bytes.size() - h->position);
        std::memcpy(buffer, bytes.data() + h->position, n);
        h->position += n;
        return static_cast<uint16_t>(n);
    }
    uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count) override {
        Handle* h = find(handle);
        if (h == nullptr || h->device) {
            return 0;
        }
        std::string& bytes = files[h->name].bytes;
        // A test may set disk_bytes below what is already stored, so the difference is taken only
        // when it is positive.
        size_t free = disk_bytes > used() ? disk_bytes - used() : 0;
        size_t end = h->position + count;
        // Only bytes past the present end need room, so overwriting inside a file works on a full
        // disk.
        size_t growth = end > bytes.size() ? end - bytes.size() : 0;
        size_t n = count;
        if (growth > free) {
            // The write is cut by what does not fit: appending 20 bytes with 10 free gives growth
            // 20 and n = 20 - (20 - 10) = 10.
            n = count > growth - free ? count - (growth - free) : 0;
        }
        if (bytes.size() < h->position + n) {
            bytes.resize(h->position + n, '\0');
        }
        std::memcpy(bytes.data() + h->position, buffer, n);
        h->position += n;
        return static_cast<uint16_t>(n);
    }
    uint32_t seek_file(uint16_t handle, int32_t offset, uint8_t method) override {
        Handle* h = find(handle);
        // Only method 0, an offset from the start of the file, is supported.
        if (h == nullptr || method != 0 || offset < 0) {
            return 0xFFFFFFFF;
        }
        h->position = static_cast<size_t>(offset);
        return static_cast<uint32_t>(offset);
    }
    DosStatus device_info(uint16_t handle, uint16_t* info) override {
        Handle* h = find(handle);
        if (h == nullptr) {
            return DosStatus{false, DOS_ERR_INVALID_HANDLE};
        }
        *info = h->device ? static_cast<uint16_t>(DEVICE_INFO_CHARACTER | 0x03) : 0x0002;
        return DosStatus{true, 0};
    }
    DosStatus delete_file(const char* path) override {
        return files.erase(key(path)) != 0 ? DosStatus{true, 0}
                                           : DosStatus{false, DOS_ERR_FILE_NOT_FOUND};
    }
    DosStatus rename_file(const char*, const char*) override {
        return DosStatus{false, DOS_ERR_ACCESS_DENIED};
    }
    bool exists(const char* path) override { return files.count(key(path)) != 0; }
    DosStatus commit_file(uint16_t handle) override {
        return find(handle) != nullptr ? DosStatus{true, 0}
                                       : DosStatus{false, DOS_ERR_INVALID_HANDLE};
    }

  private:
    struct Handle {
        std::string name;
        size_t position = 0;
        bool device = false;
    };

    uint16_t create(const char* path) {
        // Makes the entry or reuses the one there; a reused one loses its contents and its link
        // flag.
        File& f = files[key(path)];
        f.bytes.clear();
        f.symlink = false;
        return add_handle(Handle{key(path), 0, false});
    }
    uint16_t add_handle(const Handle& h) {
        // Takes the lowest free number from 5 up, so 0 stays the failure value and the standard
        // DOS handles 0 to 4 are not given out. With 5 and 7 open, the next is 6.
        uint16_t n = 5;
        while (handles_.count(n) != 0) {
            ++n;
        }
        handles_[n] = h;
        return n;
    }
    // The pointer stays valid until this handle is closed, since map nodes do not move.
    Handle* find(uint16_t handle) {
        auto it = handles_.find(handle);
        return it == handles_.end() ? nullptr : &it->second;
    }
    // Summed afresh on each call, so contents that a test puts straight into the map count too.
    size_t used() const {
        size_t total = 0;
        for (const auto& [name, f] : files) {
            total += f.bytes.size();
        }
        return total;
    }

    std::map<uint16_t, Handle> handles_;
};

}  // namespace pxr
