// DOS files, directories and drives over the host file system.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/host_media.h"
#include "platform/platform.h"

namespace pxr {

struct DriveMap {
    std::map<int, std::string> roots;  // drive number (A = 0) -> host directory
    // Drives that follow the removable medium mounted most recently ("A=removable"), and
    // where the host tells of media.
    std::set<int> removable;
    MediaSource media;
    int current_drive = 2;  // C:
    // The host folder current on that drive at start ("" for its root).
    std::string initial_host_directory;
};

// C: is the host root with the host's current directory; other letters from PXR_DRIVES
// ("A=/media/floppy;D=/srv/pictures", "A=removable"), media from PXR_MEDIA_ROOTS.
DriveMap drive_map_from_environment();
std::unique_ptr<DosFiles> make_host_files(const DriveMap& map);

}  // namespace pxr
