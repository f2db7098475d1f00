// The photo look's placement and tone on the printed page: pictures centred in their frames on
// both printers, both papers and both orientations (the LaserJet page rebuilt by the tests'
// PCL reader, the PostScript page rendered by Ghostscript), and the neutral tone, which leaves
// every grey level as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pxr/print/page_layout.h"
#include "pxr/print/postscript.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/remap_dither.h"

namespace pxr {
namespace {

using testing_support::ghostscript_available;
using testing_support::ink_in;
using testing_support::InkBox;
using testing_support::Pgm;
using testing_support::PrintBench;
using testing_support::read_pcl;
using testing_support::render_postscript;
using testing_support::TestResource;

constexpr double PS_DPI = 300;

struct Layout {
    uint16_t printer, orientation, paper;
    const char* name;
};

class CentredPictureTest : public ::testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        bench_ = std::make_unique<PrintBench>();
        bench_->tp.paper.size = GetParam().paper;
        bench_->tp.system.env["PXR_CENTRE"] = "1";
        config().printer_type = GetParam().printer;
        config().orientation = GetParam().orientation;
        bench_->begin_run();
        ASSERT_TRUE(run().settings.look.centred);
        ASSERT_TRUE(bench_->allocate_store(static_cast<uint16_t>((page().frame_width + 7) / 8),
                                           page().frame_height));
    }

    PrintRun& run() { return bench_->run; }
    const PageState& page() { return bench_->run.page; }

    // A black 1-bit picture of e x n dots into the next frame (white after its last column).
    void print_black(uint16_t e, uint16_t n) {
        std::vector<uint8_t> line((page().frame_width + 7) / 8, 0xFF);
        for (uint16_t x = 0; x < e; ++x) {
            line[x / 8] = static_cast<uint8_t>(line[x / 8] & ~(0x80 >> (x % 8)));
        }
        for (uint16_t y = 0; y < n; ++y) {
            bench_->put_line(y, line);
        }
        ImageInfo info{};
        info.width = e;
        info.height = n;
        info.bits_per_pixel = 1;
        run().image.image_width = e;
        run().image.image_height = n;
        run().image.image_bits = run().image.image_colour_bits = 1;
        ASSERT_EQ(output_picture(run(), info, "BLACK.PBM", 2), RESULT_OK);
    }

    std::unique_ptr<PrintBench> bench_;
};

