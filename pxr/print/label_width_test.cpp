// Every label stays inside its frame: the longest names (255 bytes of the widest letter, of
// characters no label font has, a 120-character name) and folders, on both printers, both
// papers and both orientations, with and without details, measured on the printed page (the
// LaserJet stream rebuilt by the tests' PCL page reader, the PostScript rendered by
// Ghostscript).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "pxr/print/page_layout.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/printer_language.h"

namespace pxr {
namespace {

using testing_support::ghostscript_available;
using testing_support::ink_in;
using testing_support::InkBox;
using testing_support::PCL_LETTER;
using testing_support::PclPage;
using testing_support::Pgm;
using testing_support::PrintBench;
using testing_support::read_pcl;
using testing_support::render_postscript;
using testing_support::resources_with_label_font;

std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Host names: 251 capital Ws, 84 CJK characters (each a placeholder), a 120-character name of
// a phone's sort and a short one. The DOS labels: the widest 8.3 name.
const std::vector<std::string>& host_names() {
    static const std::vector<std::string> names = {
        repeated("W", 251) + ".jpg",
        repeated("\xE6\x9D\xB1", 84) + ".jpg",
        "PXL_20240612_101530123.MP " + repeated("holiday at the seaside ", 4) + "- copy (2).jpg",
        "cat.gif",
    };
    return names;
}
const char* const WIDEST_DOS_NAME = "WWWWWWWW.WWW";
const char* const WIDE_FOLDER = "WWWWWWWW/WWWWWWWW/WWWWWWWW/WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";

// (printer, paper, orientation, detailed, DOS labels)
using LabelCase = std::tuple<uint16_t, uint16_t, uint16_t, bool, bool>;

std::string case_name(const LabelCase& c) {
    auto [printer, paper, orientation, detailed, dos] = c;
    return std::string(printer == PRINTER_POSTSCRIPT ? "PostScript" : "LaserJet") +
           (paper == PAPER_A4 ? "A4" : "Letter") +
           (orientation == ORIENT_PORTRAIT ? "Portrait" : "Landscape") +
           (detailed ? "Detailed" : "Names") + (dos ? "Dos" : "Host");
}

class LabelWidthTest : public ::testing::TestWithParam<LabelCase> {
  protected:
    void SetUp() override {
        if (!bench_.resources_ready()) {
            GTEST_SKIP() << "resource file access not available";
        }
        auto [printer, paper, orientation, detailed, dos] = GetParam();
        if (printer == PRINTER_POSTSCRIPT && !ghostscript_available()) {
            GTEST_SKIP() << "Ghostscript not installed";
        }
        bench_.tp.paper.size = paper;
        config().printer_type = printer;
        config().orientation = orientation;
        config().detailed_names = detailed ? 1 : 0;
        if (!dos) {
            bench_.tp.system.env.erase("PXR_LABELS");
        }
        for (const std::string& name :
             dos ? std::vector<std::string>{WIDEST_DOS_NAME} : host_names()) {
            bench_.tp.write_host_file(std::string(WIDE_FOLDER) + "/" + name, "");
        }
        ASSERT_TRUE(bench_.tp.files->change_directory(WIDE_FOLDER).ok);
        bench_.begin_run();
        PageState& page = bench_.run.page;
        ASSERT_TRUE(bench_.allocate_store(static_cast<uint16_t>((page.frame_width + 7) / 8), 8));
        for (uint16_t y = 0; y < 8; ++y) {
            bench_.put_line(y, std::vector<uint8_t>((page.frame_width + 7) / 8, 0x00));
        }
    }

    // The DOS names of the files of the current directory, in the file layer's order.
    std::vector<std::string> listed_names() {
        std::vector<std::string> names;
        DosFindResult found;
        uint32_t id = 0;
        for (bool more = platform().files->find_first("*.*", 0, &found, &id); more;
             more = platform().files->find_next(id, &found)) {
            names.emplace_back(found.file_name);
        }
        platform().files->find_close(id);
        return names;
    }

