// One rule for a damaged picture in every format: a file cut short (or whose coded data runs
// on into zeros, as a copy cut short into a file of its full size leaves it, or stops at an
// end mark put after the cut) is refused. A
// file cut inside its picture data is read up to the cut and then answered with a file
// error, so that no picture with a grey or garbage bottom is printed; one cut before its
// header or directory is complete is refused by the query (TIFF and HEIF files keep their
// directory after the picture data). Real files from ImageMagick, netpbm and the formats' own
// encoders, and TIFF files written here with their directory first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;
using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// An uncompressed 8-bit grey or RGB TIFF, 120 x 80, its directory right after the header and
// its picture in strips of 8 lines after that, as scanners write them.
Bytes tiff_directory_first(uint32_t samples) {
    constexpr uint32_t W = 120, H = 80, ROWS = 8, STRIPS = H / ROWS;
    const uint32_t entries = 10;
    const uint32_t ifd_size = 2 + 12 * entries + 4;
    const uint32_t bits_at = 8 + ifd_size, offsets_at = bits_at + 8,
                   counts_at = offsets_at + 4 * STRIPS, data_at = counts_at + 4 * STRIPS;
    const uint32_t strip_bytes = W * ROWS * samples;
    Bytes b = {'I', 'I', 42, 0};
    put32(b, 8);
    put16(b, entries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        put16(b, tag);
        put16(b, type);
        put32(b, count);
        put32(b, type == 3 && count == 1 ? value & 0xFFFF : value);
    };
    entry(256, 3, 1, W);
    entry(257, 3, 1, H);
    entry(258, 3, samples, samples == 1 ? 8 : bits_at);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, samples == 1 ? 1 : 2);
    entry(273, 4, STRIPS, offsets_at);
    entry(277, 3, 1, samples);
    entry(278, 3, 1, ROWS);
    entry(279, 4, STRIPS, counts_at);
    entry(284, 3, 1, 1);
    put32(b, 0);
    for (int i = 0; i < 4; ++i) {
        put16(b, 8);  // BitsPerSample of RGB
    }
    for (uint32_t s = 0; s < STRIPS; ++s) {
        put32(b, data_at + s * strip_bytes);
    }
    for (uint32_t s = 0; s < STRIPS; ++s) {
        put32(b, strip_bytes);
    }
    for (uint32_t i = 0; i < W * H * samples; ++i) {
        b.push_back(static_cast<uint8_t>(i * 7 / 3));
    }
    return b;
}

enum class Damage { CUT, ZERO_TAIL, ENDED };

