// The host's mount table, as the kernel lists it in /proc/self/mountinfo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pxr {

// One mounted file system, its fields unescaped (a blank in a path is "\040" in the table).
struct MountEntry {
    uint32_t id = 0;
    uint32_t major = 0;  // of the device the file system reports (st_dev)
    uint32_t minor = 0;
    std::string mount_point;
    std::string type;    // "vfat", "tmpfs", ...
    std::string source;  // "/dev/sdb1", or what the mount was given
};

// The entries in the order of the table, which is the order of mounting: the last entry is
// the file system mounted most recently. Empty when the table cannot be read.
std::vector<MountEntry> read_mount_table(const std::string& path);

// A field of the table or a udev link name with its escapes replaced: "\ooo" (octal) and
// "\xHH" (hexadecimal).
std::string unescape_mount_text(const std::string& text);

}  // namespace pxr
