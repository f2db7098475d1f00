// Committing a handle's data to the disk and carrying permission bits over to a replacement
// copy, for whole-file updates made with replace_file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_files_impl.h"

namespace pxr {

namespace {

DosStatus status_of(int result) {
    if (result == 0) {
        return DosStatus{true, 0};
    }
    uint16_t error = errno == ENOENT ? DOS_ERR_FILE_NOT_FOUND : DOS_ERR_ACCESS_DENIED;
    return DosStatus{false, error};
}

}  // namespace

DosStatus HostFiles::commit_file(uint16_t handle) {
    OpenHandle* open = handle_of(handle);
    if (open == nullptr) {
        return DosStatus{false, DOS_ERR_INVALID_HANDLE};
    }
    if (open->device || open->fd < 0) {
        return DosStatus{true, 0};
    }
    return status_of(fsync(open->fd));
}

DosStatus HostFiles::copy_permissions(const char* from_path, const char* to_path) {
    LocatedPath from;
    LocatedPath to;
    uint16_t error = locate(from_path, &from);
    if (error == 0) {
        error = locate(to_path, &to);
    }
    if (error != 0) {
        return DosStatus{false, error};
    }
    std::string source = existing_host_path(from);
    std::string target = existing_host_path(to);
    struct stat info {};
    if (source.empty() || target.empty()) {
        return DosStatus{false, DOS_ERR_FILE_NOT_FOUND};
    }
    if (stat(source.c_str(), &info) != 0) {
        return status_of(-1);
    }
    return status_of(chmod(target.c_str(), info.st_mode & 07777));
}

}  // namespace pxr
