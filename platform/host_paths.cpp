/*
 * Resolves DOS names against host folders with one table of short names per folder, found by
 * device and inode. A lookup takes the table through kept(), which reads the folder again only
 * when its modification time moved. match_in() then answers from that table and checks the answer
 * against the disk, and match_component() retries once on a fresh read when the answer is in
 * doubt. list() reads the folder every time.
 */
#include "platform/host_paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace pxr {

namespace {

bool entry_exists(const std::string& host_directory, const std::string& name) {
    struct stat info {};
    // lstat() does not follow links, so a symbolic link whose target is gone still counts as an
    // entry, just as readdir() lists it.
    return lstat((host_directory + "/" + name).c_str(), &info) == 0;
}

}  // namespace

FolderAliases* HostNames::refreshed(const std::string& host_directory) {
    DIR* dir = opendir(host_directory.c_str());
    if (dir == nullptr) {
        return nullptr;
    }
    // The time is taken before the entries, so that a change made while they are read
    // leaves a time that differs from the one kept.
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
    ++folder_reads_;
    // The key comes from the open directory itself, so the entries read and the table they go into
    // belong to the same folder even if the path is renamed meanwhile. An existing table is
    // updated, not replaced, which lets earlier short names stay in force.
    KeptFolder& folder = folders_[{info.st_dev, info.st_ino}];
    folder.aliases.update(names);
    folder.modified_seconds = info.st_mtim.tv_sec;
    folder.modified_nanoseconds = info.st_mtim.tv_nsec;
    folder.read = true;
    // The pointer stays good while other folders are added, since std::map does not move its
    // elements.
    return &folder.aliases;
}

FolderAliases* HostNames::kept(const std::string& host_directory, bool* just_read) {
    struct stat info {};
    if (stat(host_directory.c_str(), &info) != 0) {
        *just_read = true;
        return nullptr;
    }
    auto found = folders_.find({info.st_dev, info.st_ino});
    // Both parts of the time must be equal; a time that went backwards also causes a new read.
    if (found != folders_.end() && found->second.read &&
        found->second.modified_seconds == info.st_mtim.tv_sec &&
        found->second.modified_nanoseconds == info.st_mtim.tv_nsec) {
        *just_read = false;
        return &found->second.aliases;
    }
    *just_read = true;
    return refreshed(host_directory);
}

std::vector<DosNameEntry> HostNames::list(const std::string& host_directory) {
    FolderAliases* folder = refreshed(host_directory);
    return folder == nullptr ? std::vector<DosNameEntry>() : folder->entries();
}

std::string HostNames::match_in(const FolderAliases* folder, const std::string& host_directory,
                                const std::string& component, bool* trusted) const {
    std::string upper = upper_ascii(component);
    std::string by_short_name = folder != nullptr ? folder->host_name_of(upper) : std::string();
    // With photo.jpg holding PHOTO.JPG and a later host file really called PHOTO.JPG, the
    // component "PHOTO.JPG" ends here and gives photo.jpg. Testing the exact host name first would
    // switch files under the caller.
    if (!by_short_name.empty() && component == upper) {
        // A short name keeps naming its entry while that entry is there.
        *trusted = entry_exists(host_directory, by_short_name);
        return by_short_name;
    }
    if (entry_exists(host_directory, component)) {
        // An upper-case name could be the short name of an entry the table has not seen yet.
        *trusted = component != upper;
        return component;
    }
    // Reached with a short name typed in lower or mixed case, such as "holida~1.png", or without a
    // table, where the result is "".
    if (!by_short_name.empty() || folder == nullptr) {
        *trusted = folder == nullptr || entry_exists(host_directory, by_short_name);
        return by_short_name;
    }
    // A name in another case, or none: an entry the table has not seen yet may answer.
    *trusted = false;
    // Entries come in bytewise order, so among names differing only in case the first one in that
    // order wins.
    for (const DosNameEntry& entry : folder->entries()) {
        if (strcasecmp(entry.host_name.c_str(), component.c_str()) == 0) {
            return entry.host_name;
        }
    }
    return std::string();
}

std::string HostNames::match_component(const std::string& host_directory,
                                       const std::string& component) {
    if (component.empty() || component == "." || component == "..") {
        return std::string();
    }
    bool just_read = false;
    FolderAliases* folder = kept(host_directory, &just_read);
    bool trusted = true;
    std::string name = match_in(folder, host_directory, component, &trusted);
    // A table read by this very call is already as fresh as it can be, so a second read is made
    // only for a kept one. The flag is not looked at again, which limits the work to one retry.
    if (!trusted && !just_read) {
        name = match_in(refreshed(host_directory), host_directory, component, &trusted);
    }
    return name;
}

std::string HostNames::short_name_of(const std::string& host_directory,
                                     const std::string& host_name) {
    bool just_read = false;
    FolderAliases* folder = kept(host_directory, &just_read);
    if (folder != nullptr && !just_read) {
        std::string kept_name = folder->dos_name_of(host_name);
        // The table alone is not enough: the entry may have been deleted without the folder's time
        // moving.
        if (!kept_name.empty() && entry_exists(host_directory, host_name)) {
            return kept_name;
        }
        folder = refreshed(host_directory);
    }
    return folder == nullptr ? std::string() : folder->dos_name_of(host_name);
}

// A slash is added only where one is missing: "/" with "a" and "b" gives "/a/b", not "//a/b". An
// empty root with no parts gives "/".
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
