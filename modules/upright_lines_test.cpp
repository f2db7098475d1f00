// UprightLines: where the stored corners end up for each orientation, a held picture that
// keeps only the pixels the frame needs, pieces of interlaced lines, and its limits.
#include "modules/upright_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/test_platform.h"

namespace pxr {
namespace {

struct Delivery {
    ImageInfo info = {};
    std::vector<std::vector<uint8_t>> lines;
    int stop_at = -1;
};

Delivery*& current() {
    static Delivery* d = nullptr;
    return d;
}

uint16_t collect(const uint8_t* line, uint16_t index) {
    Delivery& d = *current();
    EXPECT_EQ(index, d.lines.size());
    d.lines.emplace_back(line, line + d.info.width);
    return static_cast<int>(d.lines.size()) == d.stop_at ? 0 : 1;
}

// A context whose lines go to a callback and whose buffers are far blocks; no file.
struct CallbackContext {
    explicit CallbackContext(LineCallback callback) : sink(callback) {}
    MemorySource source{nullptr, 0};
    FarMemory memory;
    CallbackSink sink;
    DecodeContext context{source, memory, &sink};
};

// A grey stored picture whose pixel (x, y) is 10 * y + x.
uint8_t stored_pixel(uint32_t x, uint32_t y) {
    return static_cast<uint8_t>(10 * y + x);
}

ImageInfo upright_info(uint32_t stored_width, uint32_t stored_height, uint16_t orientation) {
    ImageInfo info = {};
    bool swap = orientation_swaps_sides(orientation);
    info.width = static_cast<uint16_t>(swap ? stored_height : stored_width);
    info.height = static_cast<uint16_t>(swap ? stored_width : stored_height);
    info.bits_per_pixel = 8;
    return info;
}

uint16_t deliver(Delivery& d, uint16_t orientation, uint32_t sw, uint32_t sh, bool in_order) {
    current() = &d;
    CallbackContext c(collect);
    UprightLines out(d.info, c.context, 0, orientation, in_order);
    EXPECT_TRUE(out.ready());
    uint16_t result = RESULT_OK;
    for (uint32_t y = 0; y < sh && result == RESULT_OK; ++y) {
        for (uint32_t x = 0; x < sw; ++x) {
            out.stored_line()[x] = stored_pixel(x, y);
        }
        result = out.put(y);
    }
    if (result == RESULT_OK) {
        result = out.finish();
    }
    current() = nullptr;
    return result;
}

TEST(UprightLines, StoredCornersLandWhereTheOrientationSays) {
    TestPlatform tp;
    // Stored 4 x 3; for each orientation the upright corners top-left, top-right,
    // bottom-left, bottom-right show these stored pixels.
    struct Case {
        uint16_t orientation;
        uint8_t top_left, top_right, bottom_left, bottom_right;
    };
    const uint8_t A = stored_pixel(0, 0), B = stored_pixel(3, 0), C = stored_pixel(0, 2),
                  D = stored_pixel(3, 2);
    const Case cases[] = {
        {1, A, B, C, D}, {2, B, A, D, C}, {3, D, C, B, A}, {4, C, D, A, B},
        {5, A, C, B, D}, {6, C, A, D, B}, {7, D, B, C, A}, {8, B, D, A, C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        for (bool in_order : {true, false}) {
            Delivery d;
            d.info = upright_info(4, 3, c.orientation);
            ASSERT_EQ(deliver(d, c.orientation, 4, 3, in_order), RESULT_OK);
            ASSERT_EQ(d.lines.size(), d.info.height);
            const auto& top = d.lines.front();
            const auto& bottom = d.lines.back();
            EXPECT_EQ(top.front(), c.top_left);
            EXPECT_EQ(top.back(), c.top_right);
            EXPECT_EQ(bottom.front(), c.bottom_left);
            EXPECT_EQ(bottom.back(), c.bottom_right);
        }
    }
}

TEST(UprightLines, AHeldPictureKeepsWhatTheFrameNeeds) {
    TestPlatform tp;
    const uint16_t columns[] = {1, 4, 5, 9, 40};  // 40 lies outside: ignored
    const uint16_t lines[] = {0, 2, 3, 12};
    FrameNeeds needs = {columns, 5, lines, 4};
    for (uint16_t orientation = 3; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        Delivery whole, needed;
        whole.info = needed.info = upright_info(10, 13, orientation);
        needed.info.needs = &needs;
        ASSERT_EQ(deliver(whole, orientation, 10, 13, true), RESULT_OK);
        ASSERT_EQ(deliver(needed, orientation, 10, 13, true), RESULT_OK);
        ASSERT_EQ(needed.lines.size(), whole.lines.size());
        for (uint16_t y : lines) {
            for (uint16_t x : columns) {
                if (y < whole.info.height && x < whole.info.width) {
                    EXPECT_EQ(needed.lines[y][x], whole.lines[y][x]) << x << ", " << y;
                }
            }
        }
    }
}

TEST(UprightLines, PiecesOfLinesComeTogether) {
    TestPlatform tp;
    Delivery d;
    d.info = upright_info(7, 2, 1);
    current() = &d;
    CallbackContext c(collect);
    UprightLines out(d.info, c.context, 0, 1, false);
    ASSERT_TRUE(out.ready());
    // Even columns of both lines first, then the odd ones, the second line before the first.
    for (uint32_t first : {0u, 1u}) {
        for (uint32_t y : {1u, 0u}) {
            std::vector<uint8_t> piece;
            for (uint32_t x = first; x < 7; x += 2) {
                piece.push_back(stored_pixel(x, y));
            }
            ASSERT_EQ(
                out.put_pixels(y, first, 2, static_cast<uint32_t>(piece.size()), piece.data()),
                RESULT_OK);
        }
    }
    ASSERT_EQ(out.finish(), RESULT_OK);
    current() = nullptr;
    ASSERT_EQ(d.lines.size(), 2u);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 7; ++x) {
            EXPECT_EQ(d.lines[y][x], stored_pixel(x, y));
        }
    }
}

TEST(UprightLines, LimitsAndStops) {
    TestPlatform tp;
    // The callback's stop ends the delivery of a held picture.
    Delivery d;
    d.info = upright_info(5, 6, 6);
    d.stop_at = 2;
    EXPECT_EQ(deliver(d, 6, 5, 6, true), RESULT_ABORTED);
    EXPECT_EQ(d.lines.size(), 2u);
    // A picture to hold whole that the host cannot give is a memory failure up front.
    tp.system.available_memory_bytes = 1000;
    ImageInfo big = upright_info(2000, 1000, 8);
    CallbackContext c(collect);
    UprightLines refused(big, c.context, 0, 8, true);
    EXPECT_FALSE(refused.ready());
    // Lines as stored need no room beyond the line itself.
    UprightLines streamed(big, c.context, 0, 2, true);
    EXPECT_TRUE(streamed.ready());
    // A stored line past the bottom is a file error.
    EXPECT_EQ(streamed.put(2000), RESULT_FILE_ERROR);
}

}  // namespace
}  // namespace pxr
