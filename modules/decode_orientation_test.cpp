// Photographs stored sideways: every EXIF orientation of one real photograph (ImageMagick's
// rose, turned losslessly with jpegtran and tagged with exiftool) and TIFF files tagged with
// each orientation on every decoding path are delivered upright, as ImageMagick's
// -auto-orient reads them; PXR_EXIF=0 delivers the JPEG as stored. PNG files turned by
// ImageMagick and given an eXIf chunk by exiftool are delivered as the upright original.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;

// ImageMagick's pixels of the file after it has turned it upright.
std::vector<uint8_t> upright_reference(const std::string& path) {
    std::string out = path + ".upright.rgb";
    if (!run("convert '" + path + "' -auto-orient -background white -alpha remove -alpha off " +
             "-depth 8 'rgb:" + out + "'")) {
        return {};
    }
    std::vector<uint8_t> bytes = read_bytes(out);
    std::remove(out.c_str());
    return bytes;
}

// Largest difference between a photograph turned losslessly and the upright one, both decoded.
constexpr int JPEG_TURN_ROUNDING = 3;

std::string shell_quoted(const std::string& path) {
    return "'" + path + "'";
}

// The photograph, 4:2:0 like a camera's, at a size of whole 16-pixel blocks so that every
// turn is lossless (jpegtran -perfect).
class JpegOrientationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        upright_ = tp_.host_path("UPRIGHT.JPG");
        ASSERT_TRUE(run("convert rose: -resize 192x128! -sampling-factor 2x2 -quality 92 " +
                        shell_quoted(upright_)));
    }

    // VARIANTn.JPG: the upright photograph stored for orientation n, tagged n.
    std::string make_variant(int n) {
        std::string name = "VARIANT" + std::to_string(n) + ".JPG";
        return make_oriented_jpeg(upright_, n, tp_.host_path(name)) ? name : std::string();
    }

    TestPlatform tp_;
    std::string upright_;
};

TEST_F(JpegOrientationTest, EveryOrientationIsDeliveredUpright) {
    Decoded original = decode_with("JPEG", "UPRIGHT.JPG");
    ASSERT_EQ(original.read_result, RESULT_OK);
    std::vector<uint8_t> upright = decoded_rgb(original);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("orientation " + std::to_string(n));
        std::string name = make_variant(n);
        ASSERT_FALSE(name.empty());
        Decoded d = decode_with("JPEG", name.c_str());
        ASSERT_EQ(d.read_result, RESULT_OK);
        EXPECT_EQ(d.info.width, 192);
        EXPECT_EQ(d.info.height, 128);
        ASSERT_EQ(d.lines.size(), 128u);
        for (size_t i = 0; i < d.indexes.size(); ++i) {
            ASSERT_EQ(d.indexes[i], i);
        }
        std::vector<uint8_t> rgb = decoded_rgb(d);
        // The same decoding, turned: ImageMagick's pixels exactly.
        EXPECT_EQ(largest_difference(rgb, upright_reference(tp_.host_path(name))), 0);
        // A lossless turn of the compressed data decodes to the upright photograph but for the
        // rounding of the inverse DCT and of the chroma upsampling, which work along other
        // axes once the blocks are turned.
        EXPECT_LE(largest_difference(rgb, upright), JPEG_TURN_ROUNDING);
    }
}

TEST_F(JpegOrientationTest, ExifOffDeliversThePictureAsStored) {
    std::string name = make_variant(6);
    ASSERT_FALSE(name.empty());
    tp_.system.env["PXR_EXIF"] = "0";
    Decoded d = decode_with("JPEG", name.c_str());
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(d.info.width, 128);
    EXPECT_EQ(d.info.height, 192);
    EXPECT_EQ(largest_difference(decoded_rgb(d), reference_rgb(tp_.host_path(name))), 0);
    tp_.system.env["PXR_EXIF"] = "1";
    EXPECT_EQ(decode_with("JPEG", name.c_str()).info.width, 192);
}

TEST_F(JpegOrientationTest, DamagedExifBlocksLeaveThePictureAsStored) {
    // An orientation outside 1 to 8, and an EXIF block whose IFD offset points nowhere.
    std::string name = make_variant(6);
    ASSERT_FALSE(name.empty());
    std::string path = tp_.host_path(name);
    ASSERT_TRUE(run("exiftool -q -overwrite_original -n -Orientation=9 " + shell_quoted(path)));
    Decoded d = decode_with("JPEG", name.c_str());
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(d.info.width, 128);

    std::vector<uint8_t> bytes = read_bytes(upright_);
    const uint8_t app1[] = {0xFF, 0xE1, 0x00, 0x12, 'E',  'x',  'i',  'f',  0,    0,
                            'I',  'I',  0x2A, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x06, 0x00};
    bytes.insert(bytes.begin() + 2, std::begin(app1), std::end(app1));
    write_bytes(tp_.host_path("BADEXIF.JPG"), bytes);
    d = decode_with("JPEG", "BADEXIF.JPG");
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(d.info.width, 192);
}

