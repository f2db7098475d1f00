// The data resources the build puts into PXR.RES: the tone tables and the label soft font.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "pxr/print/acquire.h"
#include "pxr/print/laserjet.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/remap_dither.h"

namespace pxr {
namespace {

using testing_support::built_resources;
using testing_support::identity_table;
using testing_support::PrintBench;
using testing_support::read_pcl;
using testing_support::TestResource;

const std::string* find_resource(const std::vector<TestResource>& all, const char* type,
                                 uint32_t number) {
    for (const auto& r : all) {
        if (r.type == type && r.number == number) {
            return &r.data;
        }
    }
    return nullptr;
}

TEST(ToneTableTest, EveryTableKeepsBlackAndWhiteRisesSteadilyAndLightensMidTones) {
    auto all = built_resources();
    for (uint32_t number : {REMAP_INDEXED, REMAP_POSTSCRIPT, REMAP_RGB}) {
        const std::string* t = find_resource(all, "RMAP", number);
        ASSERT_NE(t, nullptr) << number;
        ASSERT_EQ(t->size(), 256u);
        auto at = [&](int g) { return static_cast<uint8_t>((*t)[g]); };
        EXPECT_EQ(at(0), 0);
        EXPECT_EQ(at(255), 255);
        for (int g = 1; g < 256; ++g) {
            EXPECT_GE(at(g), at(g - 1)) << number << " at " << g;
        }
        EXPECT_GT(at(128), 140) << number;
    }
}

// Printed darkness of a dithered area on a 300-dpi laser printer: a black dot is black, and
// toner spreading from each black neighbour darkens a white dot by a tenth (50 % of dots in
// a checkerboard then print 70 % dark).
double printed_darkness(const std::vector<std::vector<bool>>& black, int x, int y) {
    if (black[y][x]) {
        return 1.0;
    }
    int h = static_cast<int>(black.size()), w = static_cast<int>(black[0].size());
    int n = (x > 0 && black[y][x - 1]) + (x + 1 < w && black[y][x + 1]) +
            (y > 0 && black[y - 1][x]) + (y + 1 < h && black[y + 1][x]);
    return std::min(1.0, 0.1 * n);
}

constexpr int BAND = 48;
const int LEVELS[] = {24, 48, 80, 112, 144, 176, 208, 232};

struct ToneResult {
    std::vector<std::vector<bool>> black;  // the dithered ramp
    std::vector<double> darkness;          // printed darkness per band
    double mean_error = 0;
};

// Dithers the grey ramp through the table as an RGB picture and measures each band printed.
ToneResult print_ramp(const std::string& table, uint16_t method) {
    PrintBench bench({{"RMAP", REMAP_RGB, table}});
    EXPECT_TRUE(bench.allocate_store(576, 720));
    int width = BAND * static_cast<int>(std::size(LEVELS));
    for (uint16_t y = 0; y < BAND; ++y) {
        std::vector<uint8_t> line(576, 255);
        for (int x = 0; x < width; ++x) {
            line[x] = static_cast<uint8_t>(LEVELS[x / BAND]);
        }
        if (y == 0) {
            line[0] = 0;  // black and white bound the levels (outside the measured areas)
            line[1] = 255;
        }
        bench.put_line(y, line);
    }
    ImageInfo info{};
    info.width = static_cast<uint16_t>(width);
    info.height = BAND;
    info.bits_per_pixel = 24;
    EXPECT_EQ(dither_image(bench.run, info, method, "RAMP.TIF"), RESULT_OK);
    ToneResult r;
    for (uint16_t y = 0; y < BAND; ++y) {
        auto line = bench.get_line(y, 72);
        std::vector<bool> row;
        for (int x = 0; x < width; ++x) {
            row.push_back((line[x / 8] & (0x80 >> (x % 8))) == 0);
        }
        r.black.push_back(row);
    }
    for (size_t band = 0; band < std::size(LEVELS); ++band) {
        double sum = 0;
        for (int y = 4; y < BAND - 4; ++y) {
            for (int x = static_cast<int>(band) * BAND + 4;
                 x < (static_cast<int>(band) + 1) * BAND - 4; ++x) {
                sum += printed_darkness(r.black, x, y);
            }
        }
        double darkness = sum / ((BAND - 8) * (BAND - 8));
        r.darkness.push_back(darkness);
        r.mean_error += std::fabs(darkness - (1.0 - LEVELS[band] / 255.0)) / std::size(LEVELS);
    }
    return r;
}

// Writes the ramp before and after the tone table, as dithered and as printed, one strip
// each, with the wanted greys on top, to a page in the build folder.
void write_tone_page(const ToneResult& plain, const ToneResult& corrected) {
    int width = BAND * static_cast<int>(std::size(LEVELS)), strip = BAND + 8;
    std::vector<uint8_t> page(static_cast<size_t>(width) * strip * 5, 255);
    auto put = [&](int s, int x, int y, double darkness) {
        page[(static_cast<size_t>(s) * strip + y) * width + x] =
            static_cast<uint8_t>(std::lround(255 * (1 - darkness)));
    };
    for (int y = 0; y < BAND; ++y) {
        for (int x = 0; x < width; ++x) {
            put(0, x, y, 1.0 - LEVELS[x / BAND] / 255.0);
            put(1, x, y, plain.black[y][x]);
            put(2, x, y, printed_darkness(plain.black, x, y));
            put(3, x, y, corrected.black[y][x]);
            put(4, x, y, printed_darkness(corrected.black, x, y));
        }
    }
    std::ofstream out(std::string(PXR_BUILD_DIR) + "/tone_test_page.pgm", std::ios::binary);
    out << "P5\n" << width << " " << strip * 5 << "\n255\n";
    out.write(reinterpret_cast<const char*>(page.data()),
              static_cast<std::streamsize>(page.size()));
}

TEST(ToneTableTest, ColourTableBringsPrintedGreysCloserToTheWantedOnes) {
    auto all = built_resources();
    const std::string* rgb = find_resource(all, "RMAP", REMAP_RGB);
    const std::string* indexed = find_resource(all, "RMAP", REMAP_INDEXED);
    ASSERT_TRUE(rgb != nullptr && indexed != nullptr);
    for (uint16_t method : {DITHER_METHOD_DIFFUSION, DITHER_METHOD_BAYER}) {
        ToneResult plain = print_ramp(identity_table(), method);
        ToneResult corrected = print_ramp(*rgb, method);
        ToneResult palette_table = print_ramp(*indexed, method);
        std::printf(
            "method %u: mean printed error %.3f without table, %.3f with RMAP 3, %.3f "
            "with RMAP 1\n",
            method, plain.mean_error, corrected.mean_error, palette_table.mean_error);
        EXPECT_LT(corrected.mean_error, plain.mean_error * 0.5) << method;
        EXPECT_LT(palette_table.mean_error, plain.mean_error * 0.5) << method;
        if (method == DITHER_METHOD_DIFFUSION) {
            write_tone_page(plain, palette_table);
        }
    }
}

TEST(LabelFontTest, DownloadIsAWellFormedSoftFontOfTheLabelSize) {
    auto all = built_resources();
    const std::string* font = find_resource(all, "LJFT", 1);
    ASSERT_NE(font, nullptr);
    PrintBench bench({{"LJFT", 1, *font}});
    ASSERT_TRUE(bench.resources_ready());
    laserjet_download_fonts(bench.run);
    auto doc = read_pcl(bench.printed());
    ASSERT_EQ(doc.errors, std::vector<std::string>{});
    ASSERT_EQ(doc.fonts.count(LABEL_FONT_ID), 1u);
    const auto& f = doc.fonts.at(LABEL_FONT_ID);
    EXPECT_TRUE(f.permanent);
    ASSERT_EQ(f.descriptor.size(), 64u);
    auto word = [&](size_t at) {
        return static_cast<uint8_t>(f.descriptor[at]) << 8 |
               static_cast<uint8_t>(f.descriptor[at + 1]);
    };
    EXPECT_EQ(word(0), 64);          // descriptor size
    EXPECT_EQ(f.descriptor[2], 0);   // bitmap font
    EXPECT_EQ(word(18), 68);         // height: 17 dots (in quarter dots), about 4 points
    EXPECT_EQ(f.descriptor[13], 1);  // proportional
    EXPECT_GT(word(16), 0);          // the pitch advances over the space
    EXPECT_EQ(f.descriptor.substr(48, 16), "PixorelLabel4pt ");
    EXPECT_EQ(f.glyphs.count(' '), 0u);
    int baseline = word(6);
    for (int code = '!'; code <= '~'; ++code) {
        ASSERT_EQ(f.glyphs.count(code), 1u) << code;
        const auto& g = f.glyphs.at(code);
        EXPECT_LE(g.top, baseline) << code;
        EXPECT_LE(g.height - g.top, word(10) - baseline) << code;  // inside the cell
        EXPECT_GT(g.delta_x, 0) << code;
    }
    EXPECT_GE(f.glyphs.size(), 180u);  // with the accented letters of Latin 1
    // A capital stands about two thirds of the cell high, an x about three quarters of that.
    EXPECT_EQ(f.glyphs.at('H').height, 12);
    EXPECT_EQ(f.glyphs.at('H').top, 12);
    EXPECT_NEAR(f.glyphs.at('x').height, 9, 1);
}

}  // namespace
}  // namespace pxr
