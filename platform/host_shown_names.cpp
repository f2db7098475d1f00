// The host's own names of what DOS paths name: what labels print and the selector shows.
#include <string>

#include "platform/host_files_impl.h"

namespace pxr {

std::string HostFiles::host_name(const char* path) {
    int drive = current_drive_;
    if (path != nullptr) {
        drive_prefix(path, &drive);
    }
    if (path == nullptr || !drive_online(drive)) {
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
