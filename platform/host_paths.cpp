/*
 * Turns the names a DOS program uses into names of entries in host folders, and back, keeping one
 * table of short names for each folder. A table is reached by the folder's device and inode or by
 * its path, both leading to the same object. Lookups reuse a table while the folder's modification
 * time is unchanged, and read the folder again when the answer found could be out of date. Names
 * that a listing has shown are also bound to the identity of their file, so a different file that
 * takes the name is not opened in its place.
 */
#include "platform/host_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace pxr {

namespace {

// lstat does not follow links, so a symbolic link whose target is gone still counts as an entry.
bool entry_exists(const std::string& host_directory, const std::string& name) {
    struct stat info {};
    return lstat((host_directory + "/" + name).c_str(), &info) == 0;
}

}  // namespace

// A file system may give the inode number of a deleted file to a new one; the time of birth then
// tells the two apart. Where either side has no such time, device and inode alone decide.
bool FileIdentity::same_file(const FileIdentity& other) const {
    if (device != other.device || inode != other.inode) {
        return false;
    }
    return !born_known || !other.born_known ||
           (born_seconds == other.born_seconds && born_nanoseconds == other.born_nanoseconds);
}

bool identity_of(int directory, const char* name, int flags, FileIdentity* out,
                 struct statx* info) {
    struct statx found {};
    // On failure neither output is touched.
    if (statx(directory, name, flags, STATX_BASIC_STATS | STATX_BTIME, &found) != 0) {
        return false;
    }
    out->device = makedev(found.stx_dev_major, found.stx_dev_minor);
    out->inode = found.stx_ino;
    // The mask says which fields the file system really supplied, so a time of birth it does not
    // keep is marked unknown instead of being read as a time.
    out->born_known = (found.stx_mask & STATX_BTIME) != 0;
    out->born_seconds = out->born_known ? found.stx_btime.tv_sec : 0;
    out->born_nanoseconds = out->born_known ? found.stx_btime.tv_nsec : 0;
    if (info != nullptr) {
        *info = found;
    }
    return true;
}

// Finds the table by the folder's identity first, so that two paths to one folder share it; then
// by path, for a folder that was replaced; and makes an empty one when neither is known. Both maps
// lead to the returned table afterwards.
HostNames::KeptFolder& HostNames::table_for(const std::string& host_directory,
                                            const struct stat& info) {
    FolderKey key{info.st_dev, info.st_ino};
    auto by_identity = folders_.find(key);
    if (by_identity != folders_.end()) {
        // The path may have led to another folder's table until now, so it is bound anew even
        // though the table itself was found.
        by_path_[host_directory] = by_identity->second;
        return *by_identity->second;
    }
    std::shared_ptr<KeptFolder> table;
    auto by_path = by_path_.find(host_directory);
    if (by_path != by_path_.end()) {
        // Another folder has taken the place of the one this path reached: it takes the
        // path's table, the folder that was there keeps a copy of its own.
        table = by_path->second;
        // The copy has to be made while the table still carries the old device and inode, which
        // are overwritten below. The table then counts as unread, because its modification time
        // was that of the other folder.
        folders_[{table->device, table->inode}] = std::make_shared<KeptFolder>(*table);
        table->read = false;
    } else {
        table = std::make_shared<KeptFolder>();
    }
    table->device = info.st_dev;
    table->inode = info.st_ino;
    folders_[key] = table;
    by_path_[host_directory] = table;
    return *table;
}

// Gives the folder's table without reading its entries, so the names in it may be old, or none at
// all for a folder seen for the first time. Null when the folder cannot be reached.
HostNames::KeptFolder* HostNames::known(const std::string& host_directory) {
    struct stat info {};
    if (stat(host_directory.c_str(), &info) != 0) {
        return nullptr;
    }
    return &table_for(host_directory, info);
}

// Reads the folder whatever its modification time says, and records that time for later lookups.
HostNames::KeptFolder* HostNames::refreshed(const std::string& host_directory) {
    DIR* dir = opendir(host_directory.c_str());
    if (dir == nullptr) {
        return nullptr;
    }
    // The time is taken before the entries, so that a change made while they are read
    // leaves a time that differs from the one kept.
    struct stat info {};
    // Taking the identity from the open folder, not from its path, ties the names read to the
    // right table even if the path is given to another folder meanwhile.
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
    KeptFolder& folder = table_for(host_directory, info);
    folder.aliases.update(names);
    folder.modified_seconds = info.st_mtim.tv_sec;
    folder.modified_nanoseconds = info.st_mtim.tv_nsec;
    folder.read = true;
    return &folder;
}

