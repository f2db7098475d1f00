// The WebP and HEIF decoders against their packages' own readers: files made here with
// cwebp, img2webp, heif-enc (HEIC and AVIF) and libheif's encoder from the demo pictures must
// give the pixels that dwebp and heif-convert read back; turned HEIF pictures and WebP
// pictures with an EXIF orientation come out upright; damaged, truncated and foreign files
// are refused without harm.
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "tests/images/damage_case.h"
#include "tests/images/decode_support.h"

// The HEVC encoder that libheif uses here (x265) keeps a small block per encoder for good; the
// sanitizer build would count it against this test program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:x265_malloc\n";
}

namespace pxr {
namespace {

using namespace testing_images;
using Bytes = std::vector<uint8_t>;

const std::string DEMO = std::string(PXR_SOURCE_DIR) + "/demo/images/";

std::string with_paths(std::string command, const std::string& file) {
    command = with_path(command, file);
    for (size_t at = command.find("DEMO/"); at != std::string::npos; at = command.find("DEMO/")) {
        command.replace(at, 5, DEMO);
    }
    return command;
}

// The reference reader's pixels, over white, as 8-bit RGB.
std::vector<uint8_t> reader_rgb(const std::string& path, bool webp) {
    std::string decoded = path + (webp ? ".ref.pam" : ".ref.png");
    std::string command = webp ? "dwebp -quiet '" + path + "' -pam -o '" + decoded + "'"
                               : "heif-convert '" + path + "' '" + decoded + "'";
    if (!run(command)) {
        return {};
    }
    std::vector<uint8_t> rgb = reference_rgb(decoded);
    std::remove(decoded.c_str());
    return rgb;
}

struct ReaderCase {
    const char* name;
    const char* file;  // DOS name in the test drive
    const char* make;  // shell command; {} stands for the host path, DEMO/ for the demo folder
    const char* module;
    int tolerance;  // largest per-channel difference accepted
};

class WebpHeifReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(WebpHeifReaderTest, DeliversTheReaderPixels) {
    const ReaderCase& c = GetParam();
    TestPlatform tp;
    std::string path = tp.host_path(c.file);
    ASSERT_TRUE(run(with_paths(c.make, path))) << c.make;
    std::vector<uint8_t> expected = reader_rgb(path, std::string(c.module) == "WEBP");
    ASSERT_FALSE(expected.empty());

