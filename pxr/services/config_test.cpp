/*
 * Pins the settings record byte for byte in three places: the compiled defaults, the object
 * config() returns, and the built executable at the installer's offset. The first and last compare
 * against one hand-written byte table, so a moved or resized field shows up as a mismatch.
 */
#include "pxr/services/config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config_offset.h"

// config.h does not declare the symbol, so it is declared here with the C linkage of its
// definition.
extern "C" pxr::ConfigBlock pxr_stored_config_block;

namespace pxr {
namespace {

// The stored defaults as the installer reads them, byte by byte.
std::vector<uint8_t> expected_default_bytes() {
    // Two-byte fields are low byte first: version 0x0300 appears as 0x00, 0x03. The revision lands
    // at offset 32 and the zero fill covers the rest.
    const uint8_t head[] = {
        'P', 'X', 'R', '_', 0x1E, 0x71, 0x1F, 0x1B,  // magic, colours
        0,   0,   8,   0,   1,    0,    1,    0,     // port, type, dither, memory
        1,   0,   1,   0,   1,    0,    48,   0,     // orientation, fit, names, overhead
        10,  0,   1,   0,   1,    0,    0x00, 0x03,  // eject, page numbers, beep, version
        'a',                                         // revision
    };
    std::vector<uint8_t> bytes(CONFIG_BLOCK_SIZE, 0);  // program_path: empty
    std::copy(std::begin(head), std::end(head), bytes.begin());
    return bytes;
}

TEST(ConfigBlockTest, StoredDefaultsHaveTheirOffsets) {
    ConfigBlock block = default_config_block();
    std::vector<uint8_t> bytes(CONFIG_BLOCK_SIZE);
    std::memcpy(bytes.data(), &block, CONFIG_BLOCK_SIZE);
    EXPECT_EQ(bytes, expected_default_bytes());
}

TEST(ConfigBlockTest, InMemoryBlockIsTheStoredSymbol) {
    EXPECT_EQ(&config(), &pxr_stored_config_block);
}

TEST(ConfigBlockTest, BuiltExecutableHoldsTheBlockAtTheInstallersOffset) {
    ASSERT_NE(CONFIG_FILE_OFFSET, 0u);
    std::ifstream in(PXR_BUILD_DIR "/PXR", std::ios::binary);
    std::vector<uint8_t> exe((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // An executable that could not be opened reads as empty and stops here, before the iterators
    // below could run past the end.
    ASSERT_GE(exe.size(), CONFIG_FILE_OFFSET + CONFIG_BLOCK_SIZE);
    std::vector<uint8_t> stored(exe.begin() + CONFIG_FILE_OFFSET,
                                exe.begin() + CONFIG_FILE_OFFSET + CONFIG_BLOCK_SIZE);
    EXPECT_EQ(stored, expected_default_bytes());
}

}  // namespace
}  // namespace pxr
