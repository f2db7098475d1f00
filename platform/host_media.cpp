/*
 * Decides which mounted file systems count as removable media, and looks up the newest one, a
 * remembered one or the one at a folder. A MediaSource carries the mount roots and the paths of
 * the mount table and sysfs into these queries. The queries keep no state between calls: each
 * lookup reads the mount table again. A caller can keep the result of newest_medium and pass it to
 * medium_mounted later to learn whether it is still there.
 */
#include "platform/host_media.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/setting_lists.h"

namespace pxr {

namespace {

// The password entry of the effective user comes first, USER is the fallback, and "" means neither
// is known. pw_name points into the local buffer, so it must be copied into the returned string.
std::string user_name() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}

std::vector<std::string> split_roots(const std::string& text) {
    std::vector<std::string> roots;
    for (std::string root : split_list(text, ':')) {
        // "/media//" becomes "/media", while "/" stays whole. below and is_medium compare roots as
        // text, so a trailing slash would spoil the match.
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        if (!root.empty()) {
            roots.push_back(root);
        }
    }
    return roots;
}

// Matches whole path components: "/media/me" is below "/media", but "/mediaset/x" and "/media"
// itself are not.
bool below(const std::string& path, const std::string& root) {
    if (root == "/") {
        return path.size() > 1 && path[0] == '/';
    }
    return path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

bool flag_file_set(const std::string& path) {
    std::ifstream in(path);
    // A file that is missing or empty fails the read and counts as not set.
    char c = '0';
    return in >> c && c == '1';
}

// The kernel's view of the block device: /sys/dev/block/8:17 leads to its folder in the
// device tree (.../usb2/2-1/.../block/sdb/sdb1); a partition's disk is the folder above it.
bool removable_block_device(uint32_t major, uint32_t minor, const std::string& sysfs) {
    if (major == 0) {
        return false;  // no block device (tmpfs, network and other virtual file systems)
    }
    std::string device =
        real_path(sysfs + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
    if (device.empty()) {
        return false;
    }
    if (device.find("/usb") != std::string::npos) {
        return true;
    }
    // For a partition such as sdb1 the flag is found in the folder of sdb; for a whole disk the
    // first test finds it.
    std::string disk = device.substr(0, device.rfind('/'));
    return flag_file_set(device + "/removable") || flag_file_set(disk + "/removable");
}

}  // namespace

MediaSource media_source_from_environment() {
    MediaSource media;
    const char* roots = std::getenv("PXR_MEDIA_ROOTS");
    if (roots != nullptr) {
        // The variable replaces the default roots entirely; set but empty, it leaves no roots, and
        // only the device test finds media.
        media.roots = split_roots(roots);
        return media;
    }
    std::string user = user_name();
    if (!user.empty() && user.find('/') == std::string::npos) {
        media.roots = {"/media/" + user, "/run/media/" + user};
    }
    media.roots.push_back("/media");
    return media;
}

std::string media_roots_text(const MediaSource& media) {
    std::string text;
    for (const std::string& root : media.roots) {
        text += (text.empty() ? "" : ", ") + root;
    }
    return text;
}

bool is_medium(const MountEntry& entry, const MediaSource& media) {
    if (entry.mount_point == "/" || entry.mount_point.empty()) {
        return false;
    }
    bool below_a_root = false;
    // The loop does not stop at the first root the entry is below, because a later root may equal
    // the mount point and must win.
    for (const std::string& root : media.roots) {
        if (entry.mount_point == root) {
            return false;  // the folder that holds the media (/media/USER below /media)
        }
        below_a_root = below_a_root || below(entry.mount_point, root);
    }
    return below_a_root || removable_block_device(entry.major, entry.minor, media.sysfs);
}

MountedMedium newest_medium(const MediaSource& media) {
    MountedMedium newest;
    for (const MountEntry& entry : read_mount_table(media.mount_table)) {
        if (is_medium(entry, media)) {
            // Each match replaces the one before, so the last in table order is returned; without
            // a match, present() is false.
            newest = MountedMedium{entry.id, entry.major, entry.minor, entry.mount_point};
        }
    }
    return newest;
}

bool medium_mounted(const MountedMedium& medium, const MediaSource& media) {
    std::vector<MountEntry> table = read_mount_table(media.mount_table);
    return medium.present() &&
           std::any_of(table.begin(), table.end(), [&](const MountEntry& entry) {
               return MountedMedium{entry.id, entry.major, entry.minor, entry.mount_point} ==
                      medium;
           });
}

bool is_medium_mount_point(const std::string& folder, const MediaSource& media) {
    std::vector<MountEntry> table = read_mount_table(media.mount_table);
    return std::any_of(table.begin(), table.end(), [&](const MountEntry& entry) {
        return entry.mount_point == folder && is_medium(entry, media);
    });
}

}  // namespace pxr
