/*
 * Installs the host platform, then returns the result of pxr_main.
 */
#include "platform/host_platform.h"
#include "pxr/startup/driver.h"

int main(int argc, char** argv) {
    pxr::install_host_platform();
    return pxr::pxr_main(argc, argv);
}
