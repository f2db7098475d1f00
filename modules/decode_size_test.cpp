// Picture sizes: pictures of more than 32,767 pixels a side are read line by line like any
// other (the image record's 16-bit sides hold up to 65,535); beyond that, or where the
// format's library refuses a side, query_image answers RESULT_TOO_LARGE, not a format error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;

std::string make_test_picture() {
    return std::string(PXR_BUILD_DIR) + "/tools/make_test_picture";
}

// What a decode of a large picture showed: every line counted, a few of them kept.
struct Sampled {
    uint16_t query_result = 0xFFFF;
    uint16_t read_result = 0xFFFF;
    ImageInfo info = {};
    uint32_t lines = 0;
    bool in_order = true;
    std::vector<uint32_t> kept_indexes;
    std::vector<std::vector<uint8_t>> kept;
    uint32_t keep_every = 1;
};

Sampled*& current_sample() {
    static Sampled* current = nullptr;
    return current;
}

uint16_t sample_line(const uint8_t* line, uint16_t index) {
    Sampled& s = *current_sample();
    s.in_order = s.in_order && index == s.lines;
    ++s.lines;
    if (index % s.keep_every == 0) {
        uint32_t w = s.info.width;
        uint32_t bytes = s.info.bits_per_pixel == 1  ? (w + 7) / 8
                         : s.info.bits_per_pixel > 8 ? w * 3
                                                     : w;
        s.kept_indexes.push_back(index);
        s.kept.emplace_back(line, line + bytes);
    }
    return 1;
}

Sampled decode_sampled(const char* module_id, const char* name, uint32_t keep_every) {
    Sampled s;
    s.keep_every = keep_every;
    const BuiltinModule* m = find_builtin_module(module_id);
    auto query = reinterpret_cast<QueryImageEntry>(m->entries[0]);
    auto read = reinterpret_cast<ReadImageEntry>(m->entries[1]);
    s.query_result = query(nullptr, &s.info, name);
    if (s.query_result == 0) {
        current_sample() = &s;
        s.read_result = read(nullptr, &s.info, name, sample_line, 1024);
        current_sample() = nullptr;
    }
    return s;
}

bool white_bit(const std::vector<uint8_t>& line, uint32_t x) {
    return (line[x / 8] & (0x80 >> (x % 8))) != 0;
}

// make_test_picture's checkerboard: black in the top left square.
bool checker_white(uint64_t x, uint64_t y, uint32_t width, uint32_t height) {
    return ((x * 10 / width) + (y * 10 / height)) % 2 == 1;
}

TEST(LargePicture, PngOf25200By33300IsReadLineByLine) {
    TestPlatform tp;
    ASSERT_TRUE(run(make_test_picture() + " png 25200 33300 '" + tp.host_path("HUGE.PNG") + "'"));
    Sampled s = decode_sampled("PNG", "HUGE.PNG", 3330);
    ASSERT_EQ(s.query_result, RESULT_OK);
    EXPECT_EQ(s.info.width, 25200);
    EXPECT_EQ(s.info.height, 33300);
    EXPECT_EQ(s.info.bits_per_pixel, 1);
    ASSERT_EQ(s.read_result, RESULT_OK);
    EXPECT_EQ(s.lines, 33300u);
    EXPECT_TRUE(s.in_order);
    ASSERT_EQ(s.kept.size(), 10u);
    for (size_t i = 0; i < s.kept.size(); ++i) {
        uint32_t y = s.kept_indexes[i];
        for (uint32_t x : {0u, 2519u, 2520u, 12600u, 25199u}) {
            EXPECT_EQ(white_bit(s.kept[i], x), checker_white(x, y, 25200, 33300)) << x << ", " << y;
        }
    }
}

// 65,535 pixels in one line, four bands of grey; and GIFs whose LZW code table is filled to
// all 4,096 codes, cleared each time or (deferred) kept full to the end, match ImageMagick.
TEST(LargePicture, GifOf65535By1AndGifsOfEveryLzwCode) {
    TestPlatform tp;
    ASSERT_TRUE(run(make_test_picture() + " gif 65535 1 '" + tp.host_path("LINE.GIF") + "'"));
    Sampled s = decode_sampled("GIF", "LINE.GIF", 1);
    ASSERT_EQ(s.query_result, RESULT_OK);
    EXPECT_EQ(s.info.width, 65535);
    ASSERT_EQ(s.read_result, RESULT_OK);
    ASSERT_EQ(s.kept.size(), 1u);
    for (uint32_t x : {0u, 16383u, 16384u, 32767u, 32768u, 49151u, 49152u, 65534u}) {
        EXPECT_EQ(s.kept[0][x], x * 4 / 65535) << x;
    }
    for (const char* clearing : {"clear", "deferred"}) {
        SCOPED_TRACE(clearing);
        std::string path = tp.host_path("CODES.GIF");
        ASSERT_TRUE(run(make_test_picture() + " gif 640 480 '" + path + "' noise " + clearing));
        Decoded d = decode_with("GIF", "CODES.GIF");
        ASSERT_EQ(d.read_result, RESULT_OK);
        EXPECT_EQ(largest_difference(decoded_rgb(d), reference_rgb(path)), 0);
    }
}

// A side the image record cannot hold, in every format whose header can state one: files of
// netpbm's writers, and sound small files whose header is made to state 65,536 or more.
TEST(LargePicture, BeyondTheImageRecordIsTooLarge) {
    TestPlatform tp;
    auto path = [&](const char* name) { return "'" + tp.host_path(name) + "'"; };
    ASSERT_TRUE(run(make_test_picture() + " png 70000 2 " + path("WIDE.PNG")));
    ASSERT_TRUE(run("pbmmake -white 2 70000 | pnmtotiff > " + path("TALL.TIF")));
    ASSERT_TRUE(run("ppmmake red 70000 1 | ppmtobmp > " + path("WIDE.BMP")));
    write_bytes(tp.host_path("WIDE.PGM"),
                {'P', '5', ' ', '7', '0', '0', '0', '0', ' ', '1', ' ', '2', '5', '5', '\n'});
    // PCX: xmax 65535 from xmin 0 is 65,536 pixels.
    ASSERT_TRUE(run("ppmmake red 8 2 | ppmtopcx > " + path("WIDE.PCX")));
    std::vector<uint8_t> pcx = read_bytes(tp.host_path("WIDE.PCX"));
    pcx[8] = pcx[9] = 0xFF;
    write_bytes(tp.host_path("WIDE.PCX"), pcx);
    // JPEG: libjpeg reads no side above 65,500; the frame header says 65,535.
    ASSERT_TRUE(run("convert -size 16x16 xc:gray " + path("WIDE.JPG")));
    std::vector<uint8_t> jpeg = read_bytes(tp.host_path("WIDE.JPG"));
    for (size_t at = 2; at + 8 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
            jpeg[at + 7] = jpeg[at + 8] = 0xFF;
            break;
        }
    }
    write_bytes(tp.host_path("WIDE.JPG"), jpeg);
    struct Case {
        const char* module;
        const char* file;
    };
    for (const Case& c :
         {Case{"PNG", "WIDE.PNG"}, Case{"TIFF", "TALL.TIF"}, Case{"BMP", "WIDE.BMP"},
          Case{"PNM", "WIDE.PGM"}, Case{"PCX", "WIDE.PCX"}, Case{"JPEG", "WIDE.JPG"}}) {
        EXPECT_EQ(decode_with(c.module, c.file).query_result, RESULT_TOO_LARGE) << c.file;
    }
}

}  // namespace
}  // namespace pxr