    // One picture, eight rows high, per file, with the largest sizes a label can carry: each
    // in the first frame of a row of its own, so that nothing else stands right of its labels.
    void print_pictures() {
        PrintRun& run = bench_.run;
        run.language->download_fonts(run);
        names_ = listed_names();
        ASSERT_FALSE(names_.empty());
        int columns = 1;
        while (run.page.frame_positions[columns][1] == run.page.frame_positions[0][1]) {
            ++columns;
        }
        for (size_t r = 0; r < names_.size(); ++r) {
            const std::string& name = names_[r];
            first_frames_.push_back(static_cast<uint16_t>(r * columns));
            run.page.frame_index = first_frames_.back();
            ImageInfo info{};
            info.width = run.page.frame_width;
            info.height = 8;
            info.bits_per_pixel = 1;
            run.image.image_width = run.image.image_height = 65535;
            run.image.image_bits = run.image.image_colour_bits = 24;
            ASSERT_EQ(output_picture(run, info, name.c_str(), 4), RESULT_OK);
        }
        end_job_output(run);
    }

    PrintBench bench_{resources_with_label_font()};
    std::vector<std::string> names_;
    std::vector<uint16_t> first_frames_;
};

TEST_P(LabelWidthTest, EveryLabelStaysInsideItsFrame) {
    print_pictures();
    const PageState& page = bench_.run.page;
    const int fw = page.frame_width, fh = page.frame_height;
    bool detailed = std::get<3>(GetParam());
    if (std::get<0>(GetParam()) == PRINTER_LASERJET) {
        auto doc = read_pcl(bench_.printed(), PCL_LETTER);
        ASSERT_EQ(doc.errors, std::vector<std::string>{});
        ASSERT_EQ(doc.pages.size(), 1u);
        const PclPage& sheet = doc.pages[0];
        for (size_t i = 0; i < names_.size(); ++i) {
            SCOPED_TRACE(names_[i]);
            int x = page.frame_positions[first_frames_[i]][0];
            int y = page.frame_positions[first_frames_[i]][1];
            if (detailed) {
                // The labels' ink from the frame's left edge to the sheet's right edge.
                InkBox ink = ink_in(sheet, x, y + fh + 2, sheet.paper.width, y + fh + 50);
                EXPECT_LE(ink.right, x + fw) << "past the frame's right rule";
                if (names_[i] != "CAT.GIF") {
                    EXPECT_GE(ink.right, x + fw * 3 / 5) << "a long label should use its room";
                }
            }
        }
        // The fixed-pitch font is not drawn by the reader: its texts end 30 dots a character on.
        for (const auto& text : sheet.texts) {
            if (text.font < 0) {
                EXPECT_EQ(text.x, page.frame_positions[0][0]);
                EXPECT_LE(30 * static_cast<int>(text.text.size()), fw) << text.text;
            }
        }
        return;
    }
    std::string said;
    uint16_t paper = std::get<1>(GetParam());
    std::vector<Pgm> sheets = render_postscript(
        bench_.printed(), "label_width_" + case_name(GetParam()), 72 * DOTS_PER_POINT,
        paper == PAPER_A4 ? "-sPAPERSIZE=a4 -dFIXEDMEDIA" : "-sPAPERSIZE=letter -dFIXEDMEDIA",
        &said);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(said, "");
    const Pgm& sheet = sheets[0];
    auto column = [](double x) { return static_cast<int>(x * DOTS_PER_POINT); };
    auto row = [&](double y) { return sheet.height - static_cast<int>(y * DOTS_PER_POINT); };
    const double fw_points = static_cast<int>(fw / DOTS_PER_POINT);
    for (size_t i = 0; i < names_.size(); ++i) {
        SCOPED_TRACE(names_[i]);
        int x = page.frame_positions[first_frames_[i]][0];
        int y = page.frame_positions[first_frames_[i]][1];
        InkBox ink = ink_in(sheet, column(x) + 1, row(y) + 2, sheet.width, row(y - 15));
        EXPECT_LE(ink.right, column(x + fw_points + 0.96)) << "past the frame's right edge";
        if (names_[i] != "CAT.GIF" && (detailed || !std::get<4>(GetParam()))) {
            EXPECT_GE(ink.right, column(x + fw_points * 3 / 5))
                << "a long label should use its room";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, LabelWidthTest,
                         ::testing::Combine(::testing::Values(PRINTER_LASERJET, PRINTER_POSTSCRIPT),
                                            ::testing::Values(PAPER_LETTER, PAPER_A4),
                                            ::testing::Values(ORIENT_PORTRAIT, ORIENT_LANDSCAPE),
                                            ::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<LabelCase>& info) {
                             return case_name(info.param);
                         });

}  // namespace
}  // namespace pxr
