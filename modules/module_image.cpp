/*
 * Lays out module images as byte vectors: a count word, a table of four-byte entries, one stub per
 * entry, then the payload. Both builders size a zero-filled vector first and share write_entries;
 * the format builder also fills header text and scrambles everything behind the header. with_magic
 * is a separate last step that puts eight bytes in front of a finished image.
 */
#include "modules/module_image.h"

#include <algorithm>
#include <cstring>

#include "module_api/module_binding.h"

namespace pxr {

namespace {

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
void put_word(std::vector<uint8_t>& image, uint32_t at, uint16_t value) {
    image[at] = static_cast<uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Entry i points at the stub at stub_base + 16 i; the segment words stay 0 until relocation.
void write_entries(std::vector<uint8_t>& image, const char* id, uint16_t entry_count,
                   uint32_t stub_base) {
    put_word(image, 0, entry_count);
    for (uint16_t i = 0; i < entry_count; ++i) {
        uint32_t stub = stub_base + ENTRY_STUB_SIZE * i;
        put_word(image, 2 + 4 * i, static_cast<uint16_t>(stub));
        put_word(image, 4 + 4 * i, 0);
        write_entry_stub(image.data() + stub, i, id);
    }
}

}  // namespace

std::vector<uint8_t> build_module_image(const char* id, uint16_t entry_count,
                                        const std::vector<uint8_t>& payload) {
    uint32_t stubs_end = GENERIC_STUB_OFFSET + ENTRY_STUB_SIZE * entry_count;
    std::vector<uint8_t> image(stubs_end + payload.size(), 0);
    write_entries(image, id, entry_count, GENERIC_STUB_OFFSET);
    std::copy(payload.begin(), payload.end(), image.begin() + stubs_end);
    return image;
}

std::vector<uint8_t> build_format_image(const char* id, const char* extension,
                                        const char* description, const uint8_t key[8],
                                        const std::vector<uint8_t>& payload) {
    constexpr uint16_t ENTRY_COUNT = 2;
    uint32_t stubs_end = MODULE_HEADER_SIZE + ENTRY_STUB_SIZE * ENTRY_COUNT;
    std::vector<uint8_t> image(stubs_end + payload.size(), 0);
    write_entries(image, id, ENTRY_COUNT, MODULE_HEADER_SIZE);
    // The limits leave a zero after the longest text, because the vector starts zeroed: three
    // characters from 46 leave byte 49 clear, and 63 from 50 leave byte 113.
    std::memcpy(image.data() + MODULE_EXTENSION_OFFSET, extension,
                std::min<size_t>(std::strlen(extension), 3));
    std::memcpy(image.data() + MODULE_DESCRIPTION_OFFSET, description,
                std::min<size_t>(std::strlen(description), 63));
    std::copy(payload.begin(), payload.end(), image.begin() + stubs_end);
    // Runs last so that it covers stubs and payload alike. The key index counts from the end of
    // the header, and a second XOR with the same key restores the body.
    for (uint32_t i = 0; MODULE_HEADER_SIZE + i < image.size(); ++i) {
        image[MODULE_HEADER_SIZE + i] ^= key[i % 8];
    }
    return image;
}

std::vector<uint8_t> with_magic(const char magic[8], const std::vector<uint8_t>& image) {
    std::vector<uint8_t> data(8 + image.size());
    std::memcpy(data.data(), magic, 8);
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!image.empty()) {
        std::memcpy(data.data() + 8, image.data(), image.size());
    }
    return data;
}

}  // namespace pxr
