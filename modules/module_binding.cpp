/*
 * Connects the entry table in a module image to functions compiled into the program.
 * write_entry_stub puts a magic, an entry index and a module id into a stub; resolve_entry follows
 * the table to such a stub, verifies it and looks up the function by id and index. Both rely on
 * the same layout: magic at 0, index at 4, id at 6.
 */
#include "modules/module_binding.h"

#include <algorithm>
#include <cstring>

#include "platform/real_memory.h"

namespace pxr {

extern const BuiltinModule INIT_MODULE;
extern const BuiltinModule SCRD_MODULE;
extern const BuiltinModule CFLT_MODULE;
extern const BuiltinModule GIF_MODULE;
extern const BuiltinModule PCX_MODULE;
extern const BuiltinModule BMP_MODULE;
extern const BuiltinModule TIFF_MODULE;
extern const BuiltinModule PNG_MODULE;
extern const BuiltinModule JPEG_MODULE;
extern const BuiltinModule TGA_MODULE;
extern const BuiltinModule PNM_MODULE;

namespace {

const BuiltinModule* const BUILTIN_MODULES[] = {
    &INIT_MODULE, &SCRD_MODULE, &CFLT_MODULE, &GIF_MODULE, &PCX_MODULE, &BMP_MODULE,
    &TIFF_MODULE, &PNG_MODULE,  &JPEG_MODULE, &TGA_MODULE, &PNM_MODULE,
};

constexpr char STUB_MAGIC[4] = {'V', 'X', 'E', 'N'};

uint16_t word_at(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

const BuiltinModule* find_builtin_module(const char* id) {
    for (const BuiltinModule* module : BUILTIN_MODULES) {
        if (std::strncmp(module->id, id, MODULE_ID_SIZE) == 0) {
            return module;
        }
    }
    return nullptr;
}

AnyEntry resolve_entry(const uint8_t* image, uint32_t block_size, uint16_t index) {
    // The image starts with a 16-bit entry count, then four-byte slots; index 1 needs 2 + 4 * 2 =
    // 10 bytes.
    if (image == nullptr || block_size < 2 || index >= word_at(image) ||
        2u + 4u * (index + 1u) > block_size) {
        return nullptr;
    }
    const uint8_t* slot = image + 2 + 4 * index;
    const uint8_t* stub = far_pointer(word_at(slot + 2), word_at(slot));
    // The whole stub must lie inside the image before its bytes are read.
    if (stub < image || stub + ENTRY_STUB_SIZE > image + block_size) {
        return nullptr;
    }
    // The stored index must match too, so a slot pointing at another entry's stub is refused.
    if (std::memcmp(stub, STUB_MAGIC, 4) != 0 || word_at(stub + 4) != index) {
        return nullptr;
    }
    // The extra zero byte terminates an id that fills all its bytes.
    char id[MODULE_ID_SIZE + 1] = {};
    std::memcpy(id, stub + 6, MODULE_ID_SIZE);
    const BuiltinModule* module = find_builtin_module(id);
    if (module == nullptr || index >= module->entry_count) {
        return nullptr;
    }
    return module->entries[index];
}

void write_entry_stub(uint8_t* stub, uint16_t index, const char* id) {
    std::memset(stub, 0, ENTRY_STUB_SIZE);
    std::memcpy(stub, STUB_MAGIC, 4);
    stub[4] = static_cast<uint8_t>(index & 0xFF);
    stub[5] = static_cast<uint8_t>(index >> 8);
    // A longer id is cut; a shorter one keeps the zero padding from memset.
    std::memcpy(stub + 6, id, std::min<size_t>(std::strlen(id), MODULE_ID_SIZE));
}

}  // namespace pxr
