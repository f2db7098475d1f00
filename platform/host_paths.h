// Host directories seen through DOS names: the run's short names of every folder listed,
// matching one DOS path component to a host entry, and joining host paths.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_names.h"

namespace pxr {

// The short names of the host folders a file layer has looked at, kept for its whole life
// so that a name once shown keeps naming the same host entry. Folders are told apart by
// their device and inode, so that one folder reached by two paths (two drive letters, a
// symbolic link) has one table. A folder is read again only when its modification time says
// it changed, or when what the kept table answers cannot be trusted as it stands (the entry
// it names has gone, or the name is not in it), so that a change made within one tick of the
// host's clock is seen as well. Single-threaded: owned by one file layer.
class HostNames {
  public:
    // The entries of a host folder (without "." and "..") with their short names, in bytewise
    // host-name order. Empty when the folder cannot be read.
    std::vector<DosNameEntry> list(const std::string& host_directory);

    // The host name of the entry that a DOS path component names, "" when none. A component
    // in upper case that is a short name of the folder names that entry (so that an alias
    // keeps naming its file even when another host file has the alias as its real name);
    // otherwise the exact host name, then the short name, then the host name ignoring case.
    std::string match_component(const std::string& host_directory, const std::string& component);

    // The short name of a host entry inside its folder ("" when it is not there).
    std::string short_name_of(const std::string& host_directory, const std::string& host_name);

    // How many times a host folder has been read, for tests and benchmarks.
    unsigned long folder_reads() const { return folder_reads_; }

  private:
    struct KeptFolder {
        FolderAliases aliases;
        // The folder's modification time when last read.
        time_t modified_seconds = 0;
        long modified_nanoseconds = 0;
        bool read = false;
    };

    // The folder's table brought up to date with what is in it now; null when it cannot be
    // read.
    FolderAliases* refreshed(const std::string& host_directory);
    // The folder's table as last read, read again when the folder's modification time differs;
    // null when it cannot be read. `*just_read` tells whether it was read by this call.
    FolderAliases* kept(const std::string& host_directory, bool* just_read);
    // match_component on a table; `*trusted` is false when a fresh read could answer
    // otherwise.
    std::string match_in(const FolderAliases* folder, const std::string& host_directory,
                         const std::string& component, bool* trusted) const;

    std::map<std::pair<dev_t, ino_t>, KeptFolder> folders_;
    unsigned long folder_reads_ = 0;
};

// root + "/" + parts joined with "/".
std::string join_host_path(const std::string& root, const std::vector<std::string>& parts);

}  // namespace pxr
