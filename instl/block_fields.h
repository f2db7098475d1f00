// Fields of the installer's 114-byte copy of the configuration block, read and written as
// little-endian bytes at the record's offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/config_block.h"

namespace pxr::instl {

// The offsets are taken from ConfigBlock itself, so a field that moves there moves here at the
// next build. The macro is undefined after its last use to keep it out of the files that include
// this header.
#define PXR_BLOCK_OFFSET(field) offsetof(::pxr::ConfigBlock, field)

constexpr size_t OFFSET_NORMAL = PXR_BLOCK_OFFSET(normal_colour);
constexpr size_t OFFSET_INVERSE = PXR_BLOCK_OFFSET(inverse_colour);
constexpr size_t OFFSET_BRIGHT = PXR_BLOCK_OFFSET(bright_colour);
constexpr size_t OFFSET_DIM = PXR_BLOCK_OFFSET(dim_colour);
constexpr size_t OFFSET_PRINTER_PORT = PXR_BLOCK_OFFSET(printer_port);
constexpr size_t OFFSET_PRINTER_TYPE = PXR_BLOCK_OFFSET(printer_type);
constexpr size_t OFFSET_DITHER = PXR_BLOCK_OFFSET(dither_method);
constexpr size_t OFFSET_MEMORY_TYPE = PXR_BLOCK_OFFSET(memory_type);
constexpr size_t OFFSET_ORIENTATION = PXR_BLOCK_OFFSET(orientation);
constexpr size_t OFFSET_FIT = PXR_BLOCK_OFFSET(fit_to_frame);
constexpr size_t OFFSET_DETAILED = PXR_BLOCK_OFFSET(detailed_names);
constexpr size_t OFFSET_OVERHEAD = PXR_BLOCK_OFFSET(memory_overhead_kb);
constexpr size_t OFFSET_EJECT_DELAY = PXR_BLOCK_OFFSET(eject_delay);
constexpr size_t OFFSET_PAGE_NUMBERS = PXR_BLOCK_OFFSET(page_numbers);
constexpr size_t OFFSET_FLOPPY_BEEP = PXR_BLOCK_OFFSET(floppy_beep);
constexpr size_t OFFSET_VERSION = PXR_BLOCK_OFFSET(version);
constexpr size_t OFFSET_REVISION = PXR_BLOCK_OFFSET(revision);
constexpr size_t OFFSET_PATH = PXR_BLOCK_OFFSET(program_path);
constexpr size_t PATH_SIZE = sizeof(ConfigBlock::program_path);

#undef PXR_BLOCK_OFFSET

// Builds the word from single bytes, so it works at an odd offset and on a host of either byte
// order: bytes 0x00, 0x03 give 0x0300. The range is not checked: offset + 1 must lie inside the
// block.
inline uint16_t get_word(const uint8_t* block, size_t offset) {
    return static_cast<uint16_t>(block[offset] | (block[offset + 1] << 8));
}

// The reverse of get_word, with the same limit on offset: 0x0300 is stored as 0x00, then 0x03.
inline void put_word(uint8_t* block, size_t offset, uint16_t value) {
    block[offset] = static_cast<uint8_t>(value & 0xFF);
    block[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace pxr::instl
