// The drive probe: reads a drive once with our own critical-error handler installed, so that
// an empty or missing drive is reported instead of asking the user to abort, retry or fail.
#include <cstdio>
#include <string>

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/selector/file_ops.h"

namespace pxr {

namespace {

char probe_directory[81];
bool probe_error = false;

// Remembers the current drive and directory ("C:\IMAGES") to go back to after a disk error.
void store_probe_directory(DosFiles* files) {
    int drive = files->current_drive();
    std::string directory;
    files->current_directory(drive, &directory);
    std::snprintf(probe_directory, sizeof probe_directory, "%c:\\%s", 'A' + drive,
                  directory.c_str());
}

void critical_error_handler(int, bool disk_error) {
    if (disk_error) {
        probe_error = true;
    }
}

}  // namespace

int drive_is_offline(int drive) {
    DosFiles* files = platform().files;
    if (drive < 0 || drive >= 26) {
        return 1;
    }
    CriticalErrorHandler saved = files->set_critical_error_handler(critical_error_handler);
    probe_error = false;
    store_probe_directory(files);
    char probe_path[16];
    std::snprintf(probe_path, sizeof probe_path, "%c:\\TEMP.DAT", 'A' + drive);
    uint16_t handle = files->open_file(probe_path, OPEN_READ);
    if (handle != 0) {
        files->close_file(handle);
    }
    files->set_critical_error_handler(saved);
    if (probe_error) {
        // The handler only notes the error; the directory is made current again here.
        change_to_path(probe_directory);
    }
    return probe_error ? 1 : 0;
}

}  // namespace pxr