// An APP1 marker holding payload.
std::vector<uint8_t> app1_marker(const std::vector<uint8_t>& payload) {
    size_t length = payload.size() + 2;
    std::vector<uint8_t> marker(4 + payload.size());
    marker[0] = 0xFF;
    marker[1] = 0xE1;
    marker[2] = static_cast<uint8_t>(length >> 8);
    marker[3] = static_cast<uint8_t>(length & 0xFF);
    std::copy(payload.begin(), payload.end(), marker.begin() + 4);
    return marker;
}

// An XMP packet's APP1 payload of about size bytes.
std::vector<uint8_t> xmp_payload(size_t size) {
    std::string head = "http://ns.adobe.com/xap/1.0/";
    std::vector<uint8_t> payload(head.begin(), head.end());
    payload.push_back(0);
    payload.resize(size, ' ');
    return payload;
}

// An EXIF payload whose IFD 0 holds the orientation alone.
std::vector<uint8_t> exif_payload(uint8_t orientation) {
    return {'E',  'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0,           8, 0, 0, 0, 1, 0, 0x12,
            0x01, 3,   0,   0,   0, 1, 0,   0,   0,    orientation, 0, 0, 0, 0, 0, 0, 0};
}

TEST_F(JpegOrientationTest, TheFirstExifBlockAmongOtherApp1MarkersHolds) {
    // The picture stored for orientation 6 (128 x 192, tagged 6 in its own EXIF block), with
    // APP1 markers put in front of its own: long XMP series that cross the reader's buffers,
    // a marker too short to be EXIF, a second EXIF block.
    std::string name = make_variant(6);
    ASSERT_FALSE(name.empty());
    std::vector<uint8_t> stored = read_bytes(tp_.host_path(name));
    std::vector<uint8_t> xmp;
    for (size_t size : {30001u, 65000u, 4095u}) {
        std::vector<uint8_t> m = app1_marker(xmp_payload(size));
        xmp.insert(xmp.end(), m.begin(), m.end());
    }
    std::vector<uint8_t> short_app1 = app1_marker({'E', 'x'});
    std::vector<uint8_t> upright_exif = app1_marker(exif_payload(1));
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> in_front;
        int width;  // 192: the file's own orientation holds; 128: the inserted upright one
    };
    const Case cases[] = {
        {"XmpSeriesFirst", {xmp}, 192},
        {"ShortMarkerFirst", {short_app1}, 192},
        {"UprightExifBeforeTheFilesOwn", {xmp, short_app1, upright_exif, xmp}, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(stored.begin(), stored.begin() + 2);
        for (const std::vector<uint8_t>& m : c.in_front) {
            bytes.insert(bytes.end(), m.begin(), m.end());
        }
        bytes.insert(bytes.end(), stored.begin() + 2, stored.end());
        write_bytes(tp_.host_path("MARKERS.JPG"), bytes);
        Decoded d = decode_with("JPEG", "MARKERS.JPG");
        ASSERT_EQ(d.read_result, RESULT_OK);
        EXPECT_EQ(d.info.width, c.width);
        if (c.width == 128) {
            EXPECT_EQ(largest_difference(decoded_rgb(d), reference_rgb(tp_.host_path(name))), 0);
        } else {
            EXPECT_EQ(
                largest_difference(decoded_rgb(d), upright_reference(tp_.host_path("MARKERS.JPG"))),
                0);
        }
    }
}

struct TiffForm {
    const char* name;
    const char* make;  // ImageMagick options
    uint16_t bits;
    int tolerance;  // as for the same form stored upright
};

const TiffForm TIFF_FORMS[] = {
    {"Rgb", "-compress None", 24, 0},
    {"RgbTiled", "-define tiff:tile-geometry=32x32", 24, 0},
    {"Alpha", "-alpha set -channel A -fx 'i/w' +channel", 24, 1},
    {"Grey", "-colorspace Gray -type Grayscale", 8, 0},
    {"Grey16", "-colorspace Gray -type Grayscale -depth 16", 8, 1},
    {"Palette", "-colors 100 -type Palette", 8, 1},
    {"Bilevel", "-monochrome -compress Group4", 1, 0},
};

const char* const ORIENT_NAMES[9] = {"",           "TopLeft", "TopRight", "BottomRight",
                                     "BottomLeft", "LeftTop", "RightTop", "RightBottom",
                                     "LeftBottom"};

class TiffOrientationTest : public ::testing::TestWithParam<TiffForm> {};