// A picture as wide as a fitted landscape photograph and a small one, each in its frame: the
// ink is as far from the frame's left side as from its right, from its top as from its bottom.
TEST_P(CentredPictureTest, PictureStandsInTheMiddleOfItsFrame) {
    const uint16_t fw = page().frame_width, fh = page().frame_height;
    struct Size {
        uint16_t e, n;
    };
    const Size sizes[] = {{static_cast<uint16_t>(fw - 100), static_cast<uint16_t>(fh / 3)},
                          {100, 61}};
    for (const Size& s : sizes) {
        print_black(s.e, s.n);
    }
    end_page(run(), 0);
    if (GetParam().printer == PRINTER_LASERJET) {
        auto doc =
            read_pcl(bench_->printed(), GetParam().paper == PAPER_A4 ? testing_support::PCL_A4
                                                                     : testing_support::PCL_LETTER);
        ASSERT_EQ(doc.errors, std::vector<std::string>{});
        ASSERT_EQ(doc.pages.size(), 1u);
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            int x = page().frame_positions[k][0], y = page().frame_positions[k][1];
            // Inside the rules, which lie two dots outside the frame.
            InkBox ink = ink_in(doc.pages[0], x, y, x + fw, y + fh);
            ASSERT_FALSE(ink.empty());
            EXPECT_EQ(ink.right - ink.left + 1, sizes[k].e);
            EXPECT_EQ(ink.bottom - ink.top + 1, sizes[k].n);
            EXPECT_LE(std::abs((ink.left - x) - (x + fw - 1 - ink.right)), 1);
            EXPECT_LE(std::abs((ink.top - y) - (y + fh - 1 - ink.bottom)), 1);
        }
        return;
    }
    if (!ghostscript_available()) {
        GTEST_SKIP() << "Ghostscript not installed";
    }
    std::string media = GetParam().paper == PAPER_A4
                            ? "-sPAPERSIZE=a4 -dFIXEDMEDIA"
                            : "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA";
    std::vector<Pgm> pages = render_postscript(
        bench_->printed(), std::string("centred_") + GetParam().name, PS_DPI, media);
    ASSERT_EQ(pages.size(), 1u);
    const Pgm& sheet = pages[0];
    const double scale = PS_DPI / 72;
    // The frame's rectangle as drawn, in points from the sheet's bottom-left corner.
    const double frame_w = static_cast<int>(fw / DOTS_PER_POINT) + 0.96;
    const double frame_h = static_cast<int>(fh / DOTS_PER_POINT);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        double x = page().frame_positions[k][0], y = page().frame_positions[k][1];
        int left = static_cast<int>(x * scale) + 4,
            right = static_cast<int>((x + frame_w) * scale) - 3;
        int top = sheet.height - static_cast<int>((y + frame_h) * scale) + 4;
        int bottom = sheet.height - static_cast<int>(y * scale) - 3;
        InkBox ink = ink_in(sheet, left, top, right, bottom);
        ASSERT_FALSE(ink.empty());
        // One sample a device dot at 300 dpi.
        EXPECT_NEAR(ink.right - ink.left + 1, sizes[k].e, 1);
        EXPECT_NEAR(ink.bottom - ink.top + 1, sizes[k].n, 1);
        double centre_x = (ink.left + ink.right + 1) / 2.0 / scale;
        double centre_y = (sheet.height - (ink.top + ink.bottom + 1) / 2.0) / scale;
        EXPECT_NEAR(centre_x, x + frame_w / 2, 0.3);
        EXPECT_NEAR(centre_y, y + frame_h / 2, 0.3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PrintersPapersOrientations, CentredPictureTest,
    ::testing::Values(
        Layout{PRINTER_LASERJET, ORIENT_PORTRAIT, PAPER_LETTER, "lj_portrait_letter"},
        Layout{PRINTER_LASERJET, ORIENT_LANDSCAPE, PAPER_LETTER, "lj_landscape_letter"},
        Layout{PRINTER_LASERJET, ORIENT_PORTRAIT, PAPER_A4, "lj_portrait_a4"},
        Layout{PRINTER_LASERJET, ORIENT_LANDSCAPE, PAPER_A4, "lj_landscape_a4"},
        Layout{PRINTER_POSTSCRIPT, ORIENT_PORTRAIT, PAPER_LETTER, "ps_portrait_letter"},
        Layout{PRINTER_POSTSCRIPT, ORIENT_LANDSCAPE, PAPER_LETTER, "ps_landscape_letter"},
        Layout{PRINTER_POSTSCRIPT, ORIENT_PORTRAIT, PAPER_A4, "ps_portrait_a4"},
        Layout{PRINTER_POSTSCRIPT, ORIENT_LANDSCAPE, PAPER_A4, "ps_landscape_a4"}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// Tables that would change every level: halving for the pictures that are dithered,
// inverting for PostScript grey samples.
std::vector<TestResource> changing_tables() {
    std::string half(256, '\0'), invert(256, '\0');
    for (int g = 0; g < 256; ++g) {
        half[g] = static_cast<char>(g / 2);
        invert[g] = static_cast<char>(255 - g);
    }
    return {{"RMAP", 1, half}, {"RMAP", 2, invert}, {"RMAP", 3, half}};
}

class NeutralToneTest : public ::testing::Test {
  protected:
    void start(const std::vector<TestResource>& resources, uint16_t printer, uint16_t method,
               bool neutral) {
        bench_.reset();  // one test platform at a time
        bench_ = std::make_unique<PrintBench>(resources);
        if (neutral) {
            bench_->tp.system.env["PXR_TONE"] = "neutral";
        }
        config().printer_type = printer;
        config().dither_method = method;
        bench_->begin_run();
        ASSERT_EQ(run().settings.look.neutral_tone, neutral);
        ASSERT_TRUE(bench_->allocate_store(576, 720));
        for (int i = 0; i < 256; ++i) {
            run().image.grey_map[i] = static_cast<uint8_t>(i);
        }
    }

    PrintRun& run() { return bench_->run; }

    ImageInfo picture(uint16_t width, uint16_t height, uint16_t bits) {
        ImageInfo info{};
        info.width = width;
        info.height = height;
        info.bits_per_pixel = bits;
        run().image.image_width = width;
        run().image.image_height = height;
        run().image.image_bits = run().image.image_colour_bits = bits;
        return info;
    }

    // The share of white dots of a dithered square of one grey level, as a level.
    double dithered_level(uint8_t level, uint16_t bits, uint16_t method) {
        const uint16_t side = 128;
        for (uint16_t y = 0; y < side; ++y) {
            bench_->put_line(y, std::vector<uint8_t>(side, level));
        }
        ImageInfo info = picture(side, side, bits);
        EXPECT_EQ(dither_image(run(), info, method, "LEVEL.GIF"), RESULT_OK);
        long white = 0;
        for (uint16_t y = 0; y < side; ++y) {
            for (uint8_t byte : bench_->get_line(y, side / 8)) {
                white += __builtin_popcount(byte);
            }
        }
        return 255.0 * white / (side * side);
    }

    std::unique_ptr<PrintBench> bench_;
};

// Grey samples to a PostScript printer go out as they are stored, every level of 0 to 255,
// where the printer's table would have changed them.
TEST_F(NeutralToneTest, GreySamplesGoOutAsStored) {
    for (bool neutral : {false, true}) {
        SCOPED_TRACE(neutral ? "neutral" : "printer's table");
        start(changing_tables(), PRINTER_POSTSCRIPT, DITHER_HALFTONE, neutral);
        std::vector<uint8_t> levels(256);
        for (int g = 0; g < 256; ++g) {
            levels[g] = static_cast<uint8_t>(g);
        }
        bench_->put_line(0, levels);
        ImageInfo info = picture(256, 1, 8);
        ASSERT_EQ(output_picture(run(), info, "LEVELS.PGM", 1), RESULT_OK);
        std::string hex;
        for (int g = 0; g < 256; ++g) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", neutral ? g : 255 - g);
            hex += pair;
            if ((g + 1) % HEX_PAIRS_PER_LINE == 0) {
                hex += "\r\n";
            }
        }
        EXPECT_NE(bench_->printed().find("dopic\r\n" + hex + "\r\ngrestore"), std::string::npos);
    }
}

// A square of one level dithered keeps that level on average: error diffusion between black
// and white, the Bayer matrix within its 64 steps, for palette and RGB pictures alike, where
// the printer's tables halve it.
TEST_F(NeutralToneTest, DitheredPicturesKeepTheirLevel) {
    const uint8_t levels[] = {0, 1, 37, 128, 200, 254, 255};
    for (uint16_t bits : {8, 24}) {
        for (uint16_t method : {DITHER_METHOD_DIFFUSION, DITHER_METHOD_BAYER}) {
            start(changing_tables(), PRINTER_LASERJET, DITHER_BAYER, true);
            for (uint8_t level : levels) {
                SCOPED_TRACE(std::to_string(bits) + " bits, method " + std::to_string(method) +
                             ", level " + std::to_string(level));
                double printed = dithered_level(level, bits, method);
                if (method == DITHER_METHOD_DIFFUSION) {
                    EXPECT_NEAR(printed, level, 2.5);  // the shares' truncation loses a little
                } else {
                    EXPECT_NEAR(printed, level / 4 * 255.0 / 64, 0.01);  // the matrix's steps
                }
            }
        }
    }
    start(changing_tables(), PRINTER_LASERJET, DITHER_BAYER, false);
    EXPECT_NEAR(dithered_level(200, 24, DITHER_METHOD_BAYER), 100 / 4 * 255.0 / 64, 0.01);
}

// Without tables in PXR.RES the neutral tone still prints; the printer's look cannot.
TEST_F(NeutralToneTest, NeedsNoToneTable) {
    for (uint16_t method : {DITHER_DIFFUSION, DITHER_HALFTONE}) {
        for (bool neutral : {false, true}) {
            SCOPED_TRACE(std::to_string(method) + (neutral ? " neutral" : " printer's table"));
            start({}, PRINTER_POSTSCRIPT, method, neutral);
            bench_->put_line(0, std::vector<uint8_t>(8, 90));
            ImageInfo info = picture(8, 1, 8);
            EXPECT_EQ(output_picture(run(), info, "NOTABLE.PGM", 1),
                      neutral ? RESULT_OK : RESULT_NO_MEMORY);
        }
    }
}

// Which form a picture's frame lines take: colour only for colour pictures (24 bits, or a
// palette with a colour among the entries it uses) and only when the rule keeps colour; 1-bit
// pictures stay dots unless area reduction makes them grey.
TEST(PictureFormTest, ColourPicturesAloneGoInColour) {
    ImageInfo grey{};
    grey.bits_per_pixel = 4;
    for (int i = 0; i < 256; ++i) {
        grey.palette[i][0] = grey.palette[i][1] = grey.palette[i][2] = static_cast<uint8_t>(i);
    }
    ImageInfo unused_red = grey;  // a colour past the 16 entries of 4 bits
    unused_red.palette[16][0] = 255;
    unused_red.palette[16][1] = 0;
    ImageInfo red = grey;
    red.palette[15][1] = 0;
    ImageInfo rgb{};
    rgb.bits_per_pixel = 24;
    ImageInfo bits{};
    bits.bits_per_pixel = 1;
    struct Case {
        const char* name;
        ImageInfo info;
        ShapeRule rule;
        bool scaled;
        uint16_t width;  // of the picture; the frame is 576 x 720
        FrameForm form;
    };
    const Case cases[] = {
        {"grey palette", grey, {true, true}, true, 2000, FrameForm::GREY},
        {"grey palette, colour past its entries",
         unused_red,
         {false, true},
         true,
         50,
         FrameForm::GREY},
        {"colour palette", red, {false, true}, false, 50, FrameForm::RGB},
        {"colour palette without colour", red, {true, false}, true, 50, FrameForm::GREY},
        {"RGB", rgb, {false, true}, true, 50, FrameForm::RGB},
        {"RGB without colour", rgb, {true, false}, true, 50, FrameForm::GREY},
        {"dots enlarged", bits, {true, true}, true, 50, FrameForm::BITS},
        {"dots reduced by area", bits, {true, false}, true, 2000, FrameForm::GREY},
        {"dots reduced, sampled", bits, {false, false}, true, 2000, FrameForm::BITS},
        {"dots cropped", bits, {true, false}, false, 2000, FrameForm::BITS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info = c.info;
        info.width = c.width;
        info.height = c.width;
        EXPECT_EQ(frame_form(info, c.rule, c.scaled, 576, 720), c.form);
    }
    EXPECT_EQ(frame_line_bytes(FrameForm::BITS, 576), 72);
    EXPECT_EQ(frame_line_bytes(FrameForm::GREY, 576), 576);
    EXPECT_EQ(frame_line_bytes(FrameForm::RGB, 576), 1728);
}

struct Ppm {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
    }
};

// The PostScript text rendered in colour by Ghostscript on a Letter sheet, 72 dpi: its first
// page.
Ppm render_colour(const std::string& postscript, const std::string& name) {
    std::string dir = std::string(PXR_BUILD_DIR) + "/ps_render/" + name;
    std::string command =
        "mkdir -p '" + dir + "' && cd '" + dir + "' && cat > job.ps && gs -q " +
        "-dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dDEVICEWIDTHPOINTS=612 " +
        "-dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -dLastPage=1 -sOutputFile=page.ppm " +
        "job.ps > gs.log 2>&1";
    FILE* gs = popen(command.c_str(), "w");
    Ppm ppm;
    if (gs == nullptr) {
        return ppm;
    }
    std::fwrite(postscript.data(), 1, postscript.size(), gs);
    if (pclose(gs) != 0) {
        ADD_FAILURE() << "Ghostscript failed; see " << dir << "/gs.log";
        return ppm;
    }
    std::ifstream in(dir + "/page.ppm", std::ios::binary);
    std::string magic, word;
    int fields[3] = {};
    in >> magic;
    for (int& field : fields) {
        while (in >> word && word[0] == '#') {
            std::getline(in, word);  // a comment, to the end of its line
        }
        field = std::atoi(word.c_str());
    }
    in.get();
    ppm.width = fields[0];
    ppm.height = fields[1];
    ppm.pixels.resize(static_cast<size_t>(ppm.width) * ppm.height * 3);
    in.read(reinterpret_cast<char*>(ppm.pixels.data()),
            static_cast<std::streamsize>(ppm.pixels.size()));
    EXPECT_TRUE(magic == "P6" && in) << "no page from Ghostscript";
    return ppm;
}

class ColourPictureTest : public ::testing::Test {
  protected:
    void start(uint16_t printer, uint16_t method, bool colour) {
        bench_.reset();  // one test platform at a time
        bench_ = std::make_unique<PrintBench>();
        if (colour) {
            bench_->tp.system.env["PXR_COLOUR"] = "1";
        }
        config().printer_type = printer;
        config().dither_method = method;
        bench_->begin_run();
        ASSERT_TRUE(bench_->allocate_store(3 * 576, 720));
    }

    PrintRun& run() { return bench_->run; }

    // A picture of e x n pixels in the store, in the form given, each pixel from pixel(x, y).
    template <typename Pixel>
    ImageInfo picture(uint16_t e, uint16_t n, FrameForm form, uint16_t bits, Pixel pixel) {
        uint32_t channels = form == FrameForm::RGB ? 3 : 1;
        for (uint16_t y = 0; y < n; ++y) {
            std::vector<uint8_t> line(576 * channels, 0xFF);
            for (uint16_t x = 0; x < e; ++x) {
                for (uint32_t c = 0; c < channels; ++c) {
                    line[x * channels + c] = pixel(x, y, c);
                }
            }
            bench_->put_line(y, line);
        }
        ImageInfo info{};
        info.width = e;
        info.height = n;
        info.bits_per_pixel = bits;
        for (int i = 0; i < 256; ++i) {
            run().image.grey_map[i] = static_cast<uint8_t>(i);
        }
        run().image.form = form;
        run().image.image_width = e;
        run().image.image_height = n;
        run().image.image_bits = run().image.image_colour_bits = bits;
        return info;
    }

    std::unique_ptr<PrintBench> bench_;
};

// Three bands, red, green and blue, go as colour samples and Ghostscript shows them in their
// colours, in the frame where a grey picture would stand.
TEST_F(ColourPictureTest, ColourPictureRendersInColour) {
    if (!ghostscript_available()) {
        GTEST_SKIP() << "Ghostscript not installed";
    }
    start(PRINTER_POSTSCRIPT, DITHER_DIFFUSION, true);
    const uint8_t bands[3][3] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 210}};
    ImageInfo info = picture(576, 432, FrameForm::RGB, 24,
                             [&](uint16_t, uint16_t y, uint32_t c) { return bands[y / 144][c]; });
    ASSERT_EQ(output_picture(run(), info, "BANDS.JPG", 1), RESULT_OK);
    end_page(run(), 0);
    EXPECT_NE(bench_->printed().find("/picstr 1728 string def\r\n/dopic {\r\ngsave 576 432 8\r\n"
                                     "[576 0 0 432 neg 0 432]\r\n"
                                     "{currentfile picstr readhexstring pop}\r\n"
                                     "false 3 colorimage grestore } def\r\n"),
              std::string::npos);
    Ppm page = render_colour(bench_->printed(), "colour_bands");
    ASSERT_EQ(page.width, 612);
    // Frame 0: x 20, the picture's top at the frame's top (792 - 770 = row 22), 144 rows a
    // band at 4.16 dots a point: 34.6 points each.
    for (int band = 0; band < 3; ++band) {
        SCOPED_TRACE("band " + std::to_string(band));
        int row = 22 + static_cast<int>((band + 0.5) * 144 / DOTS_PER_POINT);
        for (int x = 30; x < 150; x += 20) {
            const uint8_t* p = page.at(x, row);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(p[c], bands[band][c], 3) << "x " << x << " channel " << c;
            }
        }
    }
}

