// Whole-file replacement (open_replacement / finish_replacement): the new content is written
// to a private copy beside the file it replaces (through symbolic links, beside their
// target) and renamed over it in one step with the file's mode, owner and group. Only when
// the folder refuses the copy (the user may not write it, or it is read-only) is the content
// kept in memory and written over the file in place at the finish, then read back; when the
// copy cannot be made for another reason (a full disk, no handle left) the update is refused
// and the file stays as it is.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host_emergency.h"
#include "platform/host_files_impl.h"

namespace pxr {

namespace {

constexpr size_t CHUNK = 65536;

// pread / pwrite of exactly `count` bytes; false on an error or a short transfer.
bool read_at(int fd, void* buffer, size_t count, off_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = pread(fd, static_cast<char*>(buffer) + done, count - done,
                          offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Returns the bytes written, so that the caller can tell an untouched file from a torn one.
size_t write_at(int fd, const void* buffer, size_t count, off_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = pwrite(fd, static_cast<const char*>(buffer) + done, count - done,
                           offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

off_t size_of(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? info.st_size : -1;
}

// Makes the rename of a file in the folder durable; nothing to report when it cannot.
void sync_folder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The copy: mode, owner and group of the original (the owner only where the user may give
// it), on the disk, then renamed over the original.
ReplaceResult commit_copy(int fd, const PendingReplacement& pending) {
    struct stat original {};
    bool ok = stat(pending.target.c_str(), &original) == 0;
    if (ok && fchown(fd, original.st_uid, original.st_gid) != 0) {
        [[maybe_unused]] int group_only = fchown(fd, static_cast<uid_t>(-1), original.st_gid);
    }
    ok = ok && fchmod(fd, original.st_mode & 07777) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(pending.copy.c_str(), pending.target.c_str()) == 0;
    if (!ok) {
        unlink(pending.copy.c_str());
    }
    forget_temporary_file(pending.copy.c_str());
    if (!ok) {
        return ReplaceResult::unchanged;
    }
    sync_folder(folder_of(pending.target));
    return ReplaceResult::replaced;
}

// Writes the chunks of the image that differ from the file over it; false on an error.
// `changed` tells whether any byte of the file was written.
bool write_differences(int image, int file, off_t size, bool* changed) {
    std::vector<char> want(CHUNK);
    std::vector<char> have(CHUNK);
    off_t old_size = size_of(file);
    for (off_t at = 0; at < size; at += static_cast<off_t>(CHUNK)) {
        size_t count = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(CHUNK), size - at));
        if (!read_at(image, want.data(), count, at)) {
            return false;
        }
        if (at + static_cast<off_t>(count) <= old_size && read_at(file, have.data(), count, at) &&
            std::memcmp(want.data(), have.data(), count) == 0) {
            continue;
        }
        size_t written = write_at(file, want.data(), count, at);
        *changed = *changed || written > 0;
        if (written != count) {
            return false;
        }
    }
    if (old_size != size) {
        if (ftruncate(file, size) != 0) {
            return false;
        }
        *changed = true;
    }
    return true;
}

// True when the file holds exactly the image.
bool holds_image(int image, int file, off_t size) {
    if (size_of(file) != size) {
        return false;
    }
    std::vector<char> want(CHUNK);
    std::vector<char> have(CHUNK);
    for (off_t at = 0; at < size; at += static_cast<off_t>(CHUNK)) {
        size_t count = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(CHUNK), size - at));
        if (!read_at(image, want.data(), count, at) || !read_at(file, have.data(), count, at) ||
            std::memcmp(want.data(), have.data(), count) != 0) {
            return false;
        }
    }
    return true;
}

// The image in memory is written over the file itself: only the parts that differ, then
// synced and read back.
ReplaceResult write_in_place(int image, const PendingReplacement& pending) {
    off_t size = size_of(image);
    int file = open(pending.target.c_str(), O_RDWR | O_CLOEXEC);
    if (size < 0 || file < 0) {
        close(image);
        if (file >= 0) {
            close(file);
        }
        return ReplaceResult::unchanged;
    }
    bool changed = false;
    bool ok = write_differences(image, file, size, &changed);
    ok = ok && fsync(file) == 0 && holds_image(image, file, size);
    ok = close(file) == 0 && ok;
    close(image);
    if (ok) {
        return ReplaceResult::written_in_place;
    }
    return changed ? ReplaceResult::damaged : ReplaceResult::unchanged;
}

// Creates the copy beside the file, exclusively (a link planted under its name is never
// followed), under a hidden name that nobody can guess: the file's own name with a suffix, or
// a short name when that would be too long for the folder. Returns the descriptor and puts the
// name in *copy, or -1 with errno set.
int create_copy_beside(const std::string& target, std::string* copy) {
    size_t slash = target.rfind('/');
    std::string folder = target.substr(0, slash + 1);
    *copy = folder + "." + target.substr(slash + 1) + ".XXXXXX";
    int fd = mkostemp(copy->data(), O_CLOEXEC);
    if (fd < 0 && errno == ENAMETOOLONG) {
        *copy = folder + ".pixorel.XXXXXX";
        fd = mkostemp(copy->data(), O_CLOEXEC);
    }
    return fd;
}

// The errors by which a folder refuses a new file, while the file in it may still be written.
bool folder_refuses_copy(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

void discard(const PendingReplacement& pending) {
    if (!pending.copy.empty()) {
        unlink(pending.copy.c_str());
        forget_temporary_file(pending.copy.c_str());
    }
}

uint16_t HostFiles::open_replacement(const char* path) {
    LocatedPath at;
    if (locate(path, &at) != 0) {
        return 0;
    }
    std::string existing = existing_host_path(at);
    char* resolved = existing.empty() ? nullptr : realpath(existing.c_str(), nullptr);
    if (resolved == nullptr) {
        return 0;
    }
    PendingReplacement pending;
    pending.target = resolved;
    free(resolved);
    struct stat info {};
    if (stat(pending.target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        access(pending.target.c_str(), W_OK) != 0) {
        return 0;
    }
    // Beside the file, so that the rename stays on one file system.
    std::string copy;
    int fd = create_copy_beside(pending.target, &copy);
    if (fd >= 0) {
        pending.copy = copy;
        remember_temporary_file(copy.c_str());
    } else if (folder_refuses_copy(errno)) {
        fd = memfd_create("replacement", MFD_CLOEXEC);
    }
    if (fd < 0) {
        return 0;
    }
    uint16_t handle = add_handle(OpenHandle{fd, false, at.drive});
    if (handle == 0) {
        discard(pending);
        return 0;
    }
    replacements_[handle] = pending;
    return handle;
}

ReplaceResult HostFiles::finish_replacement(uint16_t handle, bool keep) {
    auto it = replacements_.find(handle);
    OpenHandle* open = handle_of(handle);
    if (it == replacements_.end() || open == nullptr) {
        return ReplaceResult::unchanged;
    }
    PendingReplacement pending = it->second;
    int fd = open->fd;
    replacements_.erase(it);
    handles_.erase(handle);
    if (!keep) {
        close(fd);
        discard(pending);
        return ReplaceResult::unchanged;
    }
    return pending.copy.empty() ? write_in_place(fd, pending) : commit_copy(fd, pending);
}

}  // namespace pxr
