// The colour depth each decoder reports for the label (the file's own palette or sample
// depth, whatever form its lines are delivered in), and the variants that no common writer
// makes: 32-bit BMPs with the 40-byte header whose fourth byte is alpha, TGA grey with alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;

struct DepthCase {
    const char* file;
    const char* make;  // {} stands for the host path
    const char* module;
    uint16_t bits_per_pixel;  // the delivery form
    uint16_t colour_bits;     // the file's own depth: 2 to this power colours up to 8
};

TEST(ColourDepth, FollowsTheFileNotTheDeliveredForm) {
    const char* two_colours =
        "convert -size 30x20 pattern:checkerboard -fill red -opaque black -fill blue -opaque "
        "white ";
    const DepthCase cases[] = {
        {"RB.BMP", "-type Palette BMP3:{}", "BMP", 2, 1},
        {"RB.GIF", "{}", "GIF", 2, 1},
        {"P4.BMP", "convert rose: -colors 16 -type Palette BMP3:{}", "BMP", 4, 4},
        {"G4.PNG",
         "convert rose: -colorspace Gray -depth 4 -define png:color-type=0 -define png:bit-depth=4 "
         "{}",
         "PNG", 8, 4},
        {"G2.PNG",
         "convert rose: -colorspace Gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 "
         "{}",
         "PNG", 8, 2},
        {"G16.PNG", "convert rose: -colorspace Gray -depth 16 -define png:color-type=0 {}", "PNG",
         8, 16},
        {"RGB.PNG", "convert rose: PNG24:{}", "PNG", 24, 24},
        {"C16.GIF", "convert rose: -colors 16 {}", "GIF", 4, 4},
        {"G4.TIF", "convert rose: -colorspace Gray -type Grayscale -depth 4 {}", "TIFF", 8, 4},
        {"M15.PGM", "convert rose: -colorspace Gray pgm:- | pamdepth 15 > {}", "PNM", 8, 4},
        {"M1.PPM", "convert rose: ppm:- | pamdepth 1 > {}", "PNM", 24, 3},
        {"MONO.PBM", "convert rose: -monochrome {}", "PNM", 1, 1},
        {"EGA.PCX", "convert rose: -colors 16 ppm:- | ppmtopcx -planes 4 > {}", "PCX", 4, 4},
        {"GREY.JPG", "convert rose: -colorspace Gray {}", "JPEG", 8, 8},
        {"MAP.TGA", "convert rose: -colors 100 ppm:- | ppmtotga -cmap -norle > {}", "TGA", 8, 8},
    };
    TestPlatform tp;
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::string make = c.make;
        if (make.rfind("convert", 0) != 0) {
            make = two_colours + make;
        }
        ASSERT_TRUE(run(with_path(make, tp.host_path(c.file))));
        Decoded d = decode_with(c.module, c.file);
        ASSERT_EQ(d.read_result, RESULT_OK);
        EXPECT_EQ(d.info.bits_per_pixel, c.bits_per_pixel);
        EXPECT_EQ(d.info.colour_bits, c.colour_bits);
    }
}

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// A BMP whose header ImageMagick writes as 124 bytes with bit fields (alpha mask FF000000),
// rewritten with the 40-byte header and no bit fields: the same pixel bytes, BGRA.
std::vector<uint8_t> with_short_header(const std::vector<uint8_t>& v5) {
    uint32_t data = u32_at(v5, 10);
    std::vector<uint8_t> out(v5.begin(), v5.begin() + 54);
    put_u32(out, 14, 40);
    put_u32(out, 30, 0);  // BI_RGB
    out.insert(out.end(), v5.begin() + data, v5.end());
    put_u32(out, 10, 54);
    put_u32(out, 2, static_cast<uint32_t>(out.size()));
    return out;
}

