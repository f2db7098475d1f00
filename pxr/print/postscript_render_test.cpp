// PostScript pages as a printer shows them: the program's output is rendered by Ghostscript
// at 300 dots per inch, where one sample of a dithered picture is one device pixel.
#include <gtest/gtest.h>

#include "pxr/print/acquire.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/postscript.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/printer_port.h"

namespace pxr {
namespace {

using testing_support::ghostscript_available;
using testing_support::Pgm;
using testing_support::PrintBench;
using testing_support::render_postscript;

constexpr double RESOLUTION = 300;
constexpr double PIXELS_PER_POINT = RESOLUTION / 72;
constexpr int PAGE_HEIGHT_PIXELS = 3300;  // 792 points at that resolution

// Renders the PostScript text on a Letter sheet; one image per page, in page order.
std::vector<Pgm> render(const std::string& postscript, const std::string& name) {
    return render_postscript(postscript, name, RESOLUTION,
                             "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA");
}

struct Printed {
    int frame;
    uint16_t e, n;
    std::vector<std::vector<uint8_t>> rows;  // the dithered rows as stored
};

class PostScriptRenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config().printer_type = PRINTER_POSTSCRIPT;
        bench_.begin_run();
        if (!ghostscript_available()) {
            GTEST_SKIP() << "Ghostscript not installed";
        }
        ASSERT_TRUE(bench_.allocate_store(576, 720));
    }

    PrintRun& run() { return bench_.run; }
    const PageState& grid() { return bench_.run.page; }

    // A grey picture (a diagonal ramp with a ring) dithered and printed into the next frame.
    Printed print_grey(uint16_t width, uint16_t height, uint16_t method) {
        for (uint16_t y = 0; y < height; ++y) {
            std::vector<uint8_t> line(576);
            for (uint16_t x = 0; x < width; ++x) {
                int d = (x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2);
                line[x] = static_cast<uint8_t>((x + y) * 255 / (width + height) ^
                                               (d % 4000 < 600 ? 0xFF : 0));
            }
            bench_.put_line(y, line);
        }
        return print_grey_lines(width, height, method);
    }

    // The grey picture in the store dithered and printed into the next frame.
    Printed print_grey_lines(uint16_t width, uint16_t height, uint16_t method) {
        for (int i = 0; i < 256; ++i) {
            run().image.grey_map[i] = static_cast<uint8_t>(i);
        }
        ImageInfo info{};
        info.width = width;
        info.height = height;
        info.bits_per_pixel = 8;
        run().image.image_width = width;
        run().image.image_height = height;
        run().image.image_bits = run().image.image_colour_bits = 8;
        run().settings.dither_method = method;
        Printed p{grid().frame_index, width, height, {}};
        EXPECT_EQ(output_picture(run(), info, "RAMP.GIF", 17), RESULT_OK);
        for (uint16_t y = 0; y < height; ++y) {
            p.rows.push_back(bench_.get_line(y, static_cast<uint16_t>((width + 7) / 8)));
        }
        return p;
    }

    PrintBench bench_;
};

int device_column(double x_points) {
    return static_cast<int>(x_points * PIXELS_PER_POINT);
}
int device_row(double y_points) {
    return static_cast<int>(PAGE_HEIGHT_PIXELS - y_points * PIXELS_PER_POINT);
}

// The pixels of the picture in its frame, at the device offset (within one pixel either way)
// where they fit; the count of pixels that differ there. Pixels under the frame's rules
// (drawn over the picture's edges) are not compared.
long picture_mismatches(const PageState& grid, const Pgm& page, const Printed& p) {
    int x = grid.frame_positions[p.frame][0], y = grid.frame_positions[p.frame][1];
    // The picture stands on the frame's bottom edge raised by the dots it lacks, at 4.16 a
    // point; its own dots are 72/300 of a point.
    double top = y + (grid.frame_height - p.n) / DOTS_PER_POINT + p.n * 72.0 / 300.0;
    int left = device_column(x), first_row = device_row(top);
    auto near = [](int a, int b) { return a >= b - 1 && a <= b + 1; };
    auto under_rule = [&](int col, int row) {
        return near(col, device_column(x)) || near(col, device_column(x + 138.96)) ||
               near(row, device_row(y)) || near(row, device_row(y + 173));
    };
    long best = -1;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            long wrong = 0;
            for (int j = 0; j < p.n; ++j) {
                for (int i = 0; i < p.e; ++i) {
                    int col = left + dx + i, row = first_row + dy + j;
                    if (under_rule(col, row)) {
                        continue;
                    }
                    bool white = (p.rows[j][i / 8] & (0x80 >> (i % 8))) != 0;
                    wrong += page.black(col, row) == white;
                }
            }
            best = best < 0 ? wrong : std::min(best, wrong);
        }
    }
    return best;
}

