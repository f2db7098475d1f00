/*
 * Builds a format module's image in memory and readies it in a far block the caller owns.
 */
#include "pxr/services/built_format_image.h"

#include <cstring>
#include <vector>

#include "modules/module_image.h"
#include "platform/real_memory.h"
#include "pxr/services/resources.h"

namespace pxr {

uint8_t* load_built_format_image(const char* id, const char* extension) {
    std::vector<uint8_t> image = build_format_image(id, extension, "built in");
    // The entry calls in format_module.cpp subtract these 8 bytes from the block size, so a
    // 1000-byte image needs a 1008-byte block.
    auto size = static_cast<uint32_t>(image.size()) + 8;  // the resource holds the magic too
    uint8_t* block = far_alloc(size);
    if (block != nullptr) {
        std::memcpy(block, image.data(), image.size());
        descramble_module(block, static_cast<uint16_t>(size));
    }
    return block;
}

}  // namespace pxr