// Gives the table without reading when the folder's time is exactly the one kept, otherwise reads
// it. A folder that cannot be reached also counts as just read, which keeps callers from trying
// once more.
HostNames::KeptFolder* HostNames::kept(const std::string& host_directory, bool* just_read) {
    struct stat info {};
    if (stat(host_directory.c_str(), &info) != 0) {
        *just_read = true;
        return nullptr;
    }
    KeptFolder& folder = table_for(host_directory, info);
    // Times are compared for equality, not order, since a folder's time can also be set back.
    if (folder.read && folder.modified_seconds == info.st_mtim.tv_sec &&
        folder.modified_nanoseconds == info.st_mtim.tv_nsec) {
        *just_read = false;
        return &folder;
    }
    *just_read = true;
    return refreshed(host_directory);
}

std::vector<DosNameEntry> HostNames::list(const std::string& host_directory) {
    KeptFolder* folder = refreshed(host_directory);
    if (folder == nullptr) {
        return std::vector<DosNameEntry>();
    }
    // Listed names whose entry has left the folder are forgotten here, so a later file under such
    // a name is not measured against the identity of the old one.
    for (auto it = folder->listed.begin(); it != folder->listed.end();) {
        bool gone = folder->aliases.dos_name_of(it->second.host_name).empty();
        it = gone ? folder->listed.erase(it) : std::next(it);
    }
    return folder->aliases.entries();
}

void HostNames::note_listed(const std::string& host_directory,
                            const std::vector<std::pair<std::string, ListedEntry>>& shown) {
    KeptFolder* folder = known(host_directory);
    if (folder == nullptr) {
        return;
    }
    // A name shown before takes the entry of the newer listing; names that this one did not show
    // are kept.
    for (const auto& [dos_name, entry] : shown) {
        folder->listed[dos_name] = entry;
    }
}

void HostNames::note_created(const std::string& host_directory, const std::string& host_name,
                             const FileIdentity& identity) {
    KeptFolder* folder = known(host_directory);
    if (folder == nullptr) {
        return;
    }
    // A file created anew under a listed name has another identity, and without this update
    // match_in would report it as replaced. Names that were not listed carry no identity and need
    // nothing.
    for (auto& [dos_name, entry] : folder->listed) {
        if (entry.host_name == host_name) {
            entry.identity = identity;
        }
    }
}

void HostNames::note_renamed(const std::string& old_directory, const std::string& old_host_name,
                             const std::string& new_directory, const std::string& new_host_name,
                             const std::string& dos_name) {
    KeptFolder* from = known(old_directory);
    if (from == nullptr) {
        return;
    }
    ListedEntry moved;
    bool was_listed = false;
    // The entry is taken out before the target folder is looked at: on a rename within one folder
    // both pointers lead to the same table, and erasing later could remove the new entry.
    for (auto it = from->listed.begin(); it != from->listed.end();) {
        if (it->second.host_name == old_host_name) {
            moved = it->second;
            was_listed = true;
            it = from->listed.erase(it);
        } else {
            ++it;
        }
    }
    KeptFolder* to = known(new_directory);
    // The short name is not handed over when the target folder already uses it, be it for an entry
    // that is there or for one that has gone. The old listing has been dropped by then in either
    // case.
    if (to == nullptr || to->aliases.alias_of_gone_entry(dos_name) ||
        !to->aliases.host_name_of(dos_name).empty()) {
        return;
    }
    to->aliases.promise(new_host_name, dos_name);
    if (was_listed) {
        // A rename leaves the file itself the same, so its identity is carried over and only the
        // host name changes.
        moved.host_name = new_host_name;
        to->listed[dos_name] = moved;
    }
}

bool HostNames::names_gone_entry(const std::string& host_directory, const std::string& dos_name) {
    bool just_read = false;
    KeptFolder* folder = kept(host_directory, &just_read);
    // Only a yes from a kept table is checked by a fresh read, because the entry may have come
    // back since; a no is taken as it stands.
    if (folder != nullptr && !just_read && folder->aliases.alias_of_gone_entry(dos_name)) {
        folder = refreshed(host_directory);
    }
    return folder != nullptr && folder->aliases.alias_of_gone_entry(dos_name);
}

