// Every decoder against ImageMagick: files written by ImageMagick (or netpbm) from its built-in
// pictures, decoded through the module entries, must give the pixels ImageMagick reads back.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;

// Checks the picture decoders against an outside reference by having a shell command write a file
// into the test drive and decoding that same file twice. One row of a table describes one file,
// its decoder module and what must come back. The single parameterised test runs the row's
// command, reads the file through the reference program, decodes it through the module, and
// compares depth, line order and pixels. The tables below, one per format, feed rows to that test
// through their instantiations, so covering a new variant of a format takes just a new row.
struct ReferenceCase {
    const char* name;             // test name
    const char* file;             // DOS name in the test drive
    // The rows use pipes, redirections, quotes and escaped parentheses, so the text has to reach a
    // shell unchanged apart from the {} replacement.
    const char* make;             // shell command; {} stands for the host path
    const char* module;           // built-in module id
    // This is the depth of the delivered pixels, which can differ from that of the stored samples:
    // a 16-bit RGB file expects 24 and a 2-bit grey PNG expects 8.
    uint16_t bits;                // expected bits_per_pixel
    // 0 demands identical pixels. Rows with 1 or 2 leave room for two decoders that round
    // differently, for instance when reducing 16-bit samples, blending alpha over white or
    // converting CMYK.
    int tolerance;                // largest per-channel difference accepted
    // Kept last and defaulted so that most rows can leave it out. The rows are initialised by
    // position, so a field inserted further up would shift the values of every table.
    bool graphicsmagick = false;  // the reference decoder
};

// Holds no state of its own; the test platform is created inside the test body, so one case does
// not inherit it from another.
class ReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

// The ASSERT steps stop a case whose later checks would mean nothing, such as when the file could
// not be made or a decode failed. The EXPECT steps let it go on, so one run can report both a
// wrong depth and wrong pixels.
TEST_P(ReferenceTest, DeliversImageMagickPixels) {
    const ReferenceCase& c = GetParam();
    TestPlatform tp;
    // The command and the reference program use the host path, while the decoder below opens the
    // file by its DOS name. Both have to lead to the same file.
    std::string path = tp.host_path(c.file);
    ASSERT_TRUE(run(with_path(c.make, path))) << c.make;
    // The reference comes from the written file, not from the built-in picture. Whatever the
    // encoder lost through JPEG compression or colour reduction is therefore missing on both
    // sides, and only decoding differences remain.
    std::vector<uint8_t> expected = reference_rgb(path, c.graphicsmagick);
    ASSERT_FALSE(expected.empty());

    Decoded d = decode_with(c.module, c.file);
    ASSERT_EQ(d.query_result, 0);
    ASSERT_EQ(d.read_result, RESULT_OK);
    EXPECT_EQ(d.info.bits_per_pixel, c.bits);
    ASSERT_EQ(d.lines.size(), d.info.height);
    // Lines must arrive as 0, 1, 2 and so on without gaps or repeats, even where the file stores
    // them in another order, as interlaced GIF and PNG do.
    for (size_t i = 0; i < d.indexes.size(); ++i) {
        ASSERT_EQ(d.indexes[i], i);
    }
    EXPECT_LE(largest_difference(decoded_rgb(d), expected), c.tolerance)
        << d.info.width << " x " << d.info.height;
}

// GoogleTest accepts only letters, digits and underscores here and needs names unique within a
// table. They end the full test name, as in Bmp/ReferenceTest.DeliversImageMagickPixels/Rle8,
// which can be used to filter a run.
std::string case_name(const ::testing::TestParamInfo<ReferenceCase>& info) {
    return info.param.name;
}

