// The DOS place of a file named by its host path (HostFiles::enter_folder_of): which drive and
// folder hold it, and the name its folder's listing shows for it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/host_files_impl.h"

namespace pxr {

namespace {

// The path made absolute from the process's working folder, "." and ".." taken out as
// written (a folder reached through a link is named as the user named it).
std::string absolute_path(const std::string& host_path) {
    std::filesystem::path path(host_path);
    if (path.is_relative()) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer) == nullptr) {
            return std::string();
        }
        path = std::filesystem::path(buffer) / path;
    }
    return path.lexically_normal().string();
}

// The names of the folders from root down to folder; none when folder is not root or below it.
std::optional<std::vector<std::string>> parts_below(const std::string& root,
                                                    const std::string& folder) {
    std::filesystem::path base = std::filesystem::path(root).lexically_normal();
    std::filesystem::path relative = std::filesystem::path(folder).lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..") {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    for (const auto& part : relative) {
        if (part != "." && !part.empty()) {
            parts.push_back(part.string());
        }
    }
    return parts;
}

}  // namespace

bool HostFiles::enter_folder_of(const std::string& host_path, std::string* listed_name) {
    std::string absolute = absolute_path(host_path);
    struct stat info {};
    if (absolute.empty() || lstat(absolute.c_str(), &info) != 0) {
        note_failure(absolute.empty() ? ENOENT : errno);
        return false;
    }
    std::filesystem::path path(absolute);
    std::string folder = path.parent_path().string();
    std::string name = path.filename().string();
    int best = -1;
    std::vector<std::string> best_parts;
    size_t best_depth = 0;
    for (const auto& [drive, d] : drives_) {
        std::optional<std::vector<std::string>> parts = parts_below(d.root, folder);
        size_t depth = std::filesystem::path(d.root).lexically_normal().string().size();
        if (parts && drive_online(drive) && (best < 0 || depth > best_depth)) {
            best = drive;
            best_parts = *parts;
            best_depth = depth;
        }
    }
    if (best < 0 || name.empty()) {
        note_failure(DOS_ERR_PATH_NOT_FOUND, "on no drive");
        return false;
    }
    if (access(folder.c_str(), R_OK | X_OK) != 0) {
        note_failure(errno);
        return false;
    }
    std::string listed = names_.short_name_of(folder, name);
    if (listed.empty()) {
        note_failure(ENOENT);
        return false;
    }
    current_drive_ = best;
    drives_[best].current = best_parts;
    *listed_name = listed;
    return true;
}

}  // namespace pxr
