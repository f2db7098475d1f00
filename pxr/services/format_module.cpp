// Calls into a loaded image format module through its relocated entry table. The block is a
// far allocation of the resource's size; the image occupies all of it but the last 8 bytes.
#include "pxr/services/format_module.h"

#include "module_api/module_binding.h"
#include "platform/real_memory.h"

namespace pxr {

namespace {

constexpr uint32_t MAGIC_SIZE = 8;

uint32_t image_size(const uint8_t* module) {
    uint32_t size = module != nullptr ? far_block_size(module) : 0;
    return size > MAGIC_SIZE ? size - MAGIC_SIZE : 0;
}

}  // namespace

uint16_t module_query_image(uint8_t* module, ImageInfo* info, const char* file_name) {
    auto query = resolve_entry_as<QueryImageEntry>(module, image_size(module), 0);
    return query != nullptr ? query(module, info, file_name) : RESULT_FILE_ERROR;
}

uint16_t module_read_image(uint8_t* module, ImageInfo* info, const char* file_name,
                           LineCallback callback, uint16_t size) {
    auto read = resolve_entry_as<ReadImageEntry>(module, image_size(module), 1);
    return read != nullptr ? read(module, info, file_name, callback, size) : RESULT_FILE_ERROR;
}

DecodeEntry module_decode_entry(uint8_t* module) {
    const BuiltinModule* code = resolve_module(module, image_size(module), 1);
    return code != nullptr ? code->decode : nullptr;
}

}  // namespace pxr