// What colour leaves as it was: a grey picture on PostScript goes as grey samples, the same as
// with the printer's halftoning; on LaserJet every picture is dithered as without colour.
TEST_F(ColourPictureTest, GreyPicturesAndLaserJetPrintAsBefore) {
    auto ramp = [](uint16_t x, uint16_t y, uint32_t) { return static_cast<uint8_t>(x + 3 * y); };
    struct Case {
        const char* name;
        uint16_t printer, method;
        bool colour;
    };
    const Case pairs[][2] = {
        {{"grey, colour", PRINTER_POSTSCRIPT, DITHER_DIFFUSION, true},
         {"grey, halftone", PRINTER_POSTSCRIPT, DITHER_HALFTONE, false}},
        {{"LaserJet, colour", PRINTER_LASERJET, DITHER_DIFFUSION, true},
         {"LaserJet", PRINTER_LASERJET, DITHER_DIFFUSION, false}},
    };
    for (const auto& pair : pairs) {
        std::string printed[2];
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(pair[k].name);
            start(pair[k].printer, pair[k].method, pair[k].colour);
            ImageInfo info = picture(200, 150, FrameForm::GREY, 8, ramp);
            ASSERT_EQ(output_picture(run(), info, "RAMP.PGM", 1), RESULT_OK);
            printed[k] = bench_->printed();
        }
        EXPECT_EQ(printed[0], printed[1]) << pair[0].name;
    }
}

}  // namespace
}  // namespace pxr
