// The PXR.RES that the build assembles from the module pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/console.h"
#include "module_api/module_binding.h"
#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/startup_fixture.h"

namespace pxr {
namespace {

// A file that cannot be opened gives an empty string, which load reports under the file's name.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class BuiltResourceFileTest : public ::testing::Test {
  protected:
    // The state under test is global and outlives a test, so it is reset on both sides. tp is a
    // member and still exists when TearDown runs.
    void SetUp() override { testing::reset_program_state(); }
    void TearDown() override { testing::reset_program_state(); }

    // The built file is stored under the name that load_resources appends to
    // config().program_path, whatever its name in the build directory.
    void load(const std::string& built) {
        std::string bytes = read_file(std::string(PXR_BUILD_DIR) + "/" + built);
        ASSERT_FALSE(bytes.empty()) << built;
        tp.write_host_file("PXR.RES", bytes);
        ASSERT_EQ(load_resources(), 1);
    }

    TestPlatform tp;
};

TEST_F(BuiltResourceFileTest, HoldsEveryModuleBoundToItsCode) {
    load("PXR.RES");
    EXPECT_EQ(init_done, 1);
    EXPECT_NE(screen_driver, nullptr);
    EXPECT_NE(key_filter, nullptr);
    EXPECT_EQ(config().eject_delay, 10);
    struct Expected {
        const char* extension;
        const char* id;
    };
    // Extensions are cut to three characters, so WEB stands for WEBP files. Several extensions may
    // share one built-in module: the 16 here lead to 10 ids.
    const Expected formats[] = {{"GIF", "GIF"},  {"PCX", "PCX"},  {"BMP", "BMP"},  {"TIF", "TIFF"},
                                {"PNG", "PNG"},  {"JPG", "JPEG"}, {"JPE", "JPEG"}, {"TGA", "TGA"},
                                {"PBM", "PNM"},  {"PGM", "PNM"},  {"PPM", "PNM"},  {"PNM", "PNM"},
                                {"WEB", "WEBP"}, {"HEI", "HEIF"}, {"HIF", "HEIF"}, {"AVI", "HEIF"}};
    // The loop below indexes formats by format_count, so a larger count must end the test here.
    ASSERT_EQ(format_count, 16);
    for (int i = 0; i < format_count; ++i) {
        SCOPED_TRACE(formats[i].extension);
        EXPECT_STREQ(format_table[i].extension, formats[i].extension);
        std::string name = std::string("A.") + formats[i].extension;
        uint8_t* module = find_format_module(name.c_str());
        ASSERT_NE(module, nullptr);
        // The block is as large as the whole resource; the image in it ends 8 bytes earlier, hence
        // the size passed on.
        for (uint16_t entry = 0; entry < 2; ++entry) {
            EXPECT_EQ(resolve_entry(module, far_block_size(module) - 8, entry),
                      find_builtin_module(formats[i].id)->entries[entry]);
        }
        // Frees the module so that the next one does not need memory beside it.
        unload_format_modules();
    }
}

TEST_F(BuiltResourceFileTest, NoDelayVariantOnlySetsTheEjectDelay) {
    load("res/nodelay/PXR.RES");
    EXPECT_EQ(init_done, 1);
    // Comparing the whole block also catches a setting other than the delay that differs from its
    // default.
    ConfigBlock expected = default_config_block();
    expected.eject_delay = 0;
    EXPECT_EQ(std::memcmp(&config(), &expected, CONFIG_BLOCK_SIZE), 0);
    EXPECT_EQ(format_count, 16);
}

}  // namespace
}  // namespace pxr
