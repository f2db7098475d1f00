#include "pxr/print/remap_dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "pxr/print/acquire.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/print_test_support.h"

namespace pxr {
namespace {

using testing_support::identity_table;
using testing_support::PrintBench;
using Rows = std::vector<std::vector<uint8_t>>;

// A grey picture in a portrait-sized store, with an identity grey map unless told otherwise.
class DitherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!bench_->resources_ready() || !bench_->allocate_store(576, 720)) {
            GTEST_SKIP() << "line store or resource file not available";
        }
        for (int i = 0; i < 256; ++i) {
            image().grey_map[i] = static_cast<uint8_t>(i);
        }
    }

    // Stores one byte per pixel whatever the depth says; bits only decides which remap table is
    // used and where the bounds come from. rows must not be empty, since the width is that of the
    // first row.
    ImageInfo picture(const Rows& rows, uint16_t bits) {
        ImageInfo info{};
        info.width = static_cast<uint16_t>(rows[0].size());
        info.height = static_cast<uint16_t>(rows.size());
        info.bits_per_pixel = bits;
        for (size_t y = 0; y < rows.size(); ++y) {
            bench_->put_line(static_cast<uint16_t>(y), rows[y]);
        }
        return info;
    }

    // Pixel x of dithered line y: true when white.
    bool white(uint16_t x, uint16_t y) {
        // 72 bytes are the bits of 576 pixels, the widest picture here.
        auto line = bench_->get_line(y, 72);
        return (line[x / 8] & (0x80 >> (x % 8))) != 0;
    }

    PrintRun& run() { return bench_->run; }
    ImageState& image() { return bench_->run.image; }

    // Held by pointer so that a test can replace it with a bench that has other resources.
    std::unique_ptr<PrintBench> bench_ = std::make_unique<PrintBench>();
};

Rows uniform(uint8_t level, int width, int height) {
    return Rows(height, std::vector<uint8_t>(width, level));
}

TEST_F(DitherTest, BayerAtWhitePrintsOneDotPerBlockWhereTheMatrixHolds63) {
    ImageInfo info = picture(uniform(255, 16, 16), 8);
    ASSERT_EQ(dither_image(run(), info, DITHER_METHOD_BAYER, "W.GIF"), RESULT_OK);
    EXPECT_EQ(info.bits_per_pixel, 1);
    for (uint16_t y = 0; y < 16; ++y) {
        for (uint16_t x = 0; x < 16; ++x) {
            EXPECT_EQ(white(x, y), BAYER_MATRIX[x % 8][y % 8] != 63) << x << "," << y;
        }
    }
    EXPECT_EQ(BAYER_MATRIX[7][0], 63);  // column 7, line 0 of each block
}

TEST_F(DitherTest, BayerAtBlackIsAllBlackAndTheMatrixRowIsChosenByTheColumn) {
    ImageInfo info = picture(uniform(0, 8, 2), 8);
    ASSERT_EQ(dither_image(run(), info, DITHER_METHOD_BAYER, "B.GIF"), RESULT_OK);
    for (uint16_t x = 0; x < 8; ++x) {
        EXPECT_FALSE(white(x, 0) || white(x, 1));
    }
    auto line = bench_->get_line(0, 2);
    EXPECT_EQ(line[1], 0xFF);  // bits after the last pixel stay white

    // Level 160 gives 40: above BAYER_MATRIX[0][1] = 32, below BAYER_MATRIX[1][0] = 48.
    info = picture(uniform(160, 2, 2), 8);
    ASSERT_EQ(dither_image(run(), info, DITHER_METHOD_BAYER, "G.GIF"), RESULT_OK);
    EXPECT_TRUE(white(0, 1));
    EXPECT_FALSE(white(1, 0));
}

TEST_F(DitherTest, DiffusionStretchesTheRemappedRangeOfAnRgbPicture) {
    ImageInfo info = picture({{150, 100, 126, 120}}, 24);
    ASSERT_EQ(dither_image(run(), info, DITHER_METHOD_DIFFUSION, "RGB.TIF"), RESULT_OK);
    EXPECT_EQ(image().darkest, 100);
    EXPECT_EQ(image().lightest, 150);
    EXPECT_EQ(image().diffusion_threshold, 125);
    // 150 and 100 are white and black without error; 126 is white leaving -24, so that the
    // last pixel becomes 120 - 10 = 110: black.
    EXPECT_TRUE(white(0, 0));
    EXPECT_FALSE(white(1, 0));
    EXPECT_TRUE(white(2, 0));
    EXPECT_FALSE(white(3, 0));
}

