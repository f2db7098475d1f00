// For unit tests: a headless test platform with the built-in screen driver loaded into a far
// block, the text screen found and known colours in the configuration block.
#pragma once

#include <cstring>
#include <vector>

#include "common/console.h"
#include "modules/module_image.h"
#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_driver.h"

namespace pxr {

constexpr uint8_t TEST_NORMAL = 0x1E;
constexpr uint8_t TEST_INVERSE = 0x71;
constexpr uint8_t TEST_BRIGHT = 0x1F;
constexpr uint8_t TEST_DIM = 0x17;

// Loads a SCRD image into a far block as the start-up scan does; null when it cannot.
inline uint8_t* load_test_driver(const std::vector<uint8_t>& image) {
    uint8_t* block = far_alloc(static_cast<uint32_t>(image.size()));
    if (block != nullptr) {
        std::memcpy(block, image.data(), image.size());
    }
    return block;
}

class ScreenFixture {
  public:
    explicit ScreenFixture(const TestPlatformOptions& options = {})
        : platform_(options), saved_config_(config()) {
        ConfigBlock& cfg = config();
        cfg.normal_colour = TEST_NORMAL;
        cfg.inverse_colour = TEST_INVERSE;
        cfg.bright_colour = TEST_BRIGHT;
        cfg.dim_colour = TEST_DIM;
        screen_driver = load_test_driver(build_module_image("SCRD", 5));
        screen_driver_init(screen_driver, 80, 25, TEST_NORMAL, TEST_INVERSE, TEST_BRIGHT, TEST_DIM,
                           3);
        screen_address = find_text_screen();
    }
    ~ScreenFixture() {
        far_free(screen_driver);
        screen_driver = nullptr;
        screen_address = nullptr;
        config() = saved_config_;
    }
    ScreenFixture(const ScreenFixture&) = delete;
    ScreenFixture& operator=(const ScreenFixture&) = delete;

    TestPlatform& tp() { return platform_; }
    HeadlessDisplay& display() { return platform_.display; }

  private:
    TestPlatform platform_;
    ConfigBlock saved_config_;
};

}  // namespace pxr