// Mono expects 1 bit but TwoColours expects 2, so the reported depth is not simply the smallest
// that can count the colours. The GIF table has the same pair.
const ReferenceCase BMP_CASES[] = {
    {"Rgb24", "R24.BMP", "convert rose: BMP3:{}", "BMP", 24, 0},
    {"Palette8", "P8.BMP", "convert rose: -colors 200 -type Palette BMP3:{}", "BMP", 8, 0},
    {"Palette4", "P4.BMP", "convert rose: -colors 16 -type Palette BMP3:{}", "BMP", 4, 0},
    {"Mono", "M1.BMP", "convert rose: -monochrome BMP3:{}", "BMP", 1, 0},
    {"Rle8", "RLE8.BMP", "convert wizard: -colors 100 -type Palette -compress RLE BMP3:{}", "BMP",
     8, 0},
    {"Os2Core", "CORE.BMP", "convert rose: -colors 16 -type Palette BMP2:{}", "BMP", 4, 0},
    {"Rgb565", "R565.BMP", "convert rose: -define bmp:subtype=RGB565 BMP:{}", "BMP", 24, 0},
    {"Alpha32", "A32.BMP",
     "convert rose: -alpha set -channel A -fx 'i/w' +channel -type TrueColorAlpha BMP:{}", "BMP",
     24, 1},
    {"TwoColours", "RB.BMP",
     "convert -size 30x20 pattern:checkerboard -fill red -opaque black -fill blue -opaque white "
     "-type Palette BMP3:{}",
     "BMP", 2, 0},
    {"Netpbm", "NP.BMP", "convert rose: ppm:- | ppmtobmp > {}", "BMP", 24, 0},
};
INSTANTIATE_TEST_SUITE_P(Bmp, ReferenceTest, ::testing::ValuesIn(BMP_CASES), case_name);

// In FirstOfAnimation the second frame is the negative of the first, so delivering the wrong frame
// gives a large difference. The colour in Transparent is quoted because a shell would otherwise
// take the # as the start of a comment.
const ReferenceCase GIF_CASES[] = {
    {"Palette", "ROSE.GIF", "convert rose: {}", "GIF", 8, 0},
    {"Interlaced", "INTER.GIF", "convert wizard: -interlace GIF {}", "GIF", 8, 0},
    {"SixteenColours", "C16.GIF", "convert rose: -colors 16 {}", "GIF", 4, 0},
    {"Mono", "MONO.GIF", "convert rose: -monochrome {}", "GIF", 1, 0},
    {"TwoColours", "RB.GIF",
     "convert -size 30x20 pattern:checkerboard -fill red -opaque black -fill blue -opaque white "
     "{}",
     "GIF", 2, 0},
    {"Transparent", "TRANS.GIF", "convert rose: -fuzz 20% -transparent '#E0C0A0' {}", "GIF", 8, 0},
    {"FirstOfAnimation", "ANIM.GIF", "convert rose: \\( rose: -negate \\) -loop 0 {}", "GIF", 8, 0},
};
INSTANTIATE_TEST_SUITE_P(Gif, ReferenceTest, ::testing::ValuesIn(GIF_CASES), case_name);