// Share of the pixels along a line (within one pixel of it) that are black.
double horizontal_rule(const Pgm& page, double x0, double x1, double y) {
    int row = device_row(y), hits = 0, total = 0;
    for (int c = device_column(x0) + 2; c < device_column(x1) - 2; ++c, ++total) {
        hits += page.black(c, row - 1) || page.black(c, row) || page.black(c, row + 1);
    }
    return total == 0 ? 0.0 : static_cast<double>(hits) / total;
}

double vertical_rule(const Pgm& page, double x, double y0, double y1) {
    int col = device_column(x), hits = 0, total = 0;
    for (int r = device_row(y1) + 2; r < device_row(y0) - 2; ++r, ++total) {
        hits += page.black(col - 1, r) || page.black(col, r) || page.black(col + 1, r);
    }
    return total == 0 ? 0.0 : static_cast<double>(hits) / total;
}

TEST_F(PostScriptRenderTest, PagesFramesAndDitheredPicturesAppearWhereTheLayoutPutsThem) {
    struct Size {
        uint16_t e, n;
    };
    const Size sizes[] = {{576, 720}, {576, 404}, {300, 720}, {40, 30}};
    std::vector<Printed> first_page, second_page;
    for (int k = 0; k < 17; ++k) {
        Size s = sizes[k % 4];
        Printed p = print_grey(s.e, s.n, k % 2 == 0 ? 0 : 1);
        (k < 16 ? first_page : second_page).push_back(p);
    }
    end_page(run(), 0);
    std::vector<Pgm> pages = render(bench_.printed(), "layout");
    ASSERT_EQ(pages.size(), 2u);
    for (int page = 0; page < 2; ++page) {
        for (const Printed& p : page == 0 ? first_page : second_page) {
            double x0 = grid().frame_positions[p.frame][0], y0 = grid().frame_positions[p.frame][1];
            double x1 = x0 + 138 + 0.96, y1 = y0 + 173;
            SCOPED_TRACE("page " + std::to_string(page + 1) + " frame " + std::to_string(p.frame));
            EXPECT_EQ(picture_mismatches(grid(), pages[page], p), 0);
            EXPECT_GT(horizontal_rule(pages[page], x0, x1, y1), 0.97);  // top
            EXPECT_GT(vertical_rule(pages[page], x0, y0, y1), 0.97);    // left
            EXPECT_GT(vertical_rule(pages[page], x1, y0, y1), 0.97);    // right, 0.96 further
            if (p.e == 40) {  // below a small picture the bottom rule stands clear
                EXPECT_GT(horizontal_rule(pages[page], x0, x1, y0), 0.97);
            }
        }
    }
    // Nothing is drawn in the empty frames of the second page.
    int x = grid().frame_positions[5][0], y = grid().frame_positions[5][1];
    EXPECT_LT(horizontal_rule(pages[1], x, x + 138, y + 173), 0.01);
}