    Decoded d = decode_with(c.module, c.file);
    ASSERT_EQ(d.query_result, 0);
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(d.info.bits_per_pixel, 24);
    ASSERT_EQ(d.lines.size(), d.info.height);
    for (size_t i = 0; i < d.indexes.size(); ++i) {
        ASSERT_EQ(d.indexes[i], i);
    }
    EXPECT_LE(largest_difference(decoded_rgb(d), expected), c.tolerance)
        << d.info.width << " x " << d.info.height;
}

// A picture with a graded alpha channel, from a demo picture.
#define ALPHA_PNG(src) "convert " src " -alpha set -channel A -fx 'i/w' +channel PNG32:{}.png && "

const ReaderCase READER_CASES[] = {
    {"WebpLossy", "CAT.WEB", "cwebp -quiet -q 80 DEMO/CAT.JPG -o {}", "WEBP", 0},
    {"WebpLossless", "RINGS.WEB", "cwebp -quiet -lossless DEMO/RINGS.PNG -o {}", "WEBP", 0},
    {"WebpLossyAlpha", "ALPHA.WEB", ALPHA_PNG("DEMO/CAT.JPG") "cwebp -quiet -q 80 {}.png -o {}",
     "WEBP", 1},
    {"WebpLosslessAlpha", "ALPHAL.WEB",
     ALPHA_PNG("DEMO/RINGS.PNG") "cwebp -quiet -lossless -exact {}.png -o {}", "WEBP", 1},
    // More than one 64 KB piece of the file, fed to libwebp one after another.
    {"WebpLargerThanOnePiece", "WIDE.WEB",
     "convert DEMO/COFFEE.JPE -resize 1200x {}.png && cwebp -quiet -q 100 {}.png -o {}", "WEBP", 0},
    // A colour profile before the picture data: the header is found beyond the first piece.
    {"WebpProfileFirst", "ICC.WEB",
     "cwebp -quiet -q 80 DEMO/CAT.JPG -o {}.plain && "
     "head -c 20000 /dev/urandom > {}.icc && webpmux -set icc {}.icc {}.plain -o {}",
     "WEBP", 0},
    {"Heic", "CAT.HEI", "heif-enc -q 80 -o {} DEMO/CAT.JPG", "HEIF", 0},
    {"Avif", "CAT.AVI", "heif-enc -A -q 60 -o {} DEMO/CAT.JPG", "HEIF", 0},
    {"HeicAlpha", "ALPHA.HEI", ALPHA_PNG("DEMO/CAT.JPG") "heif-enc -q 80 -o {} {}.png", "HEIF", 1},
    {"AvifAlpha", "ALPHA.AVI", ALPHA_PNG("DEMO/RINGS.PNG") "heif-enc -A -q 60 -o {} {}.png", "HEIF",
     1},
    // Ten-bit samples from a 16-bit PNG; the reference rounds 16 to 8 bits its own way.
    {"Heic10Bit", "DEEP.HEI", "heif-enc -b 10 -q 90 -o {} DEMO/GRADIENT.PNG", "HEIF", 1},
    // An odd size: the file crops the coded picture.
    {"HeicOddSize", "ODD.HEI",
     "convert DEMO/CAT.PPM -crop 69x45+0+0 +repage {}.png && heif-enc -q 80 -o {} {}.png", "HEIF",
     0},
};
INSTANTIATE_TEST_SUITE_P(Formats, WebpHeifReaderTest, ::testing::ValuesIn(READER_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// An animation gives its first frame, as webpmux extracts it and dwebp reads it.
TEST(WebpAnimationTest, DeliversTheFirstFrame) {
    TestPlatform tp;
    std::string path = tp.host_path("ANIM.WEB");
    std::string frames = tp.host_path("F");
    ASSERT_TRUE(run(with_paths("convert DEMO/CAT.PPM " + frames +
                                   "1.png && convert DEMO/CAT.PPM "
                                   "-negate " +
                                   frames + "2.png && img2webp -lossless " + frames + "1.png " +
                                   frames + "2.png -o {}",
                               path)));
    ASSERT_TRUE(run("webpmux -get frame 1 '" + path + "' -o '" + frames + ".webp'"));
    std::vector<uint8_t> expected = reader_rgb(frames + ".webp", true);
    Decoded d = decode_with("WEBP", "ANIM.WEB");
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(d.info.width, 70);
    EXPECT_EQ(d.info.height, 47);
    EXPECT_EQ(largest_difference(decoded_rgb(d), expected), 0);
}

// The upright picture of one stored as `stored` (w x h RGB) with an EXIF orientation.
std::vector<uint8_t> turned(const std::vector<uint8_t>& stored, int w, int h, int orientation) {
    bool swap = orientation >= 5;
    int uw = swap ? h : w, uh = swap ? w : h;
    std::vector<uint8_t> out(stored.size());
    for (int y = 0; y < uh; ++y) {
        for (int x = 0; x < uw; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y, sy = x;
                    break;
                default:
                    break;
            }
            for (int c = 0; c < 3; ++c) {
                out[3 * (y * uw + x) + c] = stored[3 * (sy * w + sx) + c];
            }
        }
    }
    return out;
}

// HEIF pictures stored turned, with the rotation and mirroring recorded in the file (as
// phones write them), made with libheif's encoder since heif-enc records none.
class HeifOrientationTest : public ::testing::Test {
  protected:
    static constexpr int W = 48, H = 32;

    // A picture whose every pixel says where it is.
    static uint8_t sample(int x, int y, int c) {
        return static_cast<uint8_t>(c == 0   ? x * 5
                                    : c == 1 ? y * 7
                                             : (x < W / 2) * 100 + (y < H / 2) * 155);
    }

    // Like the decoder, holds the library open (heif_init) while it works.
    bool encode(int orientation, const std::string& path) {
        heif_init(nullptr);
        heif_context* context = heif_context_alloc();
        heif_image* picture = nullptr;
        heif_encoder* encoder = nullptr;
        heif_encoding_options* options = heif_encoding_options_alloc();
        bool ok =
            heif_image_create(W, H, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture)
                    .code == heif_error_Ok &&
            heif_image_add_plane(picture, heif_channel_interleaved, W, H, 8).code ==
                heif_error_Ok &&
            heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code ==
                heif_error_Ok;
        if (ok) {
            int stride = 0;
            uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        plane[y * stride + 3 * x + c] = sample(x, y, c);
                    }
                }
            }
            heif_encoder_set_lossy_quality(encoder, 95);
            options->image_orientation = static_cast<heif_orientation>(orientation);
            ok = heif_context_encode_image(context, picture, encoder, options, nullptr).code ==
                     heif_error_Ok &&
                 heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
        }
        heif_encoding_options_free(options);
        if (encoder != nullptr) {
            heif_encoder_release(encoder);
        }
        if (picture != nullptr) {
            heif_image_release(picture);
        }
        heif_context_free(context);
        heif_deinit();
        return ok;
    }

    TestPlatform tp_;
};

