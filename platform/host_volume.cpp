/*
 * Finds the label of the volume that holds a host directory by matching devices. host_volume_label
 * takes the directory's device number, looks up its mount source, then walks the by-label entries
 * until one leads to the same block device or resolves to the same path. That entry's name,
 * unescaped and cut to DOS form, is the answer. A failed stat, an unreadable label directory or no
 * match gives an empty string, while a missing mount source only rules out the path comparison.
 */
#include "platform/host_volume.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

namespace pxr {

namespace {

constexpr size_t LABEL_LENGTH = 11;

// Mount table fields escape blanks and the like as \ooo (octal); udev label links as \xHH.
int digit_value(char c, int base) {
    // 99 lies above both bases, so a non-digit fails the same test as '8' does in octal.
    int v = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : 99;
    return v < base ? v : -1;
}

// Value of the escape at text[i] ("\xHH" or "\ooo"), or -1 when there is none.
int escape_value(const std::string& text, size_t i) {
    if (text[i] != '\\' || i + 3 >= text.size()) {
        return -1;
    }
    bool hex = text[i + 1] == 'x';
    int base = hex ? 16 : 8;
    // "\x20" has two digits from i + 2, "\040" three from i + 1; both give 32 and end at i + 3.
    size_t first = hex ? i + 2 : i + 1;
    int value = 0;
    for (size_t k = first; k < i + 4; ++k) {
        int d = digit_value(text[k], base);
        if (d < 0) {
            return -1;
        }
        value = value * base + d;
    }
    // Three octal digits reach 511, which no byte holds; such text stays literal.
    return value <= 0xFF ? value : -1;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        int value = escape_value(text, i);
        if (value >= 0) {
            out.push_back(static_cast<char>(value));
            // With the loop's own step this passes all four characters of the escape.
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The mount source of the file system whose device is `device`, or "".
std::string mount_source(dev_t device, const std::string& mountinfo_path) {
    std::ifstream in(mountinfo_path);
    std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, field;
        fields >> id >> parent >> numbers;
        if (numbers != wanted) {
            continue;
        }
        // The number of optional fields before "-" varies, so type and source are found by the
        // separator, not by position.
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        if (fields >> type >> source) {
            return unescape(source);
        }
    }
    return std::string();
}

std::string real_path(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string dos_label(const std::string& label) {
    std::string out;
    for (char c : label) {
        if (out.size() == LABEL_LENGTH) {
            break;
        }
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes are judged singly: "My.Disk" becomes "MY_DISK", and a two-byte UTF-8 letter
        // becomes two underscores.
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
    std::string source_real = source.empty() ? std::string() : real_path(source);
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
        // stat follows the link; st_rdev is the device the node stands for, st_dev would be the
        // file system holding the node.
        bool same_device = stat(link.c_str(), &target) == 0 && S_ISBLK(target.st_mode) &&
                           target.st_rdev == info.st_dev;
        // Some file systems, Btrfs among them, report a device number that is not their block
        // device's. The empty check keeps two failed resolutions from matching.
        bool same_source = !source_real.empty() && real_path(link) == source_real;
        if (same_device || same_source) {
            found = dos_label(unescape(name));
            break;
        }
    }
    closedir(labels);
    return found;
}

}  // namespace pxr
