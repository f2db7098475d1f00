// Entry stubs: writing them (build tools) and following a relocated entry to its built-in code.
#include "module_api/module_binding.h"

#include <algorithm>
#include <cstring>

#include "platform/real_memory.h"

namespace pxr {

namespace {

constexpr char STUB_MAGIC[4] = {'V', 'X', 'E', 'N'};

uint16_t word_at(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The built-in module named by a stub (that lies inside the image's block) for entry `index`.
const BuiltinModule* module_of_stub(const uint8_t* stub, uint16_t index) {
    // The stub repeats its entry's index, so a slot that points at another entry's stub resolves
    // to nothing.
    if (std::memcmp(stub, STUB_MAGIC, 4) != 0 || word_at(stub + 4) != index) {
        return nullptr;
    }
    // The extra byte ends the string even when the identifier fills all ten bytes of its field.
    char id[MODULE_ID_SIZE + 1] = {};
    std::memcpy(id, stub + 6, MODULE_ID_SIZE);
    const BuiltinModule* module = find_builtin_module(id);
    // The callers index module->entries without a check of their own and rely on this one.
    if (module == nullptr || index >= module->entry_count) {
        return nullptr;
    }
    return module;
}

bool has_slot(const uint8_t* image, uint32_t block_size, uint16_t index) {
    // The table is a 16-bit count followed by 4-byte slots, so index 2 needs 2 + 4 * 3 = 14 bytes.
    return image != nullptr && block_size >= 2 && index < word_at(image) &&
           2u + 4u * (index + 1u) <= block_size;
}

}  // namespace

const BuiltinModule* resolve_module(const uint8_t* image, uint32_t block_size, uint16_t index) {
    if (!has_slot(image, block_size, index)) {
        return nullptr;
    }
    const uint8_t* slot = image + 2 + 4 * index;
    // A slot holds the offset first and the segment second, while far_pointer takes the segment
    // first.
    const uint8_t* stub = far_pointer(word_at(slot + 2), word_at(slot));
    // Must come before module_of_stub, which reads the stub's bytes; a stub that ends exactly at
    // the block's end is accepted.
    if (stub < image || stub + ENTRY_STUB_SIZE > image + block_size) {
        return nullptr;
    }
    return module_of_stub(stub, index);
}

const BuiltinModule* resolve_copied_module(const uint8_t* image, uint32_t size, uint16_t index) {
    if (!has_slot(image, size, index)) {
        return nullptr;
    }
    // The slot's segment half is ignored, so the copy need not be relocated. An offset of 32 in a
    // 48-byte image just passes the next check, as 32 + 16 = 48.
    uint32_t offset = word_at(image + 2 + 4 * index);
    if (offset + ENTRY_STUB_SIZE > size) {
        return nullptr;
    }
    return module_of_stub(image + offset, index);
}

AnyEntry resolve_entry(const uint8_t* image, uint32_t block_size, uint16_t index) {
    const BuiltinModule* module = resolve_module(image, block_size, index);
    return module != nullptr ? module->entries[index] : nullptr;
}

AnyEntry resolve_copied_entry(const uint8_t* image, uint32_t size, uint16_t index) {
    const BuiltinModule* module = resolve_copied_module(image, size, index);
    return module != nullptr ? module->entries[index] : nullptr;
}

void write_entry_stub(uint8_t* stub, uint16_t index, const char* id) {
    std::memset(stub, 0, ENTRY_STUB_SIZE);
    std::memcpy(stub, STUB_MAGIC, 4);
    // Low byte first, as word_at reads it back: index 0x0102 is stored as 02 01.
    stub[4] = static_cast<uint8_t>(index & 0xFF);
    stub[5] = static_cast<uint8_t>(index >> 8);
    // A longer identifier is cut to ten bytes; a shorter one keeps the zero padding from the
    // memset above.
    std::memcpy(stub + 6, id, std::min<size_t>(std::strlen(id), MODULE_ID_SIZE));
}

}  // namespace pxr
