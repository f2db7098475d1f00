// Scaling by area against exact sampling: fine patterns that sampling aliases, real
// photographs against ImageMagick's box filter (through the real decoders, libjpeg's reduction
// included), interpolated enlargement, and the sampled averages of pictures too large to hold.
#include "pxr/print/area_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "module_api/module_binding.h"
#include "modules/decode_context.h"
#include "platform/testing/test_platform.h"
#include "pxr/print/frame_decode.h"

namespace pxr {
namespace {

// A frame picture as a decode leaves it, with the printed size.
struct Shaped {
    uint32_t width = 0, height = 0;  // printed
    uint32_t channels = 1;
    uint16_t result = RESULT_FILE_ERROR;
    std::vector<std::vector<uint8_t>> lines;
    uint8_t at(uint32_t x, uint32_t y, uint32_t c = 0) const { return lines[y][x * channels + c]; }
};

class CountingWatch : public LineWatch {
  public:
    bool line_shaped(uint32_t lines) override {
        last = lines;
        ++calls;
        return true;
    }
    uint32_t last = 0, calls = 0;
};

// Shapes a picture whose lines `line(y)` gives, as a decode would deliver them.
template <typename LineOf>
Shaped shape_lines(const ImageInfo& info, uint16_t fw, uint16_t fh, bool area, LineOf line) {
    static uint8_t grey[256];
    for (int i = 0; i < 256; ++i) {
        grey[i] = static_cast<uint8_t>(i);
    }
    std::vector<uint16_t> table(fw + fh);
    double ratio = fill_scale_table(info, fw, fh, table.data());
    FrameShape shape = make_frame_shape(info, fw, fh, ShapeRule{area, false}, grey, table.data());
    FramePicture picture;
    EXPECT_TRUE(picture.allocate(shape.line_bytes, fh));
    FrameDecode d;
    d.shape = shape;
    CountingWatch watch;
    std::unique_ptr<AreaScaler> scaler;
    if (scales_by_area(shape)) {
        scaler = std::make_unique<AreaScaler>(shape);
    }
    FrameSink sink(d, info, picture, watch, scaler.get());
    for (uint32_t y = 0; y < info.height; ++y) {
        std::vector<uint8_t> l = line(y);
        EXPECT_TRUE(sink.line(l.data(), static_cast<uint16_t>(y)));
    }
    Shaped out;
    out.width = std::min<uint32_t>(fw, fitted_side(info.width, ratio));
    out.height = std::min<uint32_t>(fh, fitted_side(info.height, ratio));
    for (uint32_t r = 0; r < out.height; ++r) {
        EXPECT_EQ(picture.written.bytes[r], 1) << "frame line " << r << " never written";
        out.lines.emplace_back(picture.line(r), picture.line(r) + shape.line_bytes);
    }
    return out;
}

ImageInfo grey_info(uint16_t width, uint16_t height) {
    ImageInfo info{};
    info.width = width;
    info.height = height;
    info.bits_per_pixel = 8;
    for (int i = 0; i < 256; ++i) {
        info.palette[i][0] = info.palette[i][1] = info.palette[i][2] = static_cast<uint8_t>(i);
    }
    return info;
}

struct Spread {
    int low = 255, high = 0;
    void add(int v) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
};

// One-pixel stripes (across, down, and both: a checkerboard) reduced by a ratio that is not a
// whole number: every frame pixel covers black and white alike, and area gives an even grey
// where sampling picks black or white by where the frame pixel happens to start.
TEST(AreaScaleTest, OnePixelStripesBecomeAnEvenGrey) {
    struct Case {
        const char* name;
        int (*level)(uint32_t x, uint32_t y);
    };
    const Case cases[] = {
        {"columns", [](uint32_t x, uint32_t) { return x % 2 == 0 ? 0 : 255; }},
        {"lines", [](uint32_t, uint32_t y) { return y % 2 == 0 ? 0 : 255; }},
        {"checkerboard", [](uint32_t x, uint32_t y) { return (x + y) % 2 == 0 ? 0 : 255; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info = grey_info(1000, 1250);  // 1.74 image pixels a frame pixel
        auto line = [&](uint32_t y) {
            std::vector<uint8_t> l(info.width);
            for (uint32_t x = 0; x < info.width; ++x) {
                l[x] = static_cast<uint8_t>(c.level(x, y));
            }
            return l;
        };
        for (bool area : {false, true}) {
            Shaped s = shape_lines(info, 576, 720, area, line);
            ASSERT_EQ(s.width, 576u);
            ASSERT_EQ(s.height, 720u);
            Spread spread;
            for (uint32_t y = 0; y < s.height; ++y) {
                for (uint32_t x = 0; x < s.width - 1; ++x) {  // the last one is cut by the edge
                    spread.add(s.at(x, y));
                }
            }
            if (area) {
                EXPECT_GE(spread.low, 127 - 40) << "an even grey";
                EXPECT_LE(spread.high, 128 + 40);
            } else {
                EXPECT_EQ(spread.low, 0) << "sampling aliases";
                EXPECT_EQ(spread.high, 255);
            }
        }
    }
}

// Reduced by a whole number, each frame pixel is exactly the mean of its block.
TEST(AreaScaleTest, WholeRatioGivesTheMeanOfEachBlock) {
    ImageInfo info = grey_info(1152, 1440);  // twice the frame
    auto level = [](uint32_t x, uint32_t y) { return static_cast<int>((x * 7 + y * 13) % 256); };
    Shaped s = shape_lines(info, 576, 720, true, [&](uint32_t y) {
        std::vector<uint8_t> l(info.width);
        for (uint32_t x = 0; x < info.width; ++x) {
            l[x] = static_cast<uint8_t>(level(x, y));
        }
        return l;
    });
    for (uint32_t y = 0; y < s.height; y += 37) {
        for (uint32_t x = 0; x < s.width; x += 11) {
            int sum = level(2 * x, 2 * y) + level(2 * x + 1, 2 * y) + level(2 * x, 2 * y + 1) +
                      level(2 * x + 1, 2 * y + 1);
            EXPECT_EQ(s.at(x, y), (sum + 2) / 4) << x << "," << y;
        }
    }
}

// Enlarged, a frame pixel lies between the image pixels around it: a two-pixel picture becomes
// a ramp from one to the other instead of two blocks.
TEST(AreaScaleTest, EnlargementInterpolatesBetweenPixels) {
    ImageInfo info = grey_info(2, 2);
    auto line = [](uint32_t y) {
        return std::vector<uint8_t>{static_cast<uint8_t>(y == 0 ? 0 : 100), 200};
    };
    for (bool area : {false, true}) {
        Shaped s = shape_lines(info, 576, 720, area, line);
        ASSERT_EQ(s.width, 576u);
        int steps = 0;
        for (uint32_t x = 1; x < s.width; ++x) {
            EXPECT_GE(s.at(x, 0), s.at(x - 1, 0)) << x;
            steps += s.at(x, 0) != s.at(x - 1, 0);
        }
        if (area) {
            EXPECT_EQ(s.at(0, 0), 0);
            EXPECT_EQ(s.at(575, 0), 200);
            EXPECT_GT(steps, 150) << "a ramp";
            EXPECT_NEAR(s.at(288, 0), 100, 2);
            EXPECT_NEAR(s.at(0, 287), 50, 2) << "down the left side too";
        } else {
            EXPECT_EQ(steps, 1) << "sampling repeats the two pixels";
        }
    }
}

// A picture too large for every pixel to count is averaged over AREA_SAMPLES x AREA_SAMPLES of
// the pixels under each frame pixel, and only those are named to the decoder.
TEST(AreaScaleTest, PictureTooLargeToHoldIsAveragedOverSamples) {
    TestPlatform tp;
    ImageInfo info = grey_info(24000, 12000);  // 288 MB of pixels, 41.7 a frame pixel
    std::vector<uint16_t> table(576 + 720);
    fill_scale_table(info, 576, 720, table.data());
    uint8_t grey[256] = {};
    FrameShape shape = make_frame_shape(info, 576, 720, ShapeRule{true, false}, grey, table.data());
    AreaScaler scaler(shape);
    ASSERT_TRUE(scaler.ready());
    const FrameNeeds* needs = scaler.needs();
    ASSERT_NE(needs, nullptr);
    EXPECT_LE(needs->column_count, 576 * AREA_SAMPLES);
    EXPECT_GE(needs->column_count, 576 * AREA_SAMPLES - 8);
    EXPECT_LE(needs->line_count, scaler.printed_height() * AREA_SAMPLES);
    for (uint32_t i = 1; i < needs->column_count; ++i) {
        ASSERT_GT(needs->columns[i], needs->columns[i - 1]);
    }
    // The named lines of a smooth ramp give the ramp, each frame pixel its block's middle.
    FramePicture picture;
    ASSERT_TRUE(picture.allocate(shape.line_bytes, 720));
    FrameRows rows = {picture.frame.bytes, picture.written.bytes, shape.line_bytes, 720};
    for (int i = 0; i < 256; ++i) {
        grey[i] = static_cast<uint8_t>(i);
    }
    std::vector<uint8_t> line(info.width);
    for (uint32_t x = 0; x < info.width; ++x) {
        line[x] = static_cast<uint8_t>(x * 256 / info.width);
    }
    for (uint32_t k = 0; k < needs->line_count; ++k) {
        scaler.line(line.data(), needs->lines[k], rows);
    }
    for (uint32_t r = 0; r < scaler.printed_height(); ++r) {
        ASSERT_EQ(picture.written.bytes[r], 1) << r;
    }
    for (uint32_t j = 0; j < 576; j += 25) {
        EXPECT_NEAR(picture.line(100)[j], (j + 0.5) * 256 / 576, 1.5) << j;
    }
}

// Files of the decoders, made by ImageMagick from the demo's photographs.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool run(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

std::string demo(const char* name) {
    return std::string(PXR_SOURCE_DIR) + "/demo/images/" + name;
}

// A reduced photograph through its decoder into the frame picture, by area or sampled.
Shaped shape_file(const std::string& bytes, const char* module, uint16_t fw, uint16_t fh, bool area,
                  uint32_t* delivered_lines = nullptr) {
    Shaped out;
    const BuiltinModule* m = find_builtin_module(module);
    if (m == nullptr || m->decode == nullptr) {
        ADD_FAILURE() << module;
        return out;
    }
    MemorySource header(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<uint32_t>(bytes.size()));
    HostMemory memory;
    ImageInfo info{};
    if (decode_header(m->decode, header, memory, &info) != RESULT_OK) {
        ADD_FAILURE() << "header of " << module;
        return out;
    }
    static uint8_t grey[256];
    fill_grey_map(info, false, grey);
    std::vector<uint16_t> table(fw + fh);
    double ratio = fill_scale_table(info, fw, fh, table.data());
    FrameShape shape = make_frame_shape(info, fw, fh, ShapeRule{area, false}, grey, table.data());
    FramePicture picture;
    EXPECT_TRUE(picture.allocate(shape.line_bytes, fh));
    MemorySource source(reinterpret_cast<const uint8_t*>(bytes.data()),
                        static_cast<uint32_t>(bytes.size()));
    FrameDecode d;
    d.decode = m->decode;
    d.source = &source;
    d.memory = &memory;
    d.shape = shape;
    CountingWatch watch;
    DecodeOutcome outcome = decode_frame_picture(d, info, picture, watch);
    out.result = outcome.result;
    EXPECT_EQ(watch.last, info.height) << "counted in the file's lines";
    if (delivered_lines != nullptr) {
        *delivered_lines = watch.calls;
    }
    out.width = std::min<uint32_t>(fw, fitted_side(info.width, ratio));
    out.height = std::min<uint32_t>(fh, fitted_side(info.height, ratio));
    for (uint32_t r = 0; r < out.height; ++r) {
        out.lines.emplace_back(picture.line(r), picture.line(r) + shape.line_bytes);
    }
    return out;
}

// ImageMagick's box filter to the printed size, then grey as the program makes it.
std::vector<uint8_t> box_reference(const std::string& path, uint32_t width, uint32_t height) {
    std::string out = std::string(PXR_BUILD_DIR) + "/area_reference.rgb";
    std::string size = std::to_string(width) + "x" + std::to_string(height) + "!";
    if (!run("convert '" + path + "' -filter box -resize " + size + " -depth 8 rgb:'" + out +
             "'")) {
        return {};
    }
    std::string rgb = read_file(out);
    std::vector<uint8_t> grey;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        grey.push_back(rgb_grey(reinterpret_cast<const uint8_t*>(rgb.data() + i)));
    }
    return grey;
}

double mean_difference(const Shaped& s, const std::vector<uint8_t>& reference) {
    double sum = 0;
    for (uint32_t y = 0; y < s.height; ++y) {
        for (uint32_t x = 0; x < s.width; ++x) {
            sum += std::abs(s.at(x, y) - reference[y * s.width + x]);
        }
    }
    return sum / (s.width * s.height);
}

// Photographs through the JPEG (reduced by libjpeg as it decodes), TIFF and PNG decoders, in
// frames that reduce them three to five times (by whole numbers, so that the frame pixels and
// ImageMagick's lie on the same image pixels): within a grey level or two of the box filter on
// average, where sampling strays further.
TEST(AreaScaleTest, PhotographsAreWithinAFewLevelsOfABoxFilter) {
    TestPlatform tp;
    if (!run("convert -version >/dev/null")) {
        GTEST_SKIP() << "ImageMagick not installed";
    }
    const std::string dir = std::string(PXR_BUILD_DIR) + "/area_";
    struct Case {
        std::string file;
        const char* make;  // from the demo's photographs
        const char* module;
        uint16_t fw, fh;
    };
    const Case cases[] = {
        {"cat450.jpg", "CAT.JPG -crop 450x300+0+0 -quality 92", "JPEG", 150, 100},
        {"cat448.jpg", "CAT.JPG -crop 448x300+0+0 -quality 92", "JPEG", 112, 200},
        {"coffee.jpg", "COFFEE.JPE", "JPEG", 150, 150},
        {"coffee.png", "COFFEE.JPE", "PNG", 120, 200},
        {"cat.tif", "CAT.JPG -crop 450x300+0+0 -compress lzw", "TIFF", 150, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " in " + std::to_string(c.fw) + " x " + std::to_string(c.fh));
        std::string path = dir + c.file;
        ASSERT_TRUE(run("convert " + demo("") + c.make + " +repage '" + path + "'"));
        std::string bytes = read_file(path);
        Shaped area = shape_file(bytes, c.module, c.fw, c.fh, true);
        Shaped sampled = shape_file(bytes, c.module, c.fw, c.fh, false);
        ASSERT_EQ(area.result, RESULT_OK);
        ASSERT_EQ(sampled.result, RESULT_OK);
        std::vector<uint8_t> reference = box_reference(path, area.width, area.height);
        ASSERT_EQ(reference.size(), size_t{area.width} * area.height);
        double by_area = mean_difference(area, reference);
        double by_sampling = mean_difference(sampled, reference);
        EXPECT_LT(by_area, 2.0) << by_sampling;
        EXPECT_LT(by_area * 1.5, by_sampling);
    }
}

// libjpeg reduces a photograph as far as the least size allows (to a half, a quarter or an
// eighth), upright, and says so before its first line; without leave it delivers every line.
TEST(AreaScaleTest, JpegIsReducedWhileItIsDecodedAsFarAsAllowed) {
    TestPlatform tp;
    std::string turned = std::string(PXR_BUILD_DIR) + "/area_turned.jpg";
    ASSERT_TRUE(
        run("convert '" + demo("CAT.JPG") + "' -rotate 90 -orient RightTop '" + turned + "'"));
    class Sink : public LineSink {
      public:
        bool line(const uint8_t*, uint16_t index) override {
            last_index = index;
            ++lines;
            return true;
        }
        void reduced(uint32_t w, uint32_t h) override {
            width = w;
            height = h;
        }
        uint32_t lines = 0, width = 0, height = 0, last_index = 0;
    };
    struct Case {
        std::string path;
        uint32_t least_width, least_height;
        uint32_t width, height;  // delivered; 0: not reduced
    };
    const Case cases[] = {
        {demo("CAT.JPG"), 0, 0, 0, 0},         {demo("CAT.JPG"), 100, 70, 113, 75},
        {demo("CAT.JPG"), 150, 100, 226, 150}, {demo("CAT.JPG"), 56, 38, 57, 38},
        {demo("CAT.JPG"), 300, 300, 0, 0},     {turned, 70, 100, 75, 113},
    };
    const BuiltinModule* m = find_builtin_module("JPEG");
    ASSERT_NE(m, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " least " + std::to_string(c.least_width));
        std::string bytes = read_file(c.path);
        MemorySource source(reinterpret_cast<const uint8_t*>(bytes.data()),
                            static_cast<uint32_t>(bytes.size()));
        HostMemory memory;
        Sink sink;
        DecodeContext context(source, memory, &sink);
        context.allow_reduction(c.least_width, c.least_height);
        ImageInfo info{};
        ASSERT_EQ(m->decode(context, &info), RESULT_OK);
        EXPECT_EQ(sink.width, c.width);
        EXPECT_EQ(sink.height, c.height);
        uint32_t height = c.height != 0 ? c.height : info.height;
        EXPECT_EQ(sink.lines, height);
        EXPECT_EQ(sink.last_index, height - 1);
        EXPECT_EQ(info.width * info.height, 451u * 300u) << "the record keeps the file's size";
    }
}

}  // namespace
}  // namespace pxr
