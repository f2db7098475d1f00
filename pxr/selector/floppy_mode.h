// Floppy mode: catalogue disk after disk from the current drive.
#pragma once

#include <cstdint>

#include "pxr/selector/file_entry.h"

namespace pxr {

// How floppy mode has one disk's image files printed: the print job's part.
class DiskPrinting {
  public:
    virtual ~DiskPrinting() = default;
    // The disk's files, in the order they are then printed, before the first of them.
    virtual void begin_disk(const FileEntry* entries, uint32_t count) = 0;
    // One file into the catalogue; ACTION_* bits (anything but ACTION_OK ends floppy mode).
    virtual uint16_t print_file(const FileEntry& entry, uint16_t total) = 0;
    // After the disk's last file, before the next disk goes in.
    virtual void end_disk() = 0;
};

// Asks for disk after disk and prints the image files of each (pattern_list) until Esc or a
// result other than ACTION_OK; returns the last result.
uint16_t floppy_mode(DiskPrinting& printing);
void disk_change_beep();

}  // namespace pxr