// Tries the ways a component can name an entry, strongest first: a listed name, a short name, the
// exact host name, then a host name in another case. Only a component without lower-case letters
// can be a listed name or the alias of a gone entry. The trusted flag tells the caller whether the
// answer may stand without a fresh read of the folder.
std::string HostNames::match_in(const KeptFolder* folder, const std::string& host_directory,
                                const std::string& component, bool* trusted, NoMatch* why) const {
    std::string upper = upper_ascii(component);
    bool upper_case = component == upper;
    *why = NoMatch::missing;
    if (folder != nullptr && upper_case) {
        auto listed = folder->listed.find(upper);
        if (listed != folder->listed.end()) {
            // A name a listing showed: that entry, the same file, or nothing.
            *trusted = true;
            FileIdentity now;
            std::string path = host_directory + "/" + listed->second.host_name;
            // With no flags the identity is that of the file a symbolic link leads to, not of the
            // link.
            if (!identity_of(AT_FDCWD, path.c_str(), 0, &now)) {
                return std::string();
            }
            if (!now.same_file(listed->second.identity)) {
                *why = NoMatch::replaced;
                return std::string();
            }
            return listed->second.host_name;
        }
    }
    const FolderAliases* aliases = folder != nullptr ? &folder->aliases : nullptr;
    std::string by_short_name = aliases != nullptr ? aliases->host_name_of(upper) : std::string();
    if (!by_short_name.empty() && upper_case) {
        // A short name keeps naming its entry while that entry is there.
        *trusted = entry_exists(host_directory, by_short_name);
        return by_short_name;
    }
    if (aliases != nullptr && upper_case && aliases->alias_of_gone_entry(upper)) {
        // The alias of an entry that has gone names nothing, even a host file spelt like it;
        // only a fresh read can tell whether its entry came back.
        *trusted = false;
        return std::string();
    }
    if (entry_exists(host_directory, component)) {
        // An upper-case name could be the short name of an entry the table has not seen yet.
        *trusted = component != upper;
        return component;
    }
    // An upper-case short name has returned above, so a short name found here was typed with
    // lower-case letters and comes second to a host file spelt exactly so. Without a table there
    // is nothing more to search, and a fresh read would not help.
    if (!by_short_name.empty() || aliases == nullptr) {
        *trusted = aliases == nullptr || entry_exists(host_directory, by_short_name);
        return by_short_name;
    }
    // A name in another case, or none: an entry the table has not seen yet may answer.
    *trusted = false;
    // When several entries differ only in case, the first in the table's order answers.
    for (const DosNameEntry& entry : aliases->entries()) {
        if (strcasecmp(entry.host_name.c_str(), component.c_str()) == 0) {
            return entry.host_name;
        }
    }
    return std::string();
}

// Looks the component up at most twice: in the kept table and, if that answer is not to be
// trusted, in one just read. An empty component, "." and ".." match nothing, so they have to be
// resolved before this call.
std::string HostNames::match_component(const std::string& host_directory,
                                       const std::string& component, NoMatch* why) {
    NoMatch reason = NoMatch::missing;
    if (component.empty() || component == "." || component == "..") {
        if (why != nullptr) {
            *why = reason;
        }
        return std::string();
    }
    bool just_read = false;
    KeptFolder* folder = kept(host_directory, &just_read);
    bool trusted = true;
    std::string name = match_in(folder, host_directory, component, &trusted, &reason);
    // If the fresh read fails, match_in gets no table and can still find an entry spelt exactly
    // like the component.
    if (!trusted && !just_read) {
        name = match_in(refreshed(host_directory), host_directory, component, &trusted, &reason);
    }
    if (why != nullptr) {
        *why = reason;
    }
    return name;
}

std::string HostNames::short_name_of(const std::string& host_directory,
                                     const std::string& host_name) {
    bool just_read = false;
    KeptFolder* folder = kept(host_directory, &just_read);
    if (folder != nullptr && !just_read) {
        std::string kept_name = folder->aliases.dos_name_of(host_name);
        // A kept short name is given out only while its entry is still there; a name that the
        // table lacks, such as that of a file made since, leads to one fresh read.
        if (!kept_name.empty() && entry_exists(host_directory, host_name)) {
            return kept_name;
        }
        folder = refreshed(host_directory);
    }
    return folder == nullptr ? std::string() : folder->aliases.dos_name_of(host_name);
}

std::string join_host_path(const std::string& root, const std::vector<std::string>& parts) {
    std::string path = root;
    for (const std::string& part : parts) {
        // Adds a slash only where none stands: "/" with "a" and "b" gives "/a/b", and "/srv/" with
        // "x" gives "/srv/x". An empty root acts as "/", with or without parts.
        if (path.empty() || path.back() != '/') {
            path.push_back('/');
        }
        path += part;
    }
    return path.empty() ? std::string("/") : path;
}

}  // namespace pxr
