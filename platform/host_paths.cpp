#include "platform/host_paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace pxr {

FolderAliases* HostNames::refreshed(const std::string& host_directory) {
    DIR* dir = opendir(host_directory.c_str());
    if (dir == nullptr) {
        return nullptr;
    }
    struct stat info {};
    if (fstat(dirfd(dir), &info) != 0) {
        closedir(dir);
        return nullptr;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(std::move(name));
        }
    }
    closedir(dir);
    FolderAliases& folder = folders_[{info.st_dev, info.st_ino}];
    folder.update(names);
    return &folder;
}

std::vector<DosNameEntry> HostNames::list(const std::string& host_directory) {
    FolderAliases* folder = refreshed(host_directory);
    return folder == nullptr ? std::vector<DosNameEntry>() : folder->entries();
}

std::string HostNames::match_component(const std::string& host_directory,
                                       const std::string& component) {
    if (component.empty() || component == "." || component == "..") {
        return std::string();
    }
    FolderAliases* folder = refreshed(host_directory);
    std::string upper = upper_ascii(component);
    std::string by_short_name = folder != nullptr ? folder->host_name_of(upper) : std::string();
    if (!by_short_name.empty() && component == upper) {
        return by_short_name;
    }
    struct stat info {};
    if (lstat((host_directory + "/" + component).c_str(), &info) == 0) {
        return component;
    }
    if (!by_short_name.empty() || folder == nullptr) {
        return by_short_name;
    }
    for (const DosNameEntry& entry : folder->entries()) {
        if (strcasecmp(entry.host_name.c_str(), component.c_str()) == 0) {
            return entry.host_name;
        }
    }
    return std::string();
}

std::string HostNames::short_name_of(const std::string& host_directory,
                                     const std::string& host_name) {
    FolderAliases* folder = refreshed(host_directory);
    return folder == nullptr ? std::string() : folder->dos_name_of(host_name);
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
