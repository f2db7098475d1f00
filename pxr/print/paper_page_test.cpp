// Full catalogue pages on A4 as the printers show them: the LaserJet stream rebuilt by the
// tests' PCL page reader on a printer whose own paper is Letter (so the job must choose A4
// itself), the PostScript text rendered by Ghostscript on a fixed A4 medium. Every frame's four
// rules, both label lines and the page number lie whole on the sheet, at least 1/6 inch from
// its edges, and the page is centred.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "pxr/print/acquire.h"
#include "pxr/print/laserjet.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/postscript.h"
#include "pxr/print/print_test_support.h"

namespace pxr {
namespace {

using testing_support::ghostscript_available;
using testing_support::ink_in;
using testing_support::InkBox;
using testing_support::PCL_A4;
using testing_support::PCL_LETTER;
using testing_support::Pgm;
using testing_support::PrintBench;
using testing_support::read_pcl;
using testing_support::render_postscript;
using testing_support::resources_with_label_font;

constexpr int SIXTH_INCH_DOTS = 50;
constexpr double RESOLUTION = 72 * DOTS_PER_POINT;  // one PostScript dot, one pixel
// A folder whose name fills the second label line.
const char* const LONG_FOLDER_HOST = "PICTURES/HOLIDAYS/SUMMER90/BEACH1.DAY";
const char* const LONG_FOLDER = "\\PICTURES\\HOLIDAYS\\SUMMER90\\BEACH1.DAY";

// Margins of the ink to the sheet's edges, in dots.
struct Margins {
    int left, right, top, bottom;
};

void expect_centred_with_margin(const Margins& m, int tolerance) {
    EXPECT_GE(m.left, SIXTH_INCH_DOTS);
    EXPECT_GE(m.right, SIXTH_INCH_DOTS);
    EXPECT_GE(m.top, SIXTH_INCH_DOTS);
    EXPECT_GE(m.bottom, SIXTH_INCH_DOTS);
    EXPECT_LE(std::abs(m.left - m.right), tolerance) << m.left << " " << m.right;
    EXPECT_LE(std::abs(m.top - m.bottom), tolerance) << m.top << " " << m.bottom;
}

// A full grid of frame-sized 1-bit pictures with detailed labels and the page number.
class A4PageTest : public ::testing::TestWithParam<uint16_t> {
  protected:
    void SetUp() override {
        if (!bench_.resources_ready()) {
            GTEST_SKIP() << "resource file access not available";
        }
        bench_.tp.paper.size = PAPER_A4;
        config().orientation = GetParam();
        config().detailed_names = 1;
        config().page_numbers = 1;
        bench_.tp.write_host_file(std::string(LONG_FOLDER_HOST) + "/A.GIF", "");
        ASSERT_TRUE(bench_.tp.files->change_directory(LONG_FOLDER).ok);
    }
    PrintRun& run() { return bench_.run; }
    PageState& page_state() { return bench_.run.page; }

    void start(uint16_t printer) {
        config().printer_type = printer;
        bench_.begin_run();
        ASSERT_TRUE(bench_.allocate_store(static_cast<uint16_t>((page_state().frame_width + 7) / 8),
                                          page_state().frame_height));
        std::vector<uint8_t> line((page_state().frame_width + 7) / 8, 0xFF);
        for (uint16_t y = 0; y < page_state().frame_height; ++y) {
            for (uint16_t x = 0; x < page_state().frame_width; ++x) {
                bool dot = (x + 3 * y) % 11 == 0;
                line[x / 8] = static_cast<uint8_t>(dot ? line[x / 8] & ~(0x80 >> (x % 8))
                                                       : line[x / 8] | (0x80 >> (x % 8)));
            }
            bench_.put_line(y, line);
        }
    }

    // Prints the whole page, which then ends by itself.
    void print_page() {
        run().language->download_fonts(run());
        for (int k = 0; k < page_state().frames_per_page; ++k) {
            ImageInfo info{};
            info.width = page_state().frame_width;
            info.height = page_state().frame_height;
            info.bits_per_pixel = 1;
            run().image.image_width = 1000;
            run().image.image_height = 700;
            run().image.image_bits = run().image.image_colour_bits = 24;
            char name[16];
            std::snprintf(name, sizeof name, "PHOTO%02d.JPG", k);
            ASSERT_EQ(output_picture(run(), info, name, page_state().frames_per_page), RESULT_OK);
        }
        ASSERT_EQ(page_state().page_number, 1);
        end_job_output(run());
    }

    uint16_t expected_frames() const { return GetParam() == ORIENT_PORTRAIT ? 16 : 15; }

