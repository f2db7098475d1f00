// Removable media as the host mounts them: SD cards, USB sticks and discs that the desktop
// mounts under a folder of their own (/media/USER/CARD_0417, /run/media/USER/EOS_DIGITAL), and
// file systems whose block device the kernel marks removable or that sit on USB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_mounts.h"

namespace pxr {

// Where the host says what is mounted and what its devices are.
struct MediaSource {
    std::vector<std::string> roots;  // a file system mounted below one of them is a medium
    std::string mount_table = "/proc/self/mountinfo";
    std::string sysfs = "/sys";
    std::string labels = "/dev/disk/by-label";
};

// The mount roots from PXR_MEDIA_ROOTS (a colon-separated list), else /media/USER,
// /run/media/USER and /media for the user running the program.
MediaSource media_source_from_environment();
// The roots as a user reads them: "/media/me, /run/media/me, /media".
std::string media_roots_text(const MediaSource& media);

// One mounted medium. Mount numbers are used again after an unmount, so a medium is told
// apart by its mount number, its device and its mount point together.
struct MountedMedium {
    uint32_t mount_id = 0;
    uint32_t major = 0;
    uint32_t minor = 0;
    std::string mount_point;  // "" for none

    bool present() const { return !mount_point.empty(); }
    bool operator==(const MountedMedium&) const = default;
};

// True when the entry is a removable medium: mounted below a mount root, or on a block device
// that the kernel marks removable or that sits on USB. The root file system and the mount
// roots themselves never are.
bool is_medium(const MountEntry& entry, const MediaSource& media);
// The medium mounted most recently; none when no medium is mounted.
MountedMedium newest_medium(const MediaSource& media);
// True when that medium is still mounted where it was.
bool medium_mounted(const MountedMedium& medium, const MediaSource& media);
// True when a medium is mounted exactly at the folder.
bool is_medium_mount_point(const std::string& folder, const MediaSource& media);

}  // namespace pxr