TEST_F(HeifOrientationTest, EveryOrientationComesOutUpright) {
    ASSERT_TRUE(encode(1, tp_.host_path("O1.HEI")));
    Decoded plain = decode_with("HEIF", "O1.HEI");
    ASSERT_EQ(plain.read_result, RESULT_OK);
    std::vector<uint8_t> stored = decoded_rgb(plain);
    for (int orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        std::string name = "O" + std::to_string(orientation) + ".HEI";
        ASSERT_TRUE(encode(orientation, tp_.host_path(name)));
        Decoded d = decode_with("HEIF", name.c_str());
        ASSERT_EQ(d.read_result, RESULT_OK);
        EXPECT_EQ(d.info.width, orientation >= 5 ? H : W);
        EXPECT_EQ(d.info.height, orientation >= 5 ? W : H);
        EXPECT_EQ(decoded_rgb(d), turned(stored, W, H, orientation));
        EXPECT_EQ(largest_difference(decoded_rgb(d), reader_rgb(tp_.host_path(name), false)), 0);
    }
}

// WebP pictures converted from a phone's JPEG with its EXIF block (cwebp -metadata exif)
// come out upright, as the JPEG does; with PXR_EXIF=0 as stored. dwebp ignores the block, so
// its pixels are the stored picture.
class WebpOrientationTest : public ::testing::Test {
  protected:
    static constexpr int W = 64, H = 40;

    std::string make(int orientation) {
        std::string name = "O" + std::to_string(orientation) + ".WEB";
        std::string jpeg = tp_.host_path("O.JPG");
        EXPECT_TRUE(run(with_paths(
            "convert DEMO/CAT.JPG -resize 64x40! {} && exiftool -q "
            "-overwrite_original -n -Orientation=" +
                std::to_string(orientation) +
                " {} && cwebp -quiet -lossless -metadata exif {} -o " + tp_.host_path(name),
            jpeg)));
        return name;
    }

    TestPlatform tp_;
};

TEST_F(WebpOrientationTest, EveryOrientationComesOutUpright) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        std::string name = make(orientation);
        std::vector<uint8_t> stored = reader_rgb(tp_.host_path(name), true);
        Decoded d = decode_with("WEBP", name.c_str());
        ASSERT_EQ(d.read_result, RESULT_OK);
        EXPECT_EQ(d.info.width, orientation >= 5 ? H : W);
        EXPECT_EQ(d.info.height, orientation >= 5 ? W : H);
        EXPECT_EQ(decoded_rgb(d), turned(stored, W, H, orientation));
    }
}

TEST_F(WebpOrientationTest, PxrExifZeroDeliversTheStoredPicture) {
    std::string name = make(6);
    tp_.system.env["PXR_EXIF"] = "0";
    Decoded d = decode_with("WEBP", name.c_str());
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(d.info.width, W);
    EXPECT_EQ(decoded_rgb(d), reader_rgb(tp_.host_path(name), true));
}

// Damaged, truncated and foreign files.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// A lossless WebP header claiming width x height, without picture data.
Bytes lossless_header(uint32_t width, uint32_t height) {
    Bytes b = text("RIFF....WEBPVP8L....");
    b.push_back(0x2F);
    uint32_t bits = (width - 1) | ((height - 1) << 14);
    b.resize(25);
    put32(b, 21, bits);
    b.resize(64, 0);
    put32(b, 4, static_cast<uint32_t>(b.size() - 8));
    put32(b, 16, static_cast<uint32_t>(b.size() - 20));
    return b;
}

// The start of an AVI video: RIFF like WebP, and the AVI extension of AVIF files.
Bytes avi_video() {
    Bytes b = text("RIFF....AVI LIST....hdrlavih");
    b.resize(256, 0);
    put32(b, 4, 248);
    return b;
}

class WebpHeifDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(WebpHeifDamageTest, IsRefusedWithoutHarm) {
    expect_refused_without_harm(GetParam());
}