    PrintBench bench_{resources_with_label_font()};
};

TEST_P(A4PageTest, LaserJetPageFitsTheSheet) {
    start(PRINTER_LASERJET);
    ASSERT_EQ(page_state().frames_per_page, expected_frames());
    print_page();
    // The printer's own paper is Letter: the job has to choose A4 for its page.
    auto doc = read_pcl(bench_.printed(), PCL_LETTER);
    ASSERT_EQ(doc.errors, std::vector<std::string>{});  // no dot falls off the page
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto& page = doc.pages[0];
    ASSERT_STREQ(page.paper.name, PCL_A4.name);
    const int fw = page_state().frame_width, fh = page_state().frame_height;
    for (int k = 0; k < page_state().frames_per_page; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        int x = page_state().frame_positions[k][0], y = page_state().frame_positions[k][1];
        for (int d = -2; d <= fw + 1; ++d) {
            ASSERT_TRUE(page.black(x + d, y - 2) && page.black(x + d, y + fh + 1)) << d;
        }
        for (int d = -2; d <= fh + 1; ++d) {
            ASSERT_TRUE(page.black(x - 2, y + d) && page.black(x + fw + 1, y + d)) << d;
        }
        // Label lines on their baselines 20 and 44 dots under the frame; the first one's
        // capitals stand 6 dots clear of the bottom rule, as on the PostScript page.
        InkBox first = ink_in(page, x - 2, y + fh + 2, x + fw + 2, y + fh + 25);
        InkBox second = ink_in(page, x - 2, y + fh + 25, x + fw + 2, y + fh + 50);
        ASSERT_FALSE(first.empty() || second.empty());
        EXPECT_EQ(first.top, y + fh + 8);
        EXPECT_LE(second.bottom, y + fh + 48);  // clear of a next row's top rule
        EXPECT_LE(std::max(first.right, second.right), x + fw);
    }
    std::vector<std::string> texts;
    for (const auto& t : page.texts) {
        texts.push_back(t.text);
    }
    EXPECT_EQ(texts[0], "PHOTO00.JPG - 1000 by 700 - Infinite colours");
    EXPECT_EQ(texts[1], "Vol: NONE - C:\\PICTURES\\HOLIDAYS\\SUMMER90...");
    EXPECT_EQ(texts.back(), "P1");
    InkBox number = ink_in(page, page_state().page_number_x - 2, page_state().page_number_y - 20,
                           page_state().page_number_x + 40, page_state().page_number_y + 6);
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(number.bottom, page_state().page_number_y - 1);  // digits stand on the baseline

    InkBox all = ink_in(page, 0, 0, page.paper.width, page.paper.height);
    const auto& p = page.paper;
    expect_centred_with_margin(
        {p.left_on_sheet + all.left, p.sheet_width - (p.left_on_sheet + all.right + 1),
         p.top_on_sheet + all.top, p.sheet_height - (p.top_on_sheet + all.bottom + 1)},
        2);
}

// Share of the pixels along a rule (within a pixel of it) that are black.
double rule_share(const Pgm& page, int x0, int y0, int x1, int y1) {
    int hits = 0, total = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x, ++total) {
            bool near_black = false;
            for (int d = -1; d <= 1 && !near_black; ++d) {
                near_black = x0 == x1 ? page.black(x + d, y) : page.black(x, y + d);
            }
            hits += near_black;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(hits) / total;
}

TEST_P(A4PageTest, PostScriptPageFitsTheSheet) {
    if (!ghostscript_available()) {
        GTEST_SKIP() << "Ghostscript not installed";
    }
    start(PRINTER_POSTSCRIPT);
    ASSERT_EQ(page_state().frames_per_page, expected_frames());
    print_page();
    std::string name = GetParam() == ORIENT_PORTRAIT ? "a4_portrait" : "a4_landscape";
    std::string said;
    std::vector<Pgm> pages =
        render_postscript(bench_.printed(), name, RESOLUTION, "-sPAPERSIZE=a4 -dFIXEDMEDIA", &said);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(said, "");
    const Pgm& page = pages[0];
    auto column = [](double x) { return static_cast<int>(x * DOTS_PER_POINT); };
    auto row = [&](double y) { return page.height - static_cast<int>(y * DOTS_PER_POINT); };
    const int fw = static_cast<int>(page_state().frame_width / DOTS_PER_POINT);
    const int fh = static_cast<int>(page_state().frame_height / DOTS_PER_POINT);
    for (int k = 0; k < page_state().frames_per_page; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        int x = page_state().frame_positions[k][0], y = page_state().frame_positions[k][1];
        int left = column(x), right = column(x + fw + 0.96), top = row(y + fh), bottom = row(y);
        EXPECT_GT(rule_share(page, left + 2, top, right - 2, top), 0.97);
        EXPECT_GT(rule_share(page, left + 2, bottom, right - 2, bottom), 0.97);
        EXPECT_GT(rule_share(page, left, top + 2, left, bottom - 2), 0.97);
        EXPECT_GT(rule_share(page, right, top + 2, right, bottom - 2), 0.97);
        InkBox first = ink_in(page, left, bottom + 3, right + 40, row(y - 7.2));
        InkBox second = ink_in(page, left, row(y - 7.2), right + 40, row(y - 14));
        EXPECT_FALSE(first.empty() || second.empty());
    }
    InkBox number =
        ink_in(page, column(page_state().page_number_x - 1), row(page_state().page_number_y + 8),
               column(page_state().page_number_x + 12), row(page_state().page_number_y - 2));
    EXPECT_FALSE(number.empty());

    InkBox all = ink_in(page, 0, 0, page.width, page.height);
    // Frames stand on whole points: the two sides may differ by a point and a half.
    expect_centred_with_margin(
        {all.left, page.width - 1 - all.right, all.top, page.height - 1 - all.bottom},
        static_cast<int>(1.5 * DOTS_PER_POINT));
}

INSTANTIATE_TEST_SUITE_P(Orientations, A4PageTest,
                         ::testing::Values(ORIENT_PORTRAIT, ORIENT_LANDSCAPE),
                         [](const ::testing::TestParamInfo<uint16_t>& info) {
                             return info.param == ORIENT_PORTRAIT ? "Portrait" : "Landscape";
                         });

}  // namespace
}  // namespace pxr
