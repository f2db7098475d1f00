// Committing a handle's data to the disk, and telling whether two paths name one file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_files_impl.h"

namespace pxr {

DosStatus HostFiles::commit_file(uint16_t handle) {
    OpenHandle* open = handle_of(handle);
    if (open == nullptr) {
        return DosStatus{false, DOS_ERR_INVALID_HANDLE};
    }
    if (open->device || open->fd < 0 || fsync(open->fd) == 0) {
        return DosStatus{true, 0};
    }
    return DosStatus{false, errno == ENOENT ? DOS_ERR_FILE_NOT_FOUND : DOS_ERR_ACCESS_DENIED};
}

// By device and inode, so that "./SELF", a symbolic link, "D\..\SELF" and a hard link all
// name the file itself.
bool HostFiles::same_file(const char* path, const char* other_path) {
    LocatedPath one;
    LocatedPath other;
    if (locate(path, &one) != 0 || locate(other_path, &other) != 0) {
        return false;
    }
    std::string one_host = existing_host_path(one);
    std::string other_host = existing_host_path(other);
    struct stat one_info {};
    struct stat other_info {};
    return !one_host.empty() && !other_host.empty() && stat(one_host.c_str(), &one_info) == 0 &&
           stat(other_host.c_str(), &other_info) == 0 && one_info.st_dev == other_info.st_dev &&
           one_info.st_ino == other_info.st_ino;
}

}  // namespace pxr
