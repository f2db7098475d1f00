// How a loaded code module image reaches the code built into the program.
//
// Every entry of a module's table points (segment of the block after relocation, offset as
// stored) at a 16-byte entry stub inside the image:
//     bytes 0-3   "VXEN"
//     bytes 4-5   entry index, 16-bit little-endian
//     bytes 6-15  the built-in module's identifier, zero padded ("SCRD", "GIF", ...)
// resolve_entry() follows the relocated far pointer, checks that the stub lies inside the
// block and is well formed, and looks the identifier up among the built-in modules. A module
// missing from PXR.RES is thus truly missing, and a damaged one resolves to nothing.
//
// The stub format and resolve_entry() are here; the table of built-in modules that an
// identifier is looked up in belongs to the module code (modules/builtin_modules.cpp).
// resolve_entry follows far pointers into a loaded image, which is the main thread's (the
// module loader may free it); resolve_copied_entry and the lookups read only the copy they are
// given and constant tables: any thread may call them.
#pragma once

#include <cstdint>

#include "module_api/module_interface.h"

namespace pxr {

constexpr uint32_t ENTRY_STUB_SIZE = 16;
constexpr uint32_t MODULE_ID_SIZE = 10;

using AnyEntry = void (*)();

struct BuiltinModule {
    const char* id;  // at most MODULE_ID_SIZE characters
    uint16_t entry_count;
    const AnyEntry* entries;
    // Image format modules: the decode itself, with its explicit environment, of which the
    // entries query_image and read_image are thin adapters; null for other modules.
    DecodeEntry decode = nullptr;
};

// The built-in module with that identifier, or null.
const BuiltinModule* find_builtin_module(const char* id);

// Follows entry `index` of a relocated image held in a block of `block_size` bytes. Null when
// the index is beyond entry_count, the pointer leaves the block, the stub is malformed or
// names no built-in code.
AnyEntry resolve_entry(const uint8_t* image, uint32_t block_size, uint16_t index);
// The built-in module whose code entry `index` leads to, on the same terms.
const BuiltinModule* resolve_module(const uint8_t* image, uint32_t block_size, uint16_t index);

// The same for a copy of an image in host memory (read from its resource, or copied out of its
// block): the offset half of the entry alone places the stub, as the loaded image lies at
// offset 0 of its block's segment.
AnyEntry resolve_copied_entry(const uint8_t* image, uint32_t size, uint16_t index);
const BuiltinModule* resolve_copied_module(const uint8_t* image, uint32_t size, uint16_t index);

template <typename Entry>
Entry resolve_entry_as(const uint8_t* image, uint32_t block_size, uint16_t index) {
    return reinterpret_cast<Entry>(resolve_entry(image, block_size, index));
}

// For the build tools: writes a stub for entry `index` of module `id` at `stub`.
void write_entry_stub(uint8_t* stub, uint16_t index, const char* id);

}  // namespace pxr