TEST_F(PostScriptRenderTest, PictureAfterAnAbandonedOneStillPrintsInItsFrame) {
    bench_.tp.keyboard.push_text("abc");  // three rows go out, then Esc
    bench_.tp.keyboard.push_key(0x1B);
    ImageInfo info{};  // a 1-bit picture: no dithering step reads the keys first
    info.width = 576;
    info.height = 720;
    info.bits_per_pixel = 1;
    ASSERT_EQ(output_picture(run(), info, "GONE.PBM", 2), RESULT_ABORTED);
    ASSERT_EQ(bench_.printed().find("closepath"), std::string::npos);
    Printed p = print_grey(200, 150, DITHER_DIFFUSION);
    ASSERT_EQ(p.frame, 0);
    end_page(run(), 0);
    std::vector<Pgm> pages = render(bench_.printed(), "after_abort");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(picture_mismatches(grid(), pages[0], p), 0);
    // Below the second picture the first one's white completion shows no ink.
    int left = device_column(grid().frame_positions[0][0]);
    int row = device_row(grid().frame_positions[0][1] + 173) + 300;
    for (int c = left + 5; c < left + 500; ++c) {
        ASSERT_FALSE(pages[0].black(c, row)) << c;
    }
}

TEST_F(PostScriptRenderTest, HalftonePictureIsGreyedByThePrinterAsItsSamples) {
    run().settings.dither_method = DITHER_HALFTONE;
    for (uint16_t y = 0; y < 720; ++y) {
        std::vector<uint8_t> line(576, static_cast<uint8_t>(y < 360 ? 64 : 192));
        bench_.put_line(y, line);
    }
    ImageInfo info{};
    info.width = 576;
    info.height = 720;
    info.bits_per_pixel = 8;
    ASSERT_EQ(output_picture(run(), info, "GREY.TIF", 1), RESULT_OK);
    end_page(run(), 0);
    std::vector<Pgm> pages = render(bench_.printed(), "halftone");
    ASSERT_EQ(pages.size(), 1u);
    auto mean = [&](int top) {
        long sum = 0, count = 0;
        int left = device_column(grid().frame_positions[0][0]) + 20;
        for (int r = top; r < top + 200; ++r) {
            for (int c = left; c < left + 500; ++c, ++count) {
                sum += pages[0].pixels[r * pages[0].width + c];
            }
        }
        return static_cast<double>(sum) / count;
    };
    int top = device_row(grid().frame_positions[0][1] + 173);
    EXPECT_NEAR(mean(top + 100), 64, 25);  // identity tables: the samples as they are
    EXPECT_NEAR(mean(top + 420), 192, 25);
}

// An even grey through the Bayer matrix repeats every 8 samples both ways. At 300 and 600 dpi
// each sample is one dot (two) of the device, so the printed pattern repeats every 8 dots (16)
// across the whole picture: no column or row printed twice.
TEST_F(PostScriptRenderTest, BayerPictureKeepsItsPeriodOnTheDevicesDots) {
    for (uint16_t y = 0; y < 720; ++y) {
        bench_.put_line(y, std::vector<uint8_t>(576, 100));
    }
    Printed p = print_grey_lines(576, 720, DITHER_BAYER);
    end_page(run(), 0);
    for (int dpi : {300, 600}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        std::vector<Pgm> pages =
            render_postscript(bench_.printed(), "period_" + std::to_string(dpi), dpi,
                              "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA");
        ASSERT_EQ(pages.size(), 1u);
        const Pgm& page = pages[0];
        double scale = dpi / 72.0;
        int period = 8 * dpi / 300;
        // The picture's dots inside the frame's rules.
        double x = grid().frame_positions[p.frame][0], y = grid().frame_positions[p.frame][1];
        int left = static_cast<int>(x * scale) + 4;
        int right = static_cast<int>((x + 576 * 0.24) * scale) - 4;
        int top = page.height - static_cast<int>((y + 720 * 0.24) * scale) + 4;
        int bottom = page.height - static_cast<int>(y * scale) - 4;
        long across = 0, down = 0, black = 0, total = 0;
        for (int r = top; r + period < bottom; ++r) {
            for (int c = left; c + period < right; ++c, ++total) {
                across += page.black(c, r) != page.black(c + period, r);
                down += page.black(c, r) != page.black(c, r + period);
                black += page.black(c, r);
            }
        }
        EXPECT_EQ(across, 0) << "columns out of step";
        EXPECT_EQ(down, 0) << "rows out of step";
        EXPECT_NEAR(static_cast<double>(black) / total, 1 - 25 / 64.0, 0.01);
    }
}

}  // namespace
}  // namespace pxr
