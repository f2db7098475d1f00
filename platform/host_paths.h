// Host directories seen through DOS names: listing with short names, matching one DOS path
// component to a host entry, and joining host paths.
#pragma once

#include <string>
#include <vector>

#include "platform/dos_names.h"

namespace pxr {

// The entries of a host directory (without "." and "..") with their short names, in
// bytewise host-name order. Empty when the directory cannot be read.
std::vector<DosNameEntry> list_short_names(const std::string& host_directory);

// The host name of the entry that a DOS path component names: the exact host name first,
// then the short name (alias included), then the host name ignoring case. "" when none.
std::string match_component(const std::string& host_directory, const std::string& component);

// The short name of a host entry inside its directory ("" when it is not there).
std::string short_name_of(const std::string& host_directory, const std::string& host_name);

// root + "/" + parts joined with "/".
std::string join_host_path(const std::string& root, const std::vector<std::string>& parts);

}  // namespace pxr
