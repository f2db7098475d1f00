// Placeholder: the installer is being built.
#include "instl/installer.h"

#include "config_offset.h"

namespace pxr {

int installer_main(int, char**) {
    return 0;
}

}  // namespace pxr
