// The drive map of a run: C: is the host root, other letters come from PXR_DRIVES.
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/dos_names.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"

namespace pxr {

namespace {

constexpr int DRIVE_C = 2;

std::string host_current_directory() {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string("/") : cwd.string();
}

// The DOS form ("WORK\\PICTURES") of a host directory below the root "/".
std::string dos_form_of_host_directory(const std::string& host_path) {
    std::string text;
    std::vector<std::string> parent;
    for (const std::filesystem::path& element : std::filesystem::path(host_path).relative_path()) {
        std::string part = element.string();
        if (part.empty()) {
            continue;
        }
        std::string shown = short_name_of(join_host_path("/", parent), part);
        text += (text.empty() ? "" : "\\") + (shown.empty() ? upper_ascii(part) : shown);
        parent.push_back(part);
    }
    return text;
}

void add_drives_from(const std::string& setting, DriveMap* map) {
    size_t start = 0;
    while (start <= setting.size()) {
        size_t end = setting.find(';', start);
        std::string item = setting.substr(start, end == std::string::npos ? end : end - start);
        if (item.size() >= 3 && item[1] == '=' &&
            std::isalpha(static_cast<unsigned char>(item[0]))) {
            int drive = std::toupper(static_cast<unsigned char>(item[0])) - 'A';
            std::error_code error;
            std::filesystem::path dir = std::filesystem::absolute(item.substr(2), error);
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
    map.roots[DRIVE_C] = "/";
    map.current_drive = DRIVE_C;
    map.initial_host_directory = host_current_directory();
    map.initial_directory = dos_form_of_host_directory(map.initial_host_directory);
    const char* drives = std::getenv("PXR_DRIVES");
    if (drives != nullptr) {
        add_drives_from(drives, &map);
    }
    return map;
}

}  // namespace pxr