std::vector<DamageCase> damage_cases() {
    return {
        {"WebpEmpty", "WEBP", {}, true, 0},
        {"WebpGarbage", "WEBP", text("RIFF\x10\0\0\0WEBPVP8 garbage"), true, 0},
        {"WebpAviVideo", "WEBP", avi_video(), true, 0},
        {"WebpJpeg", "WEBP", text("\xFF\xD8\xFF\xE0\0\x10JFIF\0"), true, 0},
        {"WebpHeaderWithoutData", "WEBP", lossless_header(100, 100), false, RESULT_FILE_ERROR},
        {"HeifEmpty", "HEIF", {}, true, 0},
        {"HeifAviVideo", "HEIF", avi_video(), true, 0},
        {"HeifJpeg", "HEIF", text("\xFF\xD8\xFF\xE0\0\x10JFIF\0"), true, 0},
        {"HeifBoxesOnly", "HEIF",
         text(std::string("\0\0\0\x18"
                          "ftypheic\0\0\0\0mif1heic",
                          24)),
         true, 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Formats, WebpHeifDamageTest, ::testing::ValuesIn(damage_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Real files cut short or with bytes changed: refused or read, never a crash (the sanitizer
// build checks every access), and always with lines of the reported size.
struct MadeFile {
    const char* module;
    const char* file;
    const char* make;
};

// A picture wider than the 2 KB of conventional memory that one test leaves.
#define STRIP "convert DEMO/COFFEE.JPE -resize 720x -crop 720x32+0+200 +repage -depth 8 {}.png && "

const MadeFile MADE_FILES[] = {
    {"WEBP", "W.WEB", STRIP "cwebp -quiet -q 80 {}.png -o {}"},
    {"WEBP", "WL.WEB", STRIP "cwebp -quiet -lossless -z 0 {}.png -o {}"},
    {"HEIF", "W.HEI", STRIP "heif-enc -q 50 -o {} {}.png"},
    {"HEIF", "W.AVI", STRIP "heif-enc -A -q 50 -o {} {}.png"},
};

class WebpHeifFileTest : public ::testing::TestWithParam<MadeFile> {
  protected:
    void SetUp() override {
        path_ = tp_.host_path(GetParam().file);
        ASSERT_TRUE(run(with_paths(GetParam().make, path_)));
        bytes_ = read_bytes(path_);
        ASSERT_GT(bytes_.size(), 1000u);
    }
    Decoded decode(const Bytes& file) {
        write_bytes(tp_.host_path("CHANGED.IMG"), file);
        return decode_with(GetParam().module, "CHANGED.IMG");
    }

    TestPlatform tp_;
    std::string path_;
    Bytes bytes_;
};

TEST_P(WebpHeifFileTest, TruncatedFilesAreFileErrors) {
    for (size_t keep : {size_t{12}, size_t{40}, bytes_.size() / 2}) {
        SCOPED_TRACE(keep);
        Decoded d = decode(Bytes(bytes_.begin(), bytes_.begin() + static_cast<long>(keep)));
        if (d.query_result == 0) {
            EXPECT_EQ(d.read_result, RESULT_FILE_ERROR);
        }
    }
}

TEST_P(WebpHeifFileTest, ChangedBytesNeverHarm) {
    uint32_t seed = 12345;
    for (int round = 0; round < 20; ++round) {
        Bytes changed = bytes_;
        for (int i = 0; i < 8; ++i) {
            seed = seed * 1103515245 + 12345;
            changed[(seed >> 8) % changed.size()] ^= static_cast<uint8_t>(1 + (seed >> 24) % 255);
        }
        Decoded d = decode(changed);
        if (d.query_result == 0 && d.read_result == RESULT_OK) {
            EXPECT_EQ(d.lines.size(), d.info.height);
        }
        if (d.query_result == 0) {
            EXPECT_TRUE(d.read_result == RESULT_OK || d.read_result == RESULT_FILE_ERROR)
                << d.read_result;
        }
    }
}

TEST_P(WebpHeifFileTest, StopsAsSoonAsTheCallbackSaysSo) {
    Decoded d = decode_with(GetParam().module, GetParam().file, 1);
    EXPECT_EQ(d.read_result, RESULT_ABORTED);
    EXPECT_EQ(d.lines.size(), 2u);
}

TEST_P(WebpHeifFileTest, NoRoomForALineIsAMemoryError) {
    TestPlatformOptions small;
    small.conventional_kb = 2;
    TestPlatform tp(small);
    write_bytes(tp.host_path(GetParam().file), bytes_);
    Decoded d = decode_with(GetParam().module, GetParam().file);
    EXPECT_EQ(d.query_result, 0);
    EXPECT_EQ(d.read_result, RESULT_NO_MEMORY);
}

// The libraries hold the whole decoded picture: more than the host has is a memory error.
TEST_P(WebpHeifFileTest, LessHostMemoryThanThePictureIsAMemoryError) {
    tp_.system.available_memory_bytes = 16 << 10;
    Decoded d = decode_with(GetParam().module, GetParam().file);
    EXPECT_EQ(d.query_result, 0);
    EXPECT_EQ(d.read_result, RESULT_NO_MEMORY);
}

INSTANTIATE_TEST_SUITE_P(Formats, WebpHeifFileTest, ::testing::ValuesIn(MADE_FILES),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             name[name.find('.')] = '_';
                             return name;
                         });

}  // namespace
}  // namespace pxr
