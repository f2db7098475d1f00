// The drive map of a run: C: is the host root, other letters come from PXR_DRIVES.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/host_files.h"
#include "platform/setting_lists.h"

namespace pxr {

namespace {

// Drives are numbered from A = 0.
constexpr int DRIVE_C = 2;

std::string host_current_directory() {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string("/") : cwd.string();
}

// A letter maps a folder, or follows the removable medium ("removable" in any case; a folder
// of that name is "./removable"). C: stays the host root.
void add_drive(int drive, const std::string& setting, DriveMap* map) {
    if (drive == DRIVE_C) {
        return;
    }
    map->roots.erase(drive);
    map->removable.erase(drive);
    if (strcasecmp(setting.c_str(), "removable") == 0) {
        map->removable.insert(drive);
        return;
    }
    std::error_code error;
    std::filesystem::path dir = std::filesystem::absolute(setting, error);
    if (!error) {
        map->roots[drive] = dir.lexically_normal().string();
    }
}

void add_drives_from(const std::string& setting, DriveMap* map) {
    for (const std::string& item : split_list(setting, ';')) {
        if (item.size() >= 3 && item[1] == '=' &&
            std::isalpha(static_cast<unsigned char>(item[0]))) {
            int drive = std::toupper(static_cast<unsigned char>(item[0])) - 'A';
            add_drive(drive, item.substr(2), map);
        }
    }
}

}  // namespace

DriveMap drive_map_from_environment() {
    DriveMap map;
    map.roots[DRIVE_C].assign(1, '/');
    map.current_drive = DRIVE_C;
    map.initial_host_directory = host_current_directory();
    const char* drives = std::getenv("PXR_DRIVES");
    if (drives != nullptr) {
        add_drives_from(drives, &map);
    }
    map.media = media_source_from_environment();
    return map;
}

}  // namespace pxr
