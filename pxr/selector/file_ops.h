// The file operations of the selector: delete, rename, log in a drive; the one-line editor and
// the drive probe they use.
#pragma once

#include <cstdint>

namespace pxr {

struct SelectorState;

// D, R and L of the key loop. Each sets redraw; L (and a delete of the last record) clears
// rescan so the directory is read again.
void delete_highlighted(SelectorState& s);
void rename_highlighted(SelectorState& s);
void log_in_drive(SelectorState& s);

// 1 when the drive (A = 0) cannot be read because of a disk error, 0 otherwise. No prompt of
// any kind reaches the user while the drive is probed. The disks are reset first, so that a
// drive that follows the removable medium is probed on the one mounted now.
int drive_is_offline(int drive);

// Edits one line at the console cursor in the current text attribute. initial_keys are taken
// as if typed before the keyboard is read. result receives at most maximum characters and a
// terminating NUL (maximum + 1 bytes). Returns the key that ended editing (Enter), or -1 when
// the work buffer cannot be allocated (result is then empty). The characters 0x20 to 0x7F are
// taken; a character key beyond them (80h to FFh) is not, and `refused`, when given, is told
// of it. Other keys are ignored.
int edit_line(int maximum, const char* initial_keys, char* result,
              void (*refused)(uint8_t character) = nullptr);

// True for the DOS error of an action on a listed entry that names no file now, or another
// file than the one listed: the list no longer shows the folder.
bool names_stale_entry(uint16_t dos_error);

// Draws the box of a message entry and waits for one key.
void show_box_and_wait(int entry);

// The name a file gets when typed_name is entered for old_name: the typed base name cut to 8
// characters and before its first dot, then the old extension, upper-cased. False (new_name
// empty) when the typed text holds a path separator, a drive colon or another character that
// DOS does not allow in a file name, or leaves no base name.
bool renamed_file_name(const char* old_name, const char* typed_name, char new_name[13]);

}  // namespace pxr
