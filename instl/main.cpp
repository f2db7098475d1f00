/*
 * Installs the host platform before running the installer, which works through it.
 */
#include "instl/installer.h"
#include "platform/host_platform.h"

int main(int argc, char** argv) {
    pxr::install_host_platform();
    return pxr::installer_main(argc, argv);
}
