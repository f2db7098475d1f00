// The PXR executable as the installer sees it: opened for update in the current directory,
// the configuration block read at its file offset and checked, and the whole file replaced
// by a patched copy when the block is written back.
#pragma once

#include <cstdint>

#include "common/config_block.h"
#include "module_api/module_interface.h"
#include "platform/platform.h"

namespace pxr::instl {

// On this host the executable has no suffix.
constexpr const char* PROGRAM_FILE = "PXR";

enum class BlockCheck { valid, not_found, wrong_version };

// Opens the file for reading and writing; 0 when it cannot be (missing or read-only).
uint16_t open_program(const char* path);
// Reads CONFIG_BLOCK_SIZE bytes at the offset into the block, which is zero-filled first: a
// short read leaves the rest zero.
void read_block(uint16_t handle, uint32_t offset, uint8_t* block);
// "PXR" at the start (the fourth byte is not looked at), version 3.0 and revision 'a'.
BlockCheck check_block(const uint8_t* block);
// Writes a complete copy of the open file with the block at the offset as the new content of
// path (DosFiles::open_replacement), checks it and puts it in the file's place; says what
// became of the file.
ReplaceResult write_program_copy(uint16_t handle, const char* path, uint32_t offset,
                                 const uint8_t* block);

}  // namespace pxr::instl
