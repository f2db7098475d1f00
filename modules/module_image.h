// Building module images as they are stored in PXR.RES (used by the build tools and tests).
//
// INIT, SCRD and CFLT images: entry_count at 0, the entry table from 2, the screen driver's
// parameter block at 40-49, entry stubs from GENERIC_STUB_OFFSET, then any payload.
// IFMT images: the plain 114-byte header (entry table, extension at 46, description at 50),
// then the body scrambled with MODULE_KEY: entry stubs and any payload.
#pragma once

#include <cstdint>
#include <vector>

#include "module_api/module_interface.h"

namespace pxr {

constexpr uint32_t GENERIC_STUB_OFFSET = 64;

// The image (without the 8-byte resource magic) of a module bound to built-in `id`.
std::vector<uint8_t> build_module_image(const char* id, uint16_t entry_count,
                                        const std::vector<uint8_t>& payload = {});

// An IFMT image bound to built-in `id`, handling `extension`, scrambled with `key`.
std::vector<uint8_t> build_format_image(const char* id, const char* extension,
                                        const char* description, const uint8_t key[8] = MODULE_KEY,
                                        const std::vector<uint8_t>& payload = {});

// The resource data: the 8-byte magic ("VRAXINIT", "VRAXSCRD", ...) followed by the image.
std::vector<uint8_t> with_magic(const char magic[8], const std::vector<uint8_t>& image);

}  // namespace pxr