TEST_P(TiffOrientationTest, EveryOrientationIsDeliveredUpright) {
    const TiffForm& form = GetParam();
    TestPlatform tp;
    for (int n = 2; n <= 8; ++n) {
        SCOPED_TRACE(std::string("orientation ") + ORIENT_NAMES[n]);
        std::string name = "TURN" + std::to_string(n) + ".TIF";
        std::string path = tp.host_path(name);
        ASSERT_TRUE(run(std::string("convert rose: ") + form.make + " -orient " + ORIENT_NAMES[n] +
                        " " + shell_quoted(path)));
        Decoded d = decode_with("TIFF", name.c_str());
        ASSERT_EQ(d.read_result, RESULT_OK);
        EXPECT_EQ(d.info.bits_per_pixel, form.bits);
        bool swapped = n >= 5;
        EXPECT_EQ(d.info.width, swapped ? 46 : 70);
        EXPECT_EQ(d.info.height, swapped ? 70 : 46);
        ASSERT_EQ(d.lines.size(), d.info.height);
        EXPECT_LE(largest_difference(decoded_rgb(d), upright_reference(path)), form.tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Tiff, TiffOrientationTest, ::testing::ValuesIn(TIFF_FORMS),
                         [](const ::testing::TestParamInfo<TiffForm>& info) {
                             return std::string(info.param.name);
                         });

// The ImageMagick operation that stores an upright picture so that orientation n shows it
// upright again.
const char* const PNG_STORING_TURN[9] = {"",          "",           "-flop",       "-rotate 180",
                                         "-flip",     "-transpose", "-rotate 270", "-transverse",
                                         "-rotate 90"};

struct PngForm {
    const char* name;
    const char* make;  // ImageMagick options of the upright picture and its turned copies
    uint16_t bits;
};

const PngForm PNG_FORMS[] = {
    {"Rgb", "-define png:color-type=2", 24},
    {"Interlaced", "-define png:color-type=2 -interlace PNG", 24},
    {"Palette", "-colors 60 -type Palette -define png:color-type=3", 8},
    {"Bilevel", "-monochrome -define png:bit-depth=1 -define png:color-type=0", 1},
};

class PngOrientationTest : public ::testing::TestWithParam<PngForm> {
  protected:
    void SetUp() override {
        upright_ = tp_.host_path("UPRIGHT.PNG");
        ASSERT_TRUE(
            run(std::string("convert rose: ") + GetParam().make + " " + shell_quoted(upright_)));
    }

    // TURNn.PNG: the upright picture stored for orientation n, its eXIf chunk saying n.
    std::string make_variant(int n) {
        std::string name = "TURN" + std::to_string(n) + ".PNG";
        std::string path = shell_quoted(tp_.host_path(name));
        bool made = run("convert " + shell_quoted(upright_) + " " + PNG_STORING_TURN[n] + " " +
                        GetParam().make + " " + path + " && exiftool -q -overwrite_original -n " +
                        "-Orientation=" + std::to_string(n) + " " + path);
        return made ? name : std::string();
    }

    TestPlatform tp_;
    std::string upright_;
};

TEST_P(PngOrientationTest, EveryOrientationIsDeliveredUpright) {
    std::vector<uint8_t> upright = reference_rgb(upright_);
    ASSERT_FALSE(upright.empty());
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("orientation " + std::to_string(n));
        std::string name = make_variant(n);
        ASSERT_FALSE(name.empty());
        std::vector<uint8_t> bytes = read_bytes(tp_.host_path(name));
        const std::string chunk = "eXIf";
        ASSERT_NE(std::search(bytes.begin(), bytes.end(), chunk.begin(), chunk.end()), bytes.end())
            << "exiftool wrote no eXIf chunk";
        Decoded d = decode_with("PNG", name.c_str());
        ASSERT_EQ(d.read_result, RESULT_OK);
        EXPECT_EQ(d.info.bits_per_pixel, GetParam().bits);
        EXPECT_EQ(d.info.width, 70);
        EXPECT_EQ(d.info.height, 46);
        ASSERT_EQ(d.lines.size(), 46u);
        for (size_t i = 0; i < d.indexes.size(); ++i) {
            ASSERT_EQ(d.indexes[i], i);
        }
        EXPECT_EQ(largest_difference(decoded_rgb(d), upright), 0);
    }
}

TEST_P(PngOrientationTest, ExifOffOrAnOrientationOutOfRangeDeliversThePictureAsStored) {
    std::string name = make_variant(6);
    ASSERT_FALSE(name.empty());
    std::vector<uint8_t> stored = reference_rgb(tp_.host_path(name));
    tp_.system.env["PXR_EXIF"] = "0";
    Decoded d = decode_with("PNG", name.c_str());
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(d.info.width, 46);
    EXPECT_EQ(d.info.height, 70);
    EXPECT_EQ(largest_difference(decoded_rgb(d), stored), 0);

    tp_.system.env["PXR_EXIF"] = "1";
    ASSERT_TRUE(run("exiftool -q -overwrite_original -n -Orientation=9 " +
                    shell_quoted(tp_.host_path(name))));
    d = decode_with("PNG", name.c_str());
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(d.info.width, 46);
    EXPECT_EQ(largest_difference(decoded_rgb(d), stored), 0);
}

INSTANTIATE_TEST_SUITE_P(Png, PngOrientationTest, ::testing::ValuesIn(PNG_FORMS),
                         [](const ::testing::TestParamInfo<PngForm>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pxr