// Mono takes the packed row path, while InterlacedMono has its bits unpacked and goes through the
// passes. InterlacedTiny is 3 x 2, which leaves passes empty: the second has no columns, the third
// and fifth no rows. The other four bring 1 + 1 + 1 + 3 = 6 pixels in 4 rows, the count pass_rows
// must reach.
const ReferenceCase PNG_CASES[] = {
    {"Rgb", "RGB.PNG", "convert rose: PNG24:{}", "PNG", 24, 0},
    {"Rgb16", "RGB16.PNG", "convert rose: -depth 16 PNG48:{}", "PNG", 24, 1},
    {"Palette", "PAL.PNG", "convert rose: -colors 50 PNG8:{}", "PNG", 8, 0},
    {"Palette4", "PAL4.PNG", "convert rose: -colors 12 -define png:bit-depth=4 PNG8:{}", "PNG", 4,
     0},
    {"Grey", "GREY.PNG", "convert rose: -colorspace Gray -define png:color-type=0 {}", "PNG", 8, 0},
    {"Grey2", "GREY2.PNG",
     "convert rose: -colorspace Gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 {}",
     "PNG", 8, 0},
    {"Grey16", "GREY16.PNG", "convert rose: -colorspace Gray -depth 16 -define png:color-type=0 {}",
     "PNG", 8, 1},
    {"Mono", "MONO.PNG",
     "convert rose: -monochrome -define png:bit-depth=1 -define png:color-type=0 {}", "PNG", 1, 0},
    {"Interlaced", "ADAM7.PNG", "convert wizard: -interlace PNG PNG24:{}", "PNG", 24, 0},
    {"InterlacedPalette4", "ADAM7P4.PNG",
     "convert rose: -colors 12 -define png:bit-depth=4 -interlace PNG PNG8:{}", "PNG", 4, 0},
    {"InterlacedGrey2", "ADAM7G2.PNG",
     "convert rose: -colorspace Gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 "
     "-interlace PNG {}",
     "PNG", 8, 0},
    {"InterlacedMono", "ADAM7M.PNG",
     "convert rose: -monochrome -define png:bit-depth=1 -define png:color-type=0 -interlace PNG {}",
     "PNG", 1, 0},
    {"InterlacedRgba16", "ADAM7A.PNG",
     "convert rose: -alpha set -channel A -fx 'i/w' +channel -depth 16 -interlace PNG PNG64:{}",
     "PNG", 24, 1},
    {"InterlacedTiny", "ADAM7T.PNG", "convert rose: -resize 3x2! -interlace PNG PNG24:{}", "PNG",
     24, 0},
    {"Rgba", "RGBA.PNG", "convert rose: -alpha set -channel A -fx 'i/w' +channel PNG32:{}", "PNG",
     24, 1},
    {"GreyAlpha", "GA.PNG",
     "convert rose: -colorspace Gray -alpha set -channel A -fx 'j/h' +channel "
     "-define png:color-type=4 {}",
     "PNG", 8, 1},
    {"PaletteAlpha", "PALA.PNG",
     "convert rose: -alpha set -channel A -fx 'i>w/2' +channel -colors 60 PNG8:{}", "PNG", 8, 1},
    {"Netpbm", "NP.PNG", "convert rose: ppm:- | pnmtopng > {}", "PNG", 24, 0},
};
INSTANTIATE_TEST_SUITE_P(Png, ReferenceTest, ::testing::ValuesIn(PNG_CASES), case_name);

// Most rows can demand 0 although JPEG is lossy, since both sides decode the same compressed data.
// Cmyk allows 2 for the conversion to RGB.
const ReferenceCase JPEG_CASES[] = {
    {"Colour", "ROSE.JPG", "convert rose: -quality 90 {}", "JPEG", 24, 0},
    {"Grey", "GREY.JPG", "convert rose: -colorspace Gray {}", "JPEG", 8, 0},
    {"Progressive", "PROG.JPG", "convert wizard: -interlace JPEG {}", "JPEG", 24, 0},
    {"Subsampled", "SUB.JPE", "convert logo: -sampling-factor 2x2 -quality 70 JPEG:{}", "JPEG", 24,
     0},
    {"Cmyk", "CMYK.JPG", "convert rose: -colorspace CMYK {}", "JPEG", 24, 2},
    {"Netpbm", "NP.JPG", "convert rose: ppm:- | pnmtojpeg > {}", "JPEG", 24, 0},
};
INSTANTIATE_TEST_SUITE_P(Jpeg, ReferenceTest, ::testing::ValuesIn(JPEG_CASES), case_name);

