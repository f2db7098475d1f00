#include "platform/host_paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace pxr {

std::vector<DosNameEntry> list_short_names(const std::string& host_directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(host_directory.c_str());
    if (dir == nullptr) {
        return {};
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(std::move(name));
        }
    }
    closedir(dir);
    return assign_short_names(std::move(names));
}

std::string match_component(const std::string& host_directory, const std::string& component) {
    if (component.empty() || component == "." || component == "..") {
        return std::string();
    }
    struct stat info {};
    if (lstat((host_directory + "/" + component).c_str(), &info) == 0) {
        return component;
    }
    std::vector<DosNameEntry> entries = list_short_names(host_directory);
    std::string upper = upper_ascii(component);
    for (const DosNameEntry& entry : entries) {
        if (entry.dos_name == upper) {
            return entry.host_name;
        }
    }
    for (const DosNameEntry& entry : entries) {
        if (strcasecmp(entry.host_name.c_str(), component.c_str()) == 0) {
            return entry.host_name;
        }
    }
    return std::string();
}

std::string short_name_of(const std::string& host_directory, const std::string& host_name) {
    for (const DosNameEntry& entry : list_short_names(host_directory)) {
        if (entry.host_name == host_name) {
            return entry.dos_name;
        }
    }
    return std::string();
}

std::string join_host_path(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& part : parts) {
        if (path.empty() || path.back() != '/') {
            path.push_back('/');
        }
        path += part;
    }
    return path.empty() ? std::string("/") : path;
}

}  // namespace pxr