TEST_F(DitherTest, PaletteBoundsComeFromEveryPaletteEntry) {
    std::memset(image().grey_map, 128, sizeof image().grey_map);
    image().grey_map[3] = 10;
    image().grey_map[15] = 240;
    image().grey_map[16] = 0;  // beyond the 16 entries of a 4-bit palette
    ImageInfo info = picture(uniform(128, 4, 4), 4);
    ASSERT_EQ(remap_image(run(), info, "P.PCX"), RESULT_OK);
    EXPECT_EQ(image().darkest, 10);
    EXPECT_EQ(image().lightest, 240);
}

TEST_F(DitherTest, SingleColourRgbPrintsBlackWithoutPassingErrors) {
    ImageInfo info = picture(uniform(77, 9, 3), 24);
    ASSERT_EQ(dither_image(run(), info, DITHER_METHOD_DIFFUSION, "ONE.TIF"), RESULT_OK);
    EXPECT_EQ(image().diffusion_threshold, 77);
    for (uint16_t y = 0; y < 3; ++y) {
        for (uint16_t x = 0; x < 9; ++x) {
            EXPECT_FALSE(white(x, y));
        }
    }
}

// With the full range 0..255 (threshold 127) a pixel of 250 prints white and leaves -5,
// whose shares truncate toward zero: -2 right, 0 below left, -1 below, 0 below right. Each
// fixture puts a neighbour where a share rounded down instead would turn it black.
TEST_F(DitherTest, NegativeErrorSharesTruncateTowardZero) {
    struct Case {
        const char* share;
        Rows rows;
        uint16_t x, y;
    };
    const Case cases[] = {
        {"right -2", {{250, 130}}, 1, 0},
        {"below -1", {{250}, {129}}, 0, 1},
        {"below left 0", {{255, 250}, {128, 0}}, 0, 1},
        {"below right 0", {{250, 0}, {1, 128}}, 1, 1},
    };
    for (const auto& c : cases) {
        ImageInfo info = picture(c.rows, 8);
        ASSERT_EQ(dither_image(run(), info, DITHER_METHOD_DIFFUSION, "E.GIF"), RESULT_OK);
        EXPECT_EQ(image().diffusion_threshold, 127);
        EXPECT_TRUE(white(0, 0)) << c.share;
        EXPECT_TRUE(white(c.x, c.y)) << c.share;
    }
}

// The rule of error diffusion as written, row arrays and all, pixel by pixel.
std::vector<std::vector<bool>> diffuse_by_the_rule(Rows rows, int darkest_level,
                                                   int lightest_level) {
    // The rows are a copy, so the errors gather here and the caller's picture stays as it was.
    // Unlike diffusion_line, this writes every share straight into the rows, which makes it a
    // check on the values carried in locals there.
    int threshold = (darkest_level + lightest_level) / 2;
    auto clamp = [](int level, int share) { return std::clamp(level + share, 0, 255); };
    size_t h = rows.size(), w = rows[0].size();
    std::vector<std::vector<bool>> white(h, std::vector<bool>(w));
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            int c = rows[y][x];
            white[y][x] = c > threshold;
            int e = white[y][x] ? c - lightest_level : c - darkest_level;
            if (x + 1 < w) {
                rows[y][x + 1] = static_cast<uint8_t>(clamp(rows[y][x + 1], e * 7 / 16));
            }
            if (y + 1 < h) {
                if (x >= 1) {
                    rows[y + 1][x - 1] =
                        static_cast<uint8_t>(clamp(rows[y + 1][x - 1], e * 3 / 16));
                }
                rows[y + 1][x] = static_cast<uint8_t>(clamp(rows[y + 1][x], e * 5 / 16));
                if (x + 1 < w) {
                    rows[y + 1][x + 1] = static_cast<uint8_t>(clamp(rows[y + 1][x + 1], e / 16));
                }
            }
        }
    }
    return white;
}