// The depth is bits times planes: EGA.PCX has four 1-bit planes and expects 4, PACK.PCX has 2 bits
// in one plane and expects 2. MonoAsRgb expects 24 because its black and white picture is stored
// as RGB planes.
const ReferenceCase PCX_CASES[] = {
    {"Rgb", "RGB.PCX", "convert rose: -type TrueColor {}", "PCX", 24, 0},
    {"Palette256", "P256.PCX", "convert rose: -colors 200 -type Palette {}", "PCX", 8, 0},
    {"MonoAsRgb", "MONO.PCX", "convert rose: -monochrome {}", "PCX", 24, 0},
    {"Netpbm16Planes", "EGA.PCX", "convert rose: -colors 16 ppm:- | ppmtopcx -planes 4 > {}", "PCX",
     4, 0},
    {"NetpbmPacked", "PACK.PCX", "convert rose: -colors 4 ppm:- | ppmtopcx -packed > {}", "PCX", 2,
     0},
    {"NetpbmMono", "NPM.PCX", "convert rose: -monochrome pbm:- | ppmtopcx > {}", "PCX", 1, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Pcx, ReferenceTest, ::testing::ValuesIn(PCX_CASES), case_name);

// This ImageMagick writes and reads TGA origins upside down; files come from netpbm and
// GraphicsMagick, which follow the format, and GraphicsMagick is the reference.
const ReferenceCase TGA_CASES[] = {
    {"TrueColour", "RGB.TGA", "convert rose: ppm:- | ppmtotga -rgb -norle > {}", "TGA", 24, 0,
     true},
    {"TrueColourRle", "RLE.TGA", "convert wizard: ppm:- | ppmtotga -rgb > {}", "TGA", 24, 0, true},
    {"Mapped", "MAP.TGA", "convert rose: -colors 100 ppm:- | ppmtotga -cmap -norle > {}", "TGA", 8,
     0, true},
    {"MappedRle", "MAPR.TGA", "convert wizard: -colors 100 ppm:- | ppmtotga -cmap > {}", "TGA", 8,
     0, true},
    {"Grey", "GREY.TGA", "convert rose: -colorspace Gray pgm:- | ppmtotga -mono -norle > {}", "TGA",
     8, 0, true},
    {"GreyRle", "GREYR.TGA", "convert wizard: -colorspace Gray pgm:- | ppmtotga -mono > {}", "TGA",
     8, 0, true},
    {"GraphicsMagick", "GM.TGA", "gm convert rose: {}", "TGA", 24, 0, true},
    {"GraphicsMagickMapped", "GMM.TGA", "gm convert logo: {}", "TGA", 8, 0, true},
    {"Alpha", "ALPHA.TGA",
     "convert rose: -alpha set -channel A -fx 'i/w' +channel PNG32:- | gm convert - {}", "TGA", 24,
     1, true},
};
// Every row of this table sets the last field, so GraphicsMagick supplies the expected pixels. The
// ppmtotga rows come in pairs, with and without -norle, to cover run-length and plain data for
// each picture type.
INSTANTIATE_TEST_SUITE_P(Tga, ReferenceTest, ::testing::ValuesIn(TGA_CASES), case_name);

// Raw and plain rows together cover P1 to P6. OddMaxval has two bytes per sample and a maxval that
// is no power of two less one: a sample of 500 becomes (500 * 255 + 500) / 1000 = 128. Comments
// puts a # line into the header, which next_significant has to skip.
const ReferenceCase PNM_CASES[] = {
    {"RawPpm", "RAW.PPM", "convert rose: {}", "PNM", 24, 0},
    {"PlainPpm", "PLAIN.PPM", "convert rose: -compress None {}", "PNM", 24, 0},
    {"RawPgm", "RAW.PGM", "convert rose: -colorspace Gray {}", "PNM", 8, 0},
    {"PlainPgm", "PLAIN.PGM", "convert rose: -colorspace Gray -compress None {}", "PNM", 8, 0},
    {"RawPbm", "RAW.PBM", "convert rose: -monochrome {}", "PNM", 1, 0},
    {"PlainPbm", "PLAIN.PBM", "convert rose: -monochrome -compress None {}", "PNM", 1, 0},
    {"Ppm16", "WIDE.PPM", "convert rose: -depth 16 {}", "PNM", 24, 1},
    {"Pgm16Plain", "WIDE.PGM", "convert rose: -colorspace Gray -depth 16 -compress None {}", "PNM",
     8, 1},
    {"OddMaxval", "ODD.PGM", "convert rose: -colorspace Gray pgm:- | pamdepth 1000 > {}", "PNM", 8,
     1},
    {"Comments", "NOTE.PPM", "convert rose: -comment 'made for a test' {}", "PNM", 24, 0},
};
INSTANTIATE_TEST_SUITE_P(Pnm, ReferenceTest, ::testing::ValuesIn(PNM_CASES), case_name);

// The floating-point rows use predictor 3, which rearranges the bytes of the samples before
// compression, in 32 and 64 bits and with samples interleaved or in separate planes. The 46 lines
// of rose: make six bands of 7 and a short one, so DoubleRgbPlanes also covers an incomplete last
// strip.
const ReferenceCase TIFF_CASES[] = {
    {"Rgb", "RGB.TIF", "convert rose: -compress None {}", "TIFF", 24, 0},
    {"RgbLzw", "LZW.TIF", "convert wizard: -type TrueColor -compress LZW {}", "TIFF", 24, 0},
    {"RgbTiled", "TILED.TIF", "convert wizard: -define tiff:tile-geometry=64x64 {}", "TIFF", 24, 0},
    {"Palette", "PAL.TIF", "convert rose: -colors 100 -type Palette {}", "TIFF", 8, 1},
    {"Grey", "GREY.TIF", "convert rose: -colorspace Gray -type Grayscale {}", "TIFF", 8, 0},
    {"Grey16", "GREY16.TIF", "convert rose: -colorspace Gray -type Grayscale -depth 16 {}", "TIFF",
     8, 1},
    {"Fax", "FAX.TIF", "convert rose: -monochrome -compress Group4 {}", "TIFF", 1, 0},
    {"MinIsWhite", "MIW.TIF", "convert rose: -monochrome pbm:- | pnmtotiff -miniswhite > {}",
     "TIFF", 1, 0},
    {"Alpha", "ALPHA.TIF", "convert rose: -alpha set -channel A -fx 'i/w' +channel {}", "TIFF", 24,
     1},
    {"Rgb16", "RGB16.TIF", "convert rose: -depth 16 {}", "TIFF", 24, 1},
    {"Cmyk", "CMYK.TIF", "convert rose: -colorspace CMYK {}", "TIFF", 24, 2},
    {"JpegInside", "JPEG.TIF", "convert wizard: -compress JPEG {}", "TIFF", 24, 2},
    {"FloatGrey", "F32.TIF",
     "convert rose: -colorspace Gray -define quantum:format=floating-point -depth 32 -compress zip "
     "-define tiff:predictor=3 {}",
     "TIFF", 8, 1},
    {"DoubleGrey", "F64.TIF",
     "convert rose: -colorspace Gray -define quantum:format=floating-point -depth 64 -compress zip "
     "-define tiff:predictor=3 {}",
     "TIFF", 8, 1},
    {"FloatRgb", "F32RGB.TIF",
     "convert rose: -define quantum:format=floating-point -depth 32 -compress zip "
     "-define tiff:predictor=3 {}",
     "TIFF", 24, 1},
    // Three planes, in bands of 7 lines (the last one of 4).
    {"DoubleRgbPlanes", "F64P.TIF",
     "convert rose: -define quantum:format=floating-point -depth 64 -compress zip "
     "-define tiff:predictor=3 -interlace plane -define tiff:rows-per-strip=7 {}",
     "TIFF", 24, 1},
    {"FloatRgbPlanes", "F32P.TIF",
     "convert rose: -define quantum:format=floating-point -depth 32 -compress zip "
     "-define tiff:predictor=3 -interlace plane {}",
     "TIFF", 24, 1},
};
INSTANTIATE_TEST_SUITE_P(Tiff, ReferenceTest, ::testing::ValuesIn(TIFF_CASES), case_name);

}  // namespace
}  // namespace pxr
