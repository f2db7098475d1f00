// Floppy mode: catalogue disk after disk from the current drive.
#pragma once

#include <cstdint>

#include "pxr/selector/file_entry.h"

namespace pxr {

// How floppy mode has one disk's image files printed: the print job's part.
class DiskPrinting {
  public:
    virtual ~DiskPrinting() = default;
    // The files of the disk's folder, in the order they are then printed, before the first of
    // them. The folder is the current directory until end_disk: its pictures are labelled
    // with its volume label and directory as they are now, also one read before its card was
    // pulled.
    virtual void begin_disk(const FileEntry* entries, uint32_t count) = 0;
    // One file into the catalogue; ACTION_* bits (anything but ACTION_OK ends floppy mode).
    virtual uint16_t print_file(const FileEntry& entry, uint16_t total) = 0;
    // After the folder's last file, before the next folder or disk.
    virtual void end_disk() = 0;
};

// Asks for disk after disk and prints the image files of each (pattern_list) until Esc or a
// result other than ACTION_OK; returns the last result, with ACTION_DONE added when a disk went
// away before its files were all printed. A camera's card (a DCIM folder at the root) is
// printed from the folders of DCIM in name order.
uint16_t floppy_mode(DiskPrinting& printing);
void disk_change_beep();

}  // namespace pxr
