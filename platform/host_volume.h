// The volume label of the file system holding a host directory.
#pragma once

#include <string>

#include "platform/host_media.h"

namespace pxr {

// The label of the device mounted where `directory` lives: the mount source is found in the
// mount table (mountinfo format) by the directory's device number, and the label is the name
// of the entry of `by_label_directory` that leads to that device. Returned in DOS form: upper
// case, at most 11 characters. Empty when the host cannot tell.
std::string host_volume_label(const std::string& directory,
                              const std::string& mountinfo_path = "/proc/self/mountinfo",
                              const std::string& by_label_directory = "/dev/disk/by-label");

// The volume label of a drive whose root is `root`: its file system's label, or, for the
// mount point of a removable medium whose label the host cannot read, the name of the folder
// the automounter made for it (/media/me/CARD_0417 gives CARD_0417). In DOS form; empty when
// there is none.
std::string drive_volume_label(const std::string& root, const MediaSource& media);

}  // namespace pxr
