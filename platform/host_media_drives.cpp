// The drives of the host file layer that follow the removable medium (see host_files.h), and
// what a drive letter stands for.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host_files_impl.h"
#include "platform/host_media.h"
#include "platform/host_volume.h"

namespace pxr {

namespace {

// Why a folder cannot be read, in the host's words; "" when it can.
std::string folder_problem(const std::string& folder, bool* missing) {
    struct stat info {};
    *missing = false;
    if (stat(folder.c_str(), &info) != 0) {
        *missing = errno == ENOENT;
        return std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    if (access(folder.c_str(), R_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    return std::string();
}

}  // namespace

void HostFiles::attach_media(const DriveMap& map) {
    media_ = map.media;
    for (int drive : map.removable) {
        drives_[drive] = HostDrive{};
        drives_[drive].removable = true;
    }
    if (!map.removable.empty()) {
        disk_reset();
    }
}

// The medium found at the last reset is still mounted at the drive's root: the root is on the
// medium's device (a stat, cheap enough for every path the drive resolves).
bool HostFiles::medium_in_place(const HostDrive& drive) const {
    if (!drive.removable) {
        return true;
    }
    struct stat info {};
    return drive.medium.present() && stat(drive.root.c_str(), &info) == 0 &&
           major(info.st_dev) == drive.medium.major && minor(info.st_dev) == drive.medium.minor;
}

void HostFiles::disk_reset() {
    bool looked = false;
    MountedMedium newest;
    for (auto& [number, drive] : drives_) {
        if (!drive.removable) {
            continue;
        }
        if (!looked) {
            newest = newest_medium(media_);
            looked = true;
        }
        bool same = newest == drive.medium;
        drive.medium = newest;
        drive.root = newest.mount_point;
        if (!same || !is_directory(host_directory(number, drive.current))) {
            drive.current.clear();
        }
    }
}

DriveDescription HostFiles::describe_drive(int drive) {
    DriveDescription d;
    d.known = true;
    auto it = drives_.find(drive);
    if (it == drives_.end()) {
        return d;
    }
    const HostDrive& host = it->second;
    d.mapped = true;
    d.removable = host.removable;
    d.folder = host.root;
    if (host.removable) {
        d.media_roots = media_roots_text(media_);
        if (!host.medium.present()) {
            d.reason = "no medium is mounted";
            return d;
        }
        if (!medium_mounted(host.medium, media_) || !medium_in_place(host)) {
            d.reason = "the medium is no longer mounted";
            return d;
        }
    }
    d.reason = folder_problem(host.root, &d.missing);
    d.ready = d.reason.empty();
    return d;
}

std::string HostFiles::volume_label_of(int drive) const {
    const HostDrive& host = drives_.at(drive);
    if (host.removable && !medium_in_place(host)) {
        return std::string();
    }
    return drive_volume_label(host.root, media_);
}

}  // namespace pxr
