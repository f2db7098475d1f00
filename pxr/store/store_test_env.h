// Shared set-up of the line store's tests: a test platform with chosen memory sizes, the
// in-memory file layer, the configuration fields the store reads, and a 576 x 720 picture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/real_memory.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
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
    void unset_env(const char* name) { test_platform.system.env.erase(name); }

    // Leaves exactly `bytes` (a multiple of 16) free above the blocks of the arena.
    static void leave_free(uint32_t bytes) {
        conventional_reset(DEFAULT_CONVENTIONAL_KB);
        uint32_t total = far_free_bytes();
        if (total > bytes) {
            far_alloc(total - bytes);
        }
    }

    TestPlatform test_platform;
    StoreTestFiles files{*test_platform.files};

  private:
    ConfigBlock saved_config_;
};

// A real 576 x 720 picture: ImageMagick's built-in logo, scaled and turned to 8-bit grey, with
// each line's index in its first two pixels so that no two lines are alike. Empty when
// ImageMagick cannot make it.
inline const std::vector<uint8_t>& real_picture() {
    static const std::vector<uint8_t> pixels = [] {
        namespace fs = std::filesystem;
        fs::path raw = fs::temp_directory_path() /
                       ("pxr-store-picture-" + std::to_string(std::random_device{}()) + ".raw");
        std::string command = "convert logo: -resize '576x720!' -colorspace Gray -depth 8 gray:'" +
                              raw.string() + "' >/dev/null 2>&1";
        std::vector<uint8_t> bytes;
        if (std::system(command.c_str()) == 0) {
            std::ifstream in(raw, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::error_code ignored;
        fs::remove(raw, ignored);
        if (bytes.size() != 576u * 720u) {
            return std::vector<uint8_t>();
        }
        for (size_t y = 0; y < 720; ++y) {
            bytes[y * 576] = static_cast<uint8_t>(y);
            bytes[y * 576 + 1] = static_cast<uint8_t>(y >> 8);
        }
        return bytes;
    }();
    return pixels;
}

// Stores every line of a 576 x 720 picture in a random order and reads them back in another.
inline void expect_round_trip(const char* label) {
    const std::vector<uint8_t>& picture = real_picture();
    ASSERT_EQ(picture.size(), 576u * 720u) << "ImageMagick could not make the picture";
    uint8_t* line = far_alloc(576);
    ASSERT_NE(line, nullptr);
    std::vector<uint16_t> order(720);
    std::iota(order.begin(), order.end(), uint16_t{0});
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    for (uint16_t index : order) {
        std::memcpy(line, picture.data() + index * 576, 576);
        line_store_put(line, index);
    }
    std::shuffle(order.begin(), order.end(), random);
    int wrong = 0;
    for (uint16_t index : order) {
        const uint8_t* got = line_store_get(index);
        if (got == nullptr || std::memcmp(got, picture.data() + index * 576, 576) != 0) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << label;
    far_free(line);
}

}  // namespace pxr
