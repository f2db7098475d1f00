// Placeholder: the host file layer is being built.
#include "platform/host_files.h"

namespace pxr {

DriveMap drive_map_from_environment() {
    return DriveMap{};
}

std::unique_ptr<DosFiles> make_host_files(const DriveMap&) {
    return nullptr;
}

}  // namespace pxr
