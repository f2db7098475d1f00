// Shared set-up of the line store's tests: a test platform with chosen memory sizes, the
// in-memory file layer, the configuration fields the store reads, and a 576 x 720 picture.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"
#include "pxr/startup/config_block.h"
#include "pxr/store/line_store.h"
#include "pxr/store/store_test_files.h"

namespace pxr {

class StoreTestEnv {
  public:
    explicit StoreTestEnv(const TestPlatformOptions& options = {}, uint16_t memory_type = 1,
                          uint16_t overhead_kb = 48)
        : test_platform(options), saved_config_(config()) {
        Platform p = platform();
        p.files = &files;
        set_platform(p);
        config().memory_type = memory_type;
        config().memory_overhead_kb = overhead_kb;
        line_store = LineStore{};
        line_store_select(&line_store.backend, memory_type);
    }
    ~StoreTestEnv() {
        line_store_release();  // gives back what a failed test left allocated
        line_store = LineStore{};
        config() = saved_config_;
    }
    StoreTestEnv(const StoreTestEnv&) = delete;
    StoreTestEnv& operator=(const StoreTestEnv&) = delete;

    void set_shape(uint16_t line_bytes, uint16_t line_count) {
        line_store.line_bytes = line_bytes;
        line_store.line_count = line_count;
    }
    void set_env(const char* name, const std::string& value) {
        test_platform.system.env[name] = value;
    }

    // Leaves exactly `bytes` (a multiple of 16) free above the blocks of the arena.
    static void leave_free(uint32_t bytes) {
        conventional_reset(DEFAULT_CONVENTIONAL_KB);
        uint32_t total = far_free_bytes();
        if (total > bytes) {
            far_alloc(total - bytes);
        }
    }

    TestPlatform test_platform;
    StoreTestFiles files;

  private:
    ConfigBlock saved_config_;
};

// A grey picture whose every line differs from every other, so a line stored or fetched at
// the wrong index shows.
inline std::vector<uint8_t> test_picture(uint16_t width, uint16_t height, uint32_t seed = 1) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    std::mt19937 random(seed);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            auto smooth = static_cast<uint8_t>((x * 255 / width + y * 255 / height) / 2);
            pixels[y * width + x] = static_cast<uint8_t>(smooth ^ (random() & 0x0F));
        }
        pixels[y * width] = static_cast<uint8_t>(y);
        pixels[y * width + 1] = static_cast<uint8_t>(y >> 8);
    }
    return pixels;
}

}  // namespace pxr