TEST(Bmp32, FourthByteIsAlphaUnlessAllAreZero) {
    TestPlatform tp;
    std::string v5 = tp.host_path("V5.BMP");
    ASSERT_TRUE(
        run("convert rose: -alpha set -channel A -fx 'i/w' +channel -type TrueColorAlpha "
            "BMP:'" +
            v5 + "'"));
    std::vector<uint8_t> bytes = read_bytes(v5);
    ASSERT_EQ(u32_at(bytes, 14), 124u);
    ASSERT_EQ(u32_at(bytes, 54 + 12), 0xFF000000u) << "the alpha mask";
    std::vector<uint8_t> file = with_short_header(bytes);
    write_bytes(tp.host_path("A40.BMP"), file);
    Decoded d = decode_with("BMP", "A40.BMP");
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_LE(largest_difference(decoded_rgb(d), reference_rgb(v5)), 1)
        << "alpha over white, as the 124-byte header says it";

    // Every fourth byte zero: an unused byte, the picture opaque.
    for (size_t at = 54 + 3; at < file.size(); at += 4) {
        file[at] = 0;
    }
    write_bytes(tp.host_path("X40.BMP"), file);
    ASSERT_TRUE(run("convert '" + v5 + "' -alpha off 'ppm:" + tp.host_path("OPAQUE.PPM") + "'"));
    d = decode_with("BMP", "X40.BMP");
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(largest_difference(decoded_rgb(d), reference_rgb(tp.host_path("OPAQUE.PPM"))), 0);
}

// TGA types 3 and 11 with 16 bits: a grey byte and an alpha byte per pixel. No common writer
// makes them and this ImageMagick misreads them, so the reference is GraphicsMagick's reading
// of the same pixels as a 32-bit true-colour TGA (grey in all three channels).
std::vector<uint8_t> tga(uint8_t type, uint8_t depth, uint8_t descriptor, uint16_t w, uint16_t h,
                         const std::vector<uint8_t>& pixels) {
    constexpr size_t HEADER_BYTES = 18;
    std::vector<uint8_t> f(HEADER_BYTES + pixels.size(), 0);
    f[2] = type;
    f[12] = static_cast<uint8_t>(w);
    f[13] = static_cast<uint8_t>(w >> 8);
    f[14] = static_cast<uint8_t>(h);
    f[15] = static_cast<uint8_t>(h >> 8);
    f[16] = depth;
    f[17] = descriptor;
    std::copy(pixels.begin(), pixels.end(), f.begin() + HEADER_BYTES);
    return f;
}

// Raw packets of at most 128 pixels, running on from one line into the next.
std::vector<uint8_t> rle_packets(const std::vector<uint8_t>& pixels, size_t pixel_bytes) {
    std::vector<uint8_t> out;
    size_t count = pixels.size() / pixel_bytes;
    for (size_t at = 0; at < count; at += 128) {
        size_t n = std::min<size_t>(128, count - at);
        out.push_back(static_cast<uint8_t>(n - 1));
        out.insert(out.end(), pixels.begin() + at * pixel_bytes,
                   pixels.begin() + (at + n) * pixel_bytes);
    }
    return out;
}

TEST(TgaGreyAlpha, CompositesOverWhiteRawAndRle) {
    TestPlatform tp;
    const uint16_t w = 70, h = 46;
    std::vector<uint8_t> grey_alpha, bgra;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            auto g = static_cast<uint8_t>((x * 7 + y * 3) & 255);
            auto a = static_cast<uint8_t>(x * 255 / (w - 1));
            grey_alpha.insert(grey_alpha.end(), {g, a});
            bgra.insert(bgra.end(), {g, g, g, a});
        }
    }
    write_bytes(tp.host_path("REF.TGA"), tga(2, 32, 0x28, w, h, bgra));
    std::vector<uint8_t> expected = reference_rgb(tp.host_path("REF.TGA"), true);
    ASSERT_EQ(expected.size(), w * h * 3u);
    struct Case {
        const char* file;
        uint8_t type;
        uint8_t descriptor;  // 8 alpha bits, top-down or bottom-up
    };
    for (const Case& c :
         {Case{"RAW.TGA", 3, 0x28}, Case{"RLE.TGA", 11, 0x28}, Case{"RLEUP.TGA", 11, 0x08}}) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> pixels = grey_alpha;
        if ((c.descriptor & 0x20) == 0) {  // bottom-up: the last line first
            pixels.clear();
            for (uint32_t y = h; y-- > 0;) {
                pixels.insert(pixels.end(), grey_alpha.begin() + y * w * 2,
                              grey_alpha.begin() + (y + 1) * w * 2);
            }
        }
        if (c.type == 11) {
            pixels = rle_packets(pixels, 2);
        }
        write_bytes(tp.host_path(c.file), tga(c.type, 16, c.descriptor, w, h, pixels));
        Decoded d = decode_with("TGA", c.file);
        ASSERT_EQ(d.read_result, RESULT_OK);
        EXPECT_EQ(d.info.bits_per_pixel, 8);
        EXPECT_LE(largest_difference(decoded_rgb(d), expected), 1);
    }
}

}  // namespace
}  // namespace pxr
