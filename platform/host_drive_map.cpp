// The drive map of a run: C: is the host root, other letters come from PXR_DRIVES.
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/host_files.h"

namespace pxr {

namespace {

// Drives are numbered from A = 0.
constexpr int DRIVE_C = 2;

std::string host_current_directory() {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string("/") : cwd.string();
}

void add_drives_from(const std::string& setting, DriveMap* map) {
    size_t start = 0;
    // After a trailing ';' the start equals the size, which yields one last empty item that the
    // length test below drops.
    while (start <= setting.size()) {
        size_t end = setting.find(';', start);
        std::string item = setting.substr(start, end == std::string::npos ? end : end - start);
        // An item needs a letter, '=' and at least one character of path; others are skipped
        // silently. "d=games" sets drive 3 to the folder "games" below the current directory.
        if (item.size() >= 3 && item[1] == '=' &&
            std::isalpha(static_cast<unsigned char>(item[0]))) {
            int drive = std::toupper(static_cast<unsigned char>(item[0])) - 'A';
            std::error_code error;
            std::filesystem::path dir = std::filesystem::absolute(item.substr(2), error);
            // C: stays at the host root whatever the setting says. When a letter occurs twice, the
            // later folder replaces the earlier one.
            if (drive != DRIVE_C && !error) {
                map->roots[drive] = dir.lexically_normal().string();
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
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
    return map;
}

}  // namespace pxr
