/*
 * Installs the host platform first, then exits with resbox_main's status.
 */
#include "platform/host_platform.h"
#include "resbox/resbox.h"

int main(int argc, char** argv) {
    pxr::install_host_platform();
    return pxr::resbox_main(argc, argv);
}
