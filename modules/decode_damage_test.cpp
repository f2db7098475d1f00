// The decoders' behaviour at the edges: damaged and hostile files are file errors (or a
// memory error for a picture too large to hold), the callback's stop is obeyed at once, a
// line buffer that cannot be had is a memory error, and files stored upside down, right to
// left or in RLE4 come out as the plain ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "tests/images/damage_case.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;
using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}

void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A Windows BMP: 40-byte header, `colours` palette entries, then `data`.
Bytes bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colours,
          const Bytes& data) {
    const size_t header = 54 + 4 * colours;
    Bytes b(header + data.size(), 0);
    std::copy(data.begin(), data.end(), b.begin() + static_cast<std::ptrdiff_t>(header));
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, static_cast<uint32_t>(header));
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(width));
    put32(b, 22, static_cast<uint32_t>(height));
    put16(b, 26, 1);
    put16(b, 28, bits);
    put32(b, 30, compression);
    put32(b, 46, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = static_cast<uint8_t>(i * 17);
    }
    return b;
}

// An 18-byte TGA header followed by `rest`.
Bytes tga(uint8_t map_type, uint8_t type, uint16_t map_first, uint16_t map_length, uint8_t map_bits,
          uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor, const Bytes& rest) {
    Bytes b(18 + rest.size(), 0);
    std::copy(rest.begin(), rest.end(), b.begin() + 18);
    b[1] = map_type, b[2] = type;
    put16(b, 3, map_first);
    put16(b, 5, map_length);
    b[7] = map_bits;
    put16(b, 12, width);
    put16(b, 14, height);
    b[16] = depth, b[17] = descriptor;
    return b;
}

// A 128-byte PCX header: 8 bits, `planes` planes, RLE.
Bytes pcx(uint16_t xmax, uint16_t ymax, uint8_t planes, uint16_t bytes_per_line,
          const Bytes& rest) {
    Bytes b(128 + rest.size(), 0);
    std::copy(rest.begin(), rest.end(), b.begin() + 128);
    b[0] = 0x0A, b[1] = 5, b[2] = 1, b[3] = 8;
    put16(b, 8, xmax);
    put16(b, 10, ymax);
    b[65] = planes;
    put16(b, 66, bytes_per_line);
    return b;
}

// A PCX header of `bits` per plane in `planes` planes, 8 x 8 pixels.
Bytes pcx_planes(uint8_t bits, uint8_t planes) {
    Bytes b = pcx(7, 7, planes, 8, Bytes(64, 0));
    b[3] = bits;
    return b;
}

