// The initialisation module "INIT": run once at start-up with the configuration block. Its
// image may carry settings for the block after the entry stubs:
//     "CFGS", then records (offset in the block, length, that many bytes), ended by a record of
//     length 0 or by the end of the image.
// Records that reach beyond the 114-byte block end the list.
#pragma once

#include <cstdint>
#include <vector>

namespace pxr {

struct InitSetting {
    uint8_t offset;
    std::vector<uint8_t> bytes;
};

// The payload for build_module_image("INIT", 1, payload).
std::vector<uint8_t> init_settings_payload(const std::vector<InitSetting>& settings);

// A setting of a 16-bit field of the block (little-endian).
InitSetting init_word_setting(uint8_t offset, uint16_t value);

}  // namespace pxr
