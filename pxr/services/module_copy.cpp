// Copies of format module images in host memory, for decodes on other threads: the copy holds
// the image as load_format_module leaves it but for the segment words of its entry table.
#include <cstring>

#include "platform/real_memory.h"
#include "pxr/services/resources.h"

namespace pxr {

namespace {

constexpr uint32_t MAGIC_SIZE = 8;

uint16_t word_at(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool read_module(uint16_t number, std::vector<uint8_t>* image) {
    ResEntryHeader entry = {};
    if (!res_find(resource_handle, "IFMT", number, &entry) ||
        entry.size < MAGIC_SIZE + MODULE_HEADER_SIZE) {
        return false;
    }
    uint8_t magic[MAGIC_SIZE];
    uint16_t size = static_cast<uint16_t>(entry.size - MAGIC_SIZE);
    image->assign(size, 0);
    if (!res_read(magic, resource_handle, MAGIC_SIZE) ||
        std::memcmp(magic, "VRAXIFMT", MAGIC_SIZE) != 0 ||
        !res_read(image->data(), resource_handle, size) ||
        2u + 4u * word_at(image->data()) > size) {
        return false;
    }
    // As descramble_module: the last 8 bytes of the block are not part of the image.
    for (uint32_t i = 0; i + MODULE_HEADER_SIZE + MAGIC_SIZE < entry.size; ++i) {
        (*image)[MODULE_HEADER_SIZE + i] ^= MODULE_KEY[i % 8];
    }
    return true;
}

}  // namespace

bool copy_format_module(const char* file_name, std::vector<uint8_t>* image) {
    int index = find_format_index(file_name);
    if (index < 0) {
        return false;
    }
    const FormatEntry& format = format_table[index];
    if (format.module != nullptr) {
        uint32_t size = far_block_size(format.module);
        size = size > MAGIC_SIZE ? size - MAGIC_SIZE : 0;
        image->assign(format.module, format.module + size);
        return size != 0;
    }
    return read_module(format.resource_number, image);
}

}  // namespace pxr