// A GIF with a 4-colour global table and one 4 x 4 image whose LZW data is `lzw`.
Bytes gif(uint16_t width, uint16_t height, const Bytes& lzw) {
    Bytes b = text("GIF89a");
    Bytes screen = {4, 0, 4, 0, 0x81, 0, 0};
    b.insert(b.end(), screen.begin(), screen.end());
    Bytes table = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    b.insert(b.end(), table.begin(), table.end());
    Bytes descriptor = {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    put16(descriptor, 5, width);
    put16(descriptor, 7, height);
    b.insert(b.end(), descriptor.begin(), descriptor.end());
    b.push_back(static_cast<uint8_t>(lzw.size()));
    b.insert(b.end(), lzw.begin(), lzw.end());
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

std::vector<DamageCase> damage_cases() {
    Bytes rle_row = {4, 1, 0, 0};  // four pixels of index 1, end of line
    return {
        {"BmpZeroWidth", "BMP", bmp(0, 4, 24, 0, 0, Bytes(64, 0)), true, 0},
        {"BmpHugeWidth", "BMP", bmp(100000, 1, 24, 0, 0, Bytes(64, 0)), true, 0},
        {"BmpMostNegativeHeight", "BMP", bmp(4, INT32_MIN, 24, 0, 0, Bytes(64, 0)), true, 0},
        {"BmpUnknownBits", "BMP", bmp(4, 4, 7, 0, 0, Bytes(64, 0)), true, 0},
        {"BmpClaimsGigabytes", "BMP", bmp(30000, 30000, 24, 0, 0, Bytes(64, 0)), false,
         RESULT_FILE_ERROR},
        // Held only as far as its lines come: the stream ends, a file error.
        {"BmpRleClaimsGigabytes", "BMP", bmp(30000, 30000, 8, 1, 2, rle_row), false,
         RESULT_FILE_ERROR},
        {"BmpIndexPastPalette", "BMP", bmp(4, 1, 8, 0, 2, {0, 1, 5, 0}), false, RESULT_FILE_ERROR},
        {"BmpRleEndsEarly", "BMP", bmp(4, 3, 8, 1, 2, rle_row), false, RESULT_FILE_ERROR},
        {"BmpRleAbsoluteCut", "BMP", bmp(4, 1, 8, 1, 2, {0, 4, 1}), false, RESULT_FILE_ERROR},
        {"BmpTruncated", "BMP", bmp(4, 4, 24, 0, 0, Bytes(20, 0)), false, RESULT_FILE_ERROR},
        {"GifNotAGif", "GIF", text("GIF89a garbage"), true, 0},
        {"GifZeroWidth", "GIF",
         gif(0, 4, {0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33, 0xA0, 0x02}), true, 0},
        {"GifCodesOutOfRange", "GIF", gif(4, 4, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), false,
         RESULT_FILE_ERROR},
        {"GifLzwCut", "GIF", gif(4, 4, {0x84}), false, RESULT_FILE_ERROR},
        {"PngNotAPng", "PNG", text("\x89PNG\r\n\x1a\n rest"), true, 0},
        {"JpegNotAJpeg", "JPEG", text("\xFF\xD8\xFF\xE0 garbage"), true, 0},
        {"TiffNotATiff", "TIFF", text("II*\0garbage"), true, 0},
        {"PcxEndBeforeStart", "PCX", pcx(0xFFFF, 3, 3, 4, {}), true, 0},
        {"PcxShortLines", "PCX", pcx(99, 3, 3, 4, {}), true, 0},
        {"PcxSevenPlanesOfOneBit", "PCX", pcx_planes(1, 7), true, 0},  // found by fuzzing
        {"PcxTruncated", "PCX", pcx(3, 3, 3, 4, {0xC5, 7}), false, RESULT_FILE_ERROR},
        {"TgaZeroWidth", "TGA", tga(0, 2, 0, 0, 0, 0, 4, 24, 0, Bytes(48, 0)), true, 0},
        {"TgaMapPastIndexes", "TGA", tga(1, 1, 200, 100, 24, 2, 1, 8, 0, Bytes(302, 0)), true, 0},
        {"TgaIndexPastMap", "TGA", tga(1, 1, 0, 2, 24, 2, 1, 8, 0, {0, 0, 0, 9, 9, 9, 1, 7}), false,
         RESULT_FILE_ERROR},
        {"TgaRleCut", "TGA", tga(0, 10, 0, 0, 0, 4, 4, 24, 0, {0x83, 1, 2, 3}), false,
         RESULT_FILE_ERROR},
        {"TgaRawCut", "TGA", tga(0, 2, 0, 0, 0, 4, 4, 24, 0, {1, 2, 3}), false, RESULT_FILE_ERROR},
        {"PnmMaxvalZero", "PNM", text("P5 2 2 0\n\1\1\1\1"), true, 0},
        {"PnmMaxvalTooLarge", "PNM", text("P5 2 2 70000\n"), true, 0},
        {"PnmHugeWidth", "PNM", text("P6 70000 2 255\n"), true, 0},
        {"PnmNotPnm", "PNM", text("P7 WIDTH 2\n"), true, 0},
        {"PnmSampleAboveMaxval", "PNM", text("P2 2 1 10 3 11\n"), false, RESULT_FILE_ERROR},
        {"PnmRawSampleAboveMaxval", "PNM", text("P5 2 1 10\n\3\13"), false, RESULT_FILE_ERROR},
        {"PnmPlainBitmapBadDigit", "PNM", text("P1 2 1 0 2\n"), false, RESULT_FILE_ERROR},
        {"PnmTruncated", "PNM", text("P6 4 4 255\n\1\2\3"), false, RESULT_FILE_ERROR},
    };
}

class DamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageTest, IsRefusedWithoutHarm) {
    expect_refused_without_harm(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Decoders, DamageTest, ::testing::ValuesIn(damage_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One 3000 x 3 picture per format: the callback's stop and a missing line buffer.
struct FormatCase {
    const char* module;
    const char* file;
    const char* make;
};

const FormatCase FORMATS[] = {
    {"BMP", "W.BMP", "BMP3:"},
    {"BMP", "WRLE.BMP", "-colors 16 -compress RLE BMP3:"},
    {"GIF", "W.GIF", "GIF:"},
    {"PNG", "W.PNG", "PNG24:"},
    {"PNG", "WI.PNG", "-interlace PNG PNG24:"},
    {"JPEG", "W.JPG", "JPEG:"},
    {"TIFF", "W.TIF", "TIFF:"},
    {"TIFF", "WP.TIF", "-colors 16 -type Palette TIFF:"},
    {"PCX", "W.PCX", "PCX:"},
    {"TGA", "W.TGA", "-compress RLE TGA:"},
    {"PNM", "W.PPM", "PPM:"},
    {"PNM", "W.PBM", "-monochrome PBM:"},
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {
  protected:
    void make(TestPlatform& tp) {
        const FormatCase& c = GetParam();
        ASSERT_TRUE(
            run(std::string("convert -size 3000x3 gradient:red-blue -seed 1 +noise Random ") +
                c.make + "'" + tp.host_path(c.file) + "'"));
    }
};

TEST_P(FormatTest, StopsAsSoonAsTheCallbackSaysSo) {
    TestPlatform tp;
    make(tp);
    Decoded whole = decode_with(GetParam().module, GetParam().file);
    ASSERT_EQ(whole.read_result, RESULT_OK);
    EXPECT_EQ(whole.lines.size(), 3u);
    Decoded stopped = decode_with(GetParam().module, GetParam().file, 1);
    EXPECT_EQ(stopped.read_result, RESULT_ABORTED);
    EXPECT_EQ(stopped.lines.size(), 2u);
}

TEST_P(FormatTest, NoRoomForALineIsAMemoryError) {
    TestPlatformOptions small;
    small.conventional_kb = 2;
    TestPlatform tp(small);
    make(tp);
    Decoded d = decode_with(GetParam().module, GetParam().file);
    EXPECT_EQ(d.query_result, 0);
    EXPECT_EQ(d.read_result, RESULT_NO_MEMORY);
}

INSTANTIATE_TEST_SUITE_P(Decoders, FormatTest, ::testing::ValuesIn(FORMATS), [](const auto& info) {
    std::string name = info.param.file;
    name[name.find('.')] = '_';
    return name;
});

// Files stored the other way up or right to left give the same lines as the plain ones.
class OrientationTest : public ::testing::Test {
  protected:
    Bytes make(const std::string& command, const char* name) {
        std::string path = tp_.host_path(name);
        EXPECT_TRUE(run(command + " > '" + path + "'"));
        return read_bytes(path);
    }
    std::vector<std::vector<uint8_t>> lines_of(const char* module, const char* name,
                                               const Bytes& file) {
        write_bytes(tp_.host_path(name), file);
        Decoded d = decode_with(module, name);
        EXPECT_EQ(d.read_result, RESULT_OK) << name;
        return d.lines;
    }

    TestPlatform tp_;
};

// Rows of `row_bytes` from `offset` in reverse order.
Bytes reversed_rows(Bytes file, size_t offset, size_t row_bytes, size_t rows) {
    for (size_t y = 0; y < rows / 2; ++y) {
        std::swap_ranges(file.begin() + offset + y * row_bytes,
                         file.begin() + offset + (y + 1) * row_bytes,
                         file.begin() + offset + (rows - 1 - y) * row_bytes);
    }
    return file;
}

TEST_F(OrientationTest, TopDownBmp) {
    Bytes plain = make("convert rose: BMP3:-", "UP.BMP");
    Bytes top_down = reversed_rows(plain, 54, 212, 46);  // 70 * 3 bytes padded to 212
    put32(top_down, 22, static_cast<uint32_t>(-46));
    EXPECT_EQ(lines_of("BMP", "DOWN.BMP", top_down), lines_of("BMP", "UP.BMP", plain));
}

TEST_F(OrientationTest, TgaOrigins) {
    Bytes plain = make("convert rose: ppm:- | ppmtotga -rgb -norle", "UP.TGA");
    std::vector<std::vector<uint8_t>> expected = lines_of("TGA", "UP.TGA", plain);
    size_t data = 18 + plain[0];
    Bytes top = reversed_rows(plain, data, 210, 46);
    top[17] |= 0x20;
    EXPECT_EQ(lines_of("TGA", "TOP.TGA", top), expected);

    Bytes mirrored = plain;
    for (size_t y = 0; y < 46; ++y) {
        for (size_t x = 0; x < 35; ++x) {
            std::swap_ranges(mirrored.begin() + data + y * 210 + 3 * x,
                             mirrored.begin() + data + y * 210 + 3 * x + 3,
                             mirrored.begin() + data + y * 210 + 3 * (69 - x));
        }
    }
    mirrored[17] |= 0x10;
    EXPECT_EQ(lines_of("TGA", "LEFT.TGA", mirrored), expected);
}

// RLE4, which ImageMagick does not write: runs, an absolute run with padding, a delta and
// runs reaching into the row padding, compared with ImageMagick reading the same bytes.
TEST_F(OrientationTest, Rle4MatchesImageMagick) {
    Bytes data = {4, 0x12, 2,    0x3F, 0, 0,        // bottom row: 1 2 1 2 3 F, end of line
                  0, 3,    0x45, 0x60, 0, 2, 1, 0,  // next: 4 5 6, then a delta one right
                  2, 0x77, 0,    1};                // 7 7 up to the edge, end of picture
    Bytes file = bmp(6, 2, 4, 2, 16, data);
    write_bytes(tp_.host_path("RLE4.BMP"), file);
    Decoded d = decode_with("BMP", "RLE4.BMP");
    ASSERT_EQ(d.read_result, RESULT_OK);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0], (std::vector<uint8_t>{4, 5, 6, 0, 7, 7}));
    EXPECT_EQ(d.lines[1], (std::vector<uint8_t>{1, 2, 1, 2, 3, 15}));
    EXPECT_LE(largest_difference(decoded_rgb(d), reference_rgb(tp_.host_path("RLE4.BMP"))), 0);
}

}  // namespace
}  // namespace pxr
