/*
 * Checks the LaserJet output byte for byte. Each case builds its own PrintBench, calls the
 * printing functions directly or through run.language, and compares what the bench's port received
 * with an expected string. Expected strings are written with a tilde for the escape character and
 * turned into real commands by esc. The frame test also has the bytes read back as a page, to
 * check which dots come out black.
 */
#include "pxr/print/laserjet.h"

#include <gtest/gtest.h>

#include "pxr/print/acquire.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/printer_port.h"
#include "pxr/services/message_table.h"

namespace pxr {
namespace {

using testing_support::PrintBench;
using testing_support::read_pcl;

// A tilde stands for the escape character, so expected texts cannot hold a real tilde. It also
// avoids \x1b running into a following hex digit, as in the reset command.
std::string esc(const std::string& s) {
    std::string out;
    for (char c : s) {
        out += c == '~' ? '\x1b' : c;
    }
    return out;
}

// Must repeat the command order of the rule function in laserjet.cpp, since the bytes are compared
// as a whole.
std::string rule(int x, int y, int w, int h) {
    return esc("~*p" + std::to_string(x) + "X~*p" + std::to_string(y) + "Y~*c" + std::to_string(w) +
               "A~*c" + std::to_string(h) + "B~*c100G~*c2P");
}

TEST(LaserJetTest, PortraitFrameAtFiveFiveIsRuledFromThreeThreeTo582By726) {
    PrintBench bench;
    // The width is 581 - 5 + 4 = 580, covering dots 3 to 582; the height is 725 - 5 + 4 = 724,
    // covering 3 to 726.
    laserjet_draw_frame(bench.run, 5, 5, 5 + 576, 5 + 720);
    EXPECT_EQ(bench.printed(), rule(3, 3, 580, 1) + rule(3, 726, 580, 1) + rule(3, 3, 1, 724) +
                                   rule(582, 3, 1, 724));
    auto doc = read_pcl(bench.printed());
    ASSERT_EQ(doc.errors, std::vector<std::string>{});
    // No page end was sent, so the dots are on the page still unfinished.
    const auto& page = doc.unfinished;
    for (int x = 3; x <= 582; ++x) {
        ASSERT_TRUE(page.black(x, 3) && page.black(x, 726)) << x;
    }
    for (int y = 3; y <= 726; ++y) {
        ASSERT_TRUE(page.black(3, y) && page.black(582, y)) << y;
    }
    // Three dots just outside the rules and one just inside the corner: the rules are one dot
    // thick and stop at the corners.
    EXPECT_FALSE(page.black(2, 3) || page.black(583, 3) || page.black(4, 4) || page.black(3, 727));
}

TEST(LaserJetTest, RowsAreSentInvertedWithTheirByteCount) {
    PrintBench bench;
    uint8_t row[13] = {0xFF, 0x00, 0x0F, 0xA5, 0, 0, 0, 0, 0, 0, 0, 0, 0xAF};
    laserjet_send_row(bench.run, row, 13);
    std::string expected = esc("~*b13W");
    for (uint8_t b : row) {
        // The complement is computed as an int, so the mask keeps its low byte.
        expected.push_back(static_cast<char>(~b & 0xFF));
    }
    EXPECT_EQ(bench.printed(), expected);
    // The last byte 0xAF ends in four set bits, the white padding; inverted it is 0x50, with those
    // bits clear.
    EXPECT_EQ(static_cast<uint8_t>(bench.printed().back()), 0x50);  // white padding goes out as 0
}

TEST(LaserJetTest, PageEndStrikesThePageNumberTwiceWhenAskedThenResets) {
    struct Case {
        uint16_t page_numbers;
        uint16_t page;
        std::string expected;
    };
    // The second strike stands at 2325 + 2 = 2327. Without page numbers the reset goes out alone.
    const Case cases[] = {
        {1, 3, esc("~&l0O~(8X~*p2325x3085YP3~*p2327x3085YP3~E")},
        {0, 3, esc("~E")},
    };
    for (const auto& c : cases) {
        PrintBench bench;
        bench.run.settings.page_numbers = c.page_numbers;
        laserjet_end_page(bench.run, c.page);
        EXPECT_EQ(bench.printed(), c.expected) << c.page_numbers;
    }
}

TEST(LaserJetTest, FontDownloadSendsTheResourceBetweenNumberAndPermanentCommands) {
    // The length is given because the text holds a zero byte, at which a plain literal would end
    // after 4 of the 10 characters.
    PrintBench bench({{"LJFT", 1, std::string("font\0bytes", 10)}});
    if (!bench.resources_ready()) {
        GTEST_SKIP() << "resource file access not available";
    }
    bench.run.language->download_fonts(bench.run);
    EXPECT_EQ(bench.printed(),
              esc("~&l2A~*c0F~*c8D") + std::string("font\0bytes", 10) + esc("~*c5F"));
}

// A reset brings back the printer's own paper, so every page of a job, the first one before
// the font download, begins by choosing its sheet.
TEST(LaserJetTest, EveryPageBeginsByChoosingItsPaper) {
    const std::pair<uint16_t, std::string> papers[] = {{PAPER_LETTER, esc("~&l2A")},
                                                       {PAPER_A4, esc("~&l26A")}};
    for (const auto& [paper, command] : papers) {
        PrintBench bench({{"LJFT", 1, "font"}});
        bench.tp.paper.size = paper;
        bench.begin_run();
        bench.run.language->download_fonts(bench.run);
        laserjet_begin_picture(bench.run, 5, 5);
        laserjet_end_raster(bench.run);
        // A second picture on the same page: no sheet command is expected before it, while the one
        // after the page end gets it again.
        laserjet_begin_picture(bench.run, 599, 5);
        laserjet_end_raster(bench.run);
        laserjet_end_page(bench.run, 1);
        laserjet_begin_picture(bench.run, 5, 5);
        laserjet_end_raster(bench.run);
        laserjet_end_page(bench.run, 2);
        const std::string picture = esc("~*t300R~*p5X~*p5Y~*r1A~*rB");
        EXPECT_EQ(bench.printed(), command + esc("~*c0F~*c8D") + "font" + esc("~*c5F") + picture +
                                       esc("~*t300R~*p599X~*p5Y~*r1A~*rB") + esc("~E") + command +
                                       picture + esc("~E"));
        printer_end_job(bench.run.port);
        // The bench keeps the bytes of the finished job, so only what follows this point is
        // compared.
        size_t before = bench.printed().size();
        laserjet_begin_picture(bench.run, 5,
                               5);  // a new job without a font: its first picture chooses
        EXPECT_EQ(bench.printed().substr(before), command + esc("~*t300R~*p5X~*p5Y~*r1A"));
    }
}

TEST(LaserJetTest, FontDownloadSendsNothingWithoutTheFontOrForPostScript) {
    {
        // Only number 1 of LJFT is looked for, so number 2 counts as missing and not even the
        // sheet command goes out.
        PrintBench bench({{"LJFT", 2, "other"}});
        bench.run.language->download_fonts(bench.run);
        EXPECT_EQ(bench.printed(), "");
    }
    {
        // Here the font is present, but the run's language is PostScript, whose own download step
        // sends nothing.
        PrintBench bench({{"LJFT", 1, "font"}});
        config().printer_type = PRINTER_POSTSCRIPT;
        bench.begin_run();
        bench.run.language->download_fonts(bench.run);
        EXPECT_EQ(bench.printed(), "");
    }
}

TEST(LaserJetTest, LabelLinesInBothForms) {
    // Baselines with details are 5 + 720 + 20 = 745 and 5 + 720 + 44 = 769; the name alone stands
    // at 777 + 720 + 38 = 1535.
    PictureLabels labels{true, "CAT.GIF", 320, 200, "256", "colours", "Vol", "PHOTOS", "C:\\PICS"};
    {
        PrintBench bench;
        laserjet_labels(bench.run, 5, 5, labels);
        EXPECT_EQ(bench.printed(), esc("~&l0O~(8X~*p5x745YCAT.GIF - 320 by 200 - 256 colours"
                                       "~*p5x769YVol: PHOTOS - C:\\PICS"));
    }
    {
        PrintBench bench;
        labels.detailed = false;
        laserjet_labels(bench.run, 599, 777, labels);
        EXPECT_EQ(bench.printed(), esc("~(sp10h12vsb3T~*p599x1535YCAT.GIF"));
    }
}

}  // namespace
}  // namespace pxr