// Pictures of noise, flat areas and hard edges (errors that clamp), of widths around the byte
// boundaries and the full frame.
TEST_F(DitherTest, DiffusionFollowsTheRulePixelForPixel) {
    uint32_t seed = 12345;
    auto random = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xFF;
    };
    const int sizes[][2] = {{1, 1}, {1, 5}, {7, 3}, {8, 2}, {9, 4}, {17, 6}, {576, 40}};
    for (const auto& size : sizes) {
        int w = size[0], h = size[1];
        Rows rows(h, std::vector<uint8_t>(w));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int kind = (x / 5 + y / 3) % 3;
                rows[y][x] = static_cast<uint8_t>(kind == 0   ? random()
                                                  : kind == 1 ? 240
                                                              : (x % 2) * 255);
            }
        }
        ImageInfo info = picture(rows, 8);
        ASSERT_EQ(dither_image(run(), info, DITHER_METHOD_DIFFUSION, "N.GIF"), RESULT_OK);
        auto expected = diffuse_by_the_rule(rows, image().darkest, image().lightest);
        for (int y = 0; y < h; ++y) {
            auto line =
                bench_->get_line(static_cast<uint16_t>(y), static_cast<uint16_t>((w + 7) / 8));
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(white(static_cast<uint16_t>(x), static_cast<uint16_t>(y)), expected[y][x])
                    << w << " x " << h << " at " << x << "," << y;
            }
            for (int x = w; x < (w + 7) / 8 * 8; ++x) {
                EXPECT_NE(line[x / 8] & (0x80 >> (x % 8)), 0) << "bit after the line at " << x;
            }
        }
    }
}

TEST_F(DitherTest, EscStopsTheDitherAtTheNextLine) {
    ImageInfo info = picture(uniform(200, 8, 4), 8);
    bench_->tp.keyboard.push_text("x");  // line 0 goes on, Esc stops line 1
    bench_->tp.keyboard.push_key(0x1B);
    EXPECT_EQ(dither_image(run(), info, DITHER_METHOD_DIFFUSION, "ESC.GIF"), RESULT_ABORTED);
    EXPECT_EQ(bench_->get_line(2, 8), std::vector<uint8_t>(8, 200));  // never reached
    EXPECT_EQ(bench_->tp.keyboard.keys_left(), 0u);
}

// -35 / 16 is -2 in integer division, hence 98; rounding down would give 97. The last two checks
// pin the same truncation for the shares below.
TEST(ClampLevelTest, AddsAndLimits) {
    EXPECT_EQ(clamp_level(100, -5 * 7 / 16), 98);
    EXPECT_EQ(clamp_level(3, -10), 0);
    EXPECT_EQ(clamp_level(250, 10), 255);
    EXPECT_EQ(-5 * 3 / 16, 0);
    EXPECT_EQ(-5 * 5 / 16, -1);
}

TEST(RemapTableTest, MissingOrShortTablesFailTheDither) {
    PrintBench bench({{"RMAP", 1, std::string(255, 'x')}, {"RMAP", 3, identity_table()}});
    if (!bench.resources_ready() || !bench.allocate_store(576, 720)) {
        GTEST_SKIP() << "line store or resource file not available";
    }
    ImageInfo info{};
    info.width = 10;
    info.height = 10;
    info.bits_per_pixel = 8;
    EXPECT_EQ(dither_image(bench.run, info, DITHER_METHOD_BAYER, "PAL.GIF"), RESULT_NO_MEMORY);
    EXPECT_EQ(info.bits_per_pixel, 8);
    info.bits_per_pixel = 24;
    EXPECT_EQ(dither_image(bench.run, info, DITHER_METHOD_BAYER, "RGB.JPG"), RESULT_OK);
}

TEST_F(DitherTest, RemapReplacesEveryPrintedLevelAndLeavesTheRestAlone) {
    std::string invert(256, '\0');
    for (int g = 0; g < 256; ++g) {
        invert[g] = static_cast<char>(255 - g);
    }
    bench_.reset();
    bench_ = std::make_unique<PrintBench>(
        std::vector<testing_support::TestResource>{{"RMAP", 3, invert}});
    ASSERT_TRUE(bench_->allocate_store(576, 720));
    ImageInfo info = picture({{0, 10, 200}, {255, 1, 2}}, 24);
    info.width = 2;  // the third column lies outside the printed width
    ASSERT_EQ(remap_image(run(), info, "R.TIF"), RESULT_OK);
    EXPECT_EQ(bench_->get_line(0, 3), (std::vector<uint8_t>{255, 245, 200}));
    EXPECT_EQ(bench_->get_line(1, 3), (std::vector<uint8_t>{0, 254, 2}));
    EXPECT_EQ(image().darkest, 0);
    EXPECT_EQ(image().lightest, 255);
}

}  // namespace
}  // namespace pxr
