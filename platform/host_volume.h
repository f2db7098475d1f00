// The volume label of the file system holding a host directory.
#pragma once

#include <string>

namespace pxr {

// The label of the device mounted where `directory` lives: the mount source is found in the
// mount table (mountinfo format) by the directory's device number, and the label is the name
// of the entry of `by_label_directory` that leads to that device. Returned in DOS form: upper
// case, at most 11 characters. Empty when the host cannot tell.
std::string host_volume_label(const std::string& directory,
                              const std::string& mountinfo_path = "/proc/self/mountinfo",
                              const std::string& by_label_directory = "/dev/disk/by-label");

}  // namespace pxr
