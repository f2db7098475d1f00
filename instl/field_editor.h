// The one-line field editor of the installation pages.
#pragma once

namespace pxr::instl {

// Edits a text of at most width characters at the cursor: the field shows the text followed
// by underscores. The preset's characters are taken first, as if typed, then keys until
// Enter. result must hold width + 1 bytes; returns the length of the result (0 and an empty
// result when the scratch memory cannot be had).
int edit_field(int width, const char* preset, char* result);

}  // namespace pxr::instl