// The format's own end mark, put after a cut: JPEG's end of image, PNG's IEND chunk, GIF's
// block terminator and trailer.
Bytes end_mark(const std::string& module) {
    if (module == "JPEG") {
        return {0xFF, 0xD9};
    }
    if (module == "PNG") {
        return {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    }
    return {0, 0x3B};
}

struct TruncationCase {
    const char* name;
    const char* module;
    const char* file;
    const char* make;  // {} stands for the host path; empty: written by this test
    Damage damage;
    double keep;       // the fraction of the file kept
    bool query_fails;  // the cut reaches the header or directory
};

const TruncationCase CASES[] = {
    {"Gif", "GIF", "A.GIF", "convert rose: -resize 300x200! {}", Damage::CUT, 0.6, false},
    {"GifInterlaced", "GIF", "A.GIF", "convert rose: -resize 300x200! -interlace GIF {}",
     Damage::CUT, 0.6, false},
    {"GifZeroTail", "GIF", "A.GIF", "convert rose: -resize 300x200! {}", Damage::ZERO_TAIL, 0.6,
     false},
    {"GifEnded", "GIF", "A.GIF", "convert rose: -resize 300x200! {}", Damage::ENDED, 0.6, false},
    {"Pcx", "PCX", "A.PCX", "convert rose: -resize 300x200! {}", Damage::CUT, 0.6, false},
    {"Bmp", "BMP", "A.BMP", "convert rose: -resize 300x200! BMP3:{}", Damage::CUT, 0.6, false},
    {"BmpRle", "BMP", "A.BMP", "convert rose: -resize 300x200! -colors 16 -compress RLE BMP3:{}",
     Damage::CUT, 0.6, false},
    {"TiffGreyStrips", "TIFF", "G.TIF", "", Damage::CUT, 0.6, false},
    {"TiffRgbStrips", "TIFF", "C.TIF", "", Damage::CUT, 0.6, false},
    {"TiffDirectoryLast", "TIFF", "A.TIF", "convert rose: -resize 300x200! -compress zip {}",
     Damage::CUT, 0.6, true},
    {"Png", "PNG", "A.PNG", "convert rose: -resize 300x200! {}", Damage::CUT, 0.6, false},
    {"PngInterlaced", "PNG", "A.PNG", "convert rose: -resize 300x200! -interlace PNG {}",
     Damage::CUT, 0.6, false},
    {"PngBilevel", "PNG", "A.PNG",
     "convert rose: -resize 300x200! -monochrome -define png:bit-depth=1 "
     "-define png:color-type=0 {}",
     Damage::CUT, 0.6, false},
    {"PngZeroTail", "PNG", "A.PNG", "convert rose: -resize 300x200! {}", Damage::ZERO_TAIL, 0.6,
     false},
    {"PngEnded", "PNG", "A.PNG", "convert rose: -resize 300x200! {}", Damage::ENDED, 0.6, false},
    {"JpegBaseline", "JPEG", "A.JPG", "convert rose: -resize 900x600! {}", Damage::CUT, 0.6, false},
    {"JpegProgressive", "JPEG", "A.JPG", "convert rose: -resize 900x600! -interlace JPEG {}",
     Damage::CUT, 0.6, false},
    {"JpegBaselineZeroTail", "JPEG", "A.JPG", "convert rose: -resize 900x600! {}",
     Damage::ZERO_TAIL, 0.6, false},
    {"JpegProgressiveZeroTail", "JPEG", "A.JPG",
     "convert rose: -resize 900x600! -interlace JPEG {}", Damage::ZERO_TAIL, 0.6, false},
    {"JpegBaselineEnded", "JPEG", "A.JPG", "convert rose: -resize 900x600! {}", Damage::ENDED, 0.6,
     false},
    {"JpegProgressiveEnded", "JPEG", "A.JPG", "convert rose: -resize 900x600! -interlace JPEG {}",
     Damage::ENDED, 0.6, false},
    {"Tga", "TGA", "A.TGA", "convert rose: -resize 300x200! ppm:- | ppmtotga -rgb -norle > {}",
     Damage::CUT, 0.6, false},
    {"TgaRle", "TGA", "A.TGA", "convert rose: -resize 300x200! ppm:- | ppmtotga -rgb > {}",
     Damage::CUT, 0.6, false},
    {"Ppm", "PNM", "A.PPM", "convert rose: -resize 300x200! {}", Damage::CUT, 0.6, false},
    {"PgmPlain", "PNM", "A.PGM", "convert rose: -resize 300x200! -compress none {}", Damage::CUT,
     0.6, false},
    {"Pbm", "PNM", "A.PBM", "convert rose: -resize 300x200! -monochrome {}", Damage::CUT, 0.6,
     false},
    {"WebpLossy", "WEBP", "A.WEB", "convert rose: -resize 300x200! webp:{}", Damage::CUT, 0.6,
     false},
    {"WebpLossless", "WEBP", "A.WEB",
     "convert rose: -resize 300x200! -define webp:lossless=true webp:{}", Damage::CUT, 0.6, false},
    {"Heic", "HEIF", "A.HEI",
     "convert rose: -resize 300x200! {}.png && heif-enc -q 60 -o {} {}.png", Damage::CUT, 0.6,
     true},
    {"Avif", "HEIF", "A.AVI",
     "convert rose: -resize 300x200! {}.png && heif-enc -A -q 60 -o {} {}.png", Damage::CUT, 0.6,
     true},
};

class TruncationTest : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(TruncationTest, IsRefused) {
    const TruncationCase& c = GetParam();
    TestPlatform tp;
    std::string path = tp.host_path(c.file);
    if (c.make[0] != '\0') {
        ASSERT_TRUE(run(with_path(c.make, path)));
    } else {
        write_bytes(path, tiff_directory_first(c.file[0] == 'G' ? 1 : 3));
    }
    Decoded whole = decode_with(c.module, c.file);
    ASSERT_EQ(whole.read_result, RESULT_OK) << "the sound file";
    Bytes bytes = read_bytes(path);
    size_t kept = static_cast<size_t>(static_cast<double>(bytes.size()) * c.keep);
    Bytes damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
    if (c.damage == Damage::ZERO_TAIL) {
        damaged.resize(bytes.size(), 0);
    } else if (c.damage == Damage::ENDED) {
        Bytes mark = end_mark(c.module);
        damaged.insert(damaged.end(), mark.begin(), mark.end());
    }
    write_bytes(tp.host_path("DAMAGED.IMG"), damaged);
    Decoded d = decode_with(c.module, "DAMAGED.IMG");
    if (c.query_fails) {
        EXPECT_NE(d.query_result, RESULT_OK);
        return;
    }
    ASSERT_EQ(d.query_result, RESULT_OK);
    EXPECT_EQ(d.read_result, RESULT_FILE_ERROR);
}

INSTANTIATE_TEST_SUITE_P(Decoders, TruncationTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pxr
