// Initialisation module "INIT": applies the settings carried in its image to the block. The
// loader marks start-up as done once this entry has run.
#include "modules/init_module.h"

#include <cstring>

#include "module_api/module_binding.h"
#include "module_api/module_interface.h"
#include "modules/module_image.h"
#include "platform/real_memory.h"

namespace pxr {

namespace {

constexpr char SETTINGS_MAGIC[4] = {'C', 'F', 'G', 'S'};

// Applies records from `p` up to `end`; stops at the first record that is incomplete or would
// write outside the block.
void apply_settings(const uint8_t* p, const uint8_t* end, uint8_t* block) {
    while (end - p >= 2) {
        uint8_t offset = p[0];
        uint8_t length = p[1];
        p += 2;
        if (length == 0 || end - p < length || offset + length > int(CONFIG_BLOCK_SIZE)) {
            return;
        }
        std::memcpy(block + offset, p, length);
        p += length;
    }
}

uint16_t init_entry(uint8_t* image, uint32_t, uint8_t* config_block) {
    uint32_t image_size = far_block_size(image);  // 0 for an image outside the far heap
    uint16_t entry_count = static_cast<uint16_t>(image[0] | (image[1] << 8));
    uint32_t payload = GENERIC_STUB_OFFSET + ENTRY_STUB_SIZE * entry_count;
    if (config_block == nullptr || payload + sizeof SETTINGS_MAGIC > image_size ||
        std::memcmp(image + payload, SETTINGS_MAGIC, sizeof SETTINGS_MAGIC) != 0) {
        return 1;
    }
    apply_settings(image + payload + sizeof SETTINGS_MAGIC, image + image_size, config_block);
    return 1;
}

const AnyEntry ENTRIES[] = {
    reinterpret_cast<AnyEntry>(static_cast<InitEntry>(init_entry)),
};

}  // namespace

std::vector<uint8_t> init_settings_payload(const std::vector<InitSetting>& settings) {
    std::vector<uint8_t> payload(SETTINGS_MAGIC, SETTINGS_MAGIC + sizeof SETTINGS_MAGIC);
    for (const InitSetting& s : settings) {
        payload.push_back(s.offset);
        payload.push_back(static_cast<uint8_t>(s.bytes.size()));
        payload.insert(payload.end(), s.bytes.begin(), s.bytes.end());
    }
    payload.push_back(0);
    payload.push_back(0);
    return payload;
}

InitSetting init_word_setting(uint8_t offset, uint16_t value) {
    return {offset, {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)}};
}

extern const BuiltinModule INIT_MODULE;
const BuiltinModule INIT_MODULE = {"INIT", 1, ENTRIES};

}  // namespace pxr
