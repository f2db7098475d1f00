// What the user is told of a drive that cannot be read: the box of entry 2 ("That drive is off
// line or doesn't exist.") and, below it, a box of the host's words: what the letter stands
// for, why it cannot be read, what to do, and which letters PXR_DRIVES maps.
#pragma once

#include <string>
#include <vector>

namespace pxr {

// Both boxes; waits for one key and puts back what they covered.
void show_offline_drive(int drive);
// The lines of the host's box for the drive (A = 0); none when the file layer cannot tell.
std::vector<std::string> offline_drive_lines(int drive);

}  // namespace pxr
