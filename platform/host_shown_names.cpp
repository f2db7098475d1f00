// The host's own names of what DOS paths name: what labels print and the selector shows.
#include <cctype>
#include <string>

#include "platform/host_files_impl.h"

namespace pxr {

namespace {

// The drive a DOS path is on: its letter, or the current drive.
int drive_of(const char* path, int current) {
    if (path[0] != '\0' && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        return std::toupper(static_cast<unsigned char>(path[0])) - 'A';
    }
    return current;
}

}  // namespace

std::string HostFiles::host_name(const char* path) {
    if (path == nullptr || !drive_online(drive_of(path, current_drive_))) {
        return std::string();
    }
    // A look-up, not a request: whatever fails here is not the user's last failure.
    std::string kept = failure_;
    std::string name;
    LocatedPath at;
    if (locate(path, &at) == 0) {
        if (at.last.empty() || at.last == ".") {
            name = at.parts.empty() ? std::string() : at.parts.back();
        } else if (at.last == "..") {
            name = at.last;
        } else {
            std::string host_path = existing_host_path(at);
            name = host_path.empty() ? std::string() : host_path.substr(host_path.rfind('/') + 1);
        }
    }
    failure_ = kept;
    return name;
}

std::string HostFiles::host_folder(int drive) {
    auto found = drives_.find(drive);
    if (found == drives_.end() || !drive_online(drive)) {
        return std::string();
    }
    return host_directory(drive, found->second.current);
}

}  // namespace pxr
