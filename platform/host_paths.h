// Host directories seen through DOS names: the run's short names of every folder listed,
// matching one DOS path component to a host entry, and joining host paths.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_names.h"

namespace pxr {

// The short names of the host folders a file layer has looked at, kept for its whole life
// so that a name once shown keeps naming the same host entry. Folders are told apart by
// their device and inode, so that one folder reached by two paths (two drive letters, a
// symbolic link) has one table. Single-threaded: owned by one file layer.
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

  private:
    // The folder's table brought up to date with what is in it now; null when it cannot be
    // read.
    FolderAliases* refreshed(const std::string& host_directory);

    std::map<std::pair<dev_t, ino_t>, FolderAliases> folders_;
};

// root + "/" + parts joined with "/".
std::string join_host_path(const std::string& root, const std::vector<std::string>& parts);

}  // namespace pxr
