/*
 * Finds a DOS-style volume label for a host directory. The directory's device number leads through
 * the mount table to a mount source, and the by-label folder is searched for an entry that
 * resolves to the same device or the same source path. A drive left without a label can take its
 * folder's name when its root is a medium's mount point.
 */
#include "platform/host_volume.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <vector>

#include "platform/host_mounts.h"

namespace pxr {

namespace {

constexpr size_t LABEL_LENGTH = 11;

// The mount source of the file system whose device is `device`, or "".
std::string mount_source(dev_t device, const std::string& mountinfo_path) {
    std::vector<MountEntry> table = read_mount_table(mountinfo_path);
    auto found = std::find_if(table.begin(), table.end(), [device](const MountEntry& entry) {
        return entry.major == major(device) && entry.minor == minor(device);
    });
    return found != table.end() ? found->source : std::string();
}

// Resolves symbolic links, so that two names of one device compare equal; empty on failure.
std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

// Cuts after 11 bytes, turns unsuitable bytes into underscores and raises a to z: "my.disk 2024"
// gives "MY_DISK 202". A two-byte UTF-8 letter becomes two underscores.
std::string dos_label(const std::string& label) {
    std::string out;
    for (char c : label) {
        if (out.size() == LABEL_LENGTH) {
            break;
        }
        unsigned char u = static_cast<unsigned char>(c);
        bool plain = u >= 0x20 && u < 0x7F && c != '.' && c != '\\' && c != '/' && c != '*' &&
                     c != '?' && c != ':';
        char shown = plain ? c : '_';
        out.push_back((shown >= 'a' && shown <= 'z') ? static_cast<char>(shown - 32) : shown);
    }
    return out;
}

}  // namespace

std::string host_volume_label(const std::string& directory, const std::string& mountinfo_path,
                              const std::string& by_label_directory) {
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0) {
        return std::string();
    }
    std::string source = mount_source(info.st_dev, mountinfo_path);
    // A source that is no path ("tmpfs", "CARD_0417") names no device.
    std::string source_real =
        source.empty() || source[0] != '/' ? std::string() : real_path(source);
    DIR* labels = opendir(by_label_directory.c_str());
    if (labels == nullptr) {
        return std::string();
    }
    std::string found;
    while (dirent* entry = readdir(labels)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string link = by_label_directory + "/" + name;
        struct stat target {};
        // st_rdev is the device that the entry stands for, while st_dev is the device on which the
        // directory lies.
        bool same_device = stat(link.c_str(), &target) == 0 && S_ISBLK(target.st_mode) &&
                           target.st_rdev == info.st_dev;
        // The check for an empty source keeps a broken link, whose real path is also empty, from
        // matching.
        bool same_source = !source_real.empty() && real_path(link) == source_real;
        if (same_device || same_source) {
            found = dos_label(unescape_mount_text(name));
            // Leaves the loop instead of returning, so that the directory is closed.
            break;
        }
    }
    closedir(labels);
    return found;
}

std::string drive_volume_label(const std::string& root, const MediaSource& media) {
    std::string label = host_volume_label(root, media.mount_table, media.labels);
    if (!label.empty() || root.empty() || !is_medium_mount_point(root, media)) {
        return label;
    }
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, which takes the whole name.
    return dos_label(root.substr(root.rfind('/') + 1));
}

}  // namespace pxr
