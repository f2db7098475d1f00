/*
 * Checks the page layout by driving it through a test bench and reading back what reached the
 * printer, the display, the keyboard and the sleep count. The first tests set config() or the
 * paper, call begin_run and compare the resulting frame grid; a second group checks the label
 * texts alone. PageTest then puts 1-bit pictures in the line store, sends them with output_picture
 * and looks at the raw bytes or at the page rebuilt by read_pcl. Its tests share one run, so
 * frame_index, page_number and page_has_content carry over from picture to picture within a test.
 */
#include "pxr/print/page_layout.h"

#include <gtest/gtest.h>

#include "platform/real_memory.h"
#include "pxr/print/acquire.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/printer_port.h"
#include "pxr/store/line_store.h"

namespace pxr {
namespace {

using testing_support::PrintBench;
using testing_support::read_pcl;
using testing_support::TestResource;

// Puts the escape byte in place of each '~', which keeps the expected printer commands legible. An
// expected text that passes through here therefore cannot contain a real tilde.
std::string esc(const std::string& s) {
    std::string out;
    for (char c : s) {
        out += c == '~' ? '\x1b' : c;
    }
    return out;
}

// The search resumes one byte after each hit, so overlapping matches count as well: "aa" is found
// twice in "aaa".
size_t count_of(const std::string& haystack, const std::string& needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

// Frames are numbered row by row, so the column is k % columns and the row k / columns. On the
// LaserJet portrait grid frame 6 has column 2 and row 1, which is (1193, 777).
TEST(LayoutTest, FourGrids) {
    struct Case {
        uint16_t printer, orientation;
        std::vector<int> xs, ys;
    };
    // LaserJet steps are the frame plus a gap: 576 + 18 = 594 across and 720 + 52 = 772 down.
    // PostScript positions are in points with y counted from the bottom of the sheet, so its rows
    // run from the largest y to the smallest.
    const Case cases[] = {
        {PRINTER_LASERJET, ORIENT_PORTRAIT, {5, 599, 1193, 1787}, {5, 777, 1549, 2321}},
        {PRINTER_LASERJET, ORIENT_LANDSCAPE, {417, 1075, 1733}, {5, 537, 1069, 1601, 2133}},
        {PRINTER_POSTSCRIPT, ORIENT_PORTRAIT, {20, 164, 308, 452}, {597, 410, 222, 35}},
        {PRINTER_POSTSCRIPT, ORIENT_LANDSCAPE, {116, 275, 435}, {655, 525, 395, 265, 135}},
    };
    for (const auto& c : cases) {
        // The bench lives inside the loop, so each case starts with a new one after the last is
        // gone. Settings go into config() before begin_run, because the page it returns is laid
        // out from them.
        PrintBench bench;
        config().printer_type = c.printer;
        config().orientation = c.orientation;
        const PageState& page = bench.begin_run().page;
        EXPECT_EQ(page.frame_width, c.orientation == ORIENT_PORTRAIT ? 576 : 640);
        EXPECT_EQ(page.frame_height, c.orientation == ORIENT_PORTRAIT ? 720 : 480);
        // Stops the test on a wrong count, since the loop below uses frames_per_page to index xs
        // and ys and a larger value would run past the end of ys.
        ASSERT_EQ(page.frames_per_page, c.xs.size() * c.ys.size()) << c.printer << c.orientation;
        for (size_t k = 0; k < page.frames_per_page; ++k) {
            EXPECT_EQ(page.frame_positions[k][0], c.xs[k % c.xs.size()]) << k;
            EXPECT_EQ(page.frame_positions[k][1], c.ys[k / c.xs.size()]) << k;
        }
    }
}

// Only portrait frames shrink on A4: four columns at 552 instead of 576 dots save 96 dots across,
// and 552 dots still fill whole bytes (69). Three landscape columns of 640 keep their size.
TEST(LayoutTest, OnA4PortraitFramesAreNarrowerAndTheGridsKeepTheirFrameCounts) {
    struct Case {
        uint16_t printer, orientation, width, height, frames;
    };
    const Case cases[] = {
        {PRINTER_LASERJET, ORIENT_PORTRAIT, 552, 720, 16},
        {PRINTER_LASERJET, ORIENT_LANDSCAPE, 640, 480, 15},
        {PRINTER_POSTSCRIPT, ORIENT_PORTRAIT, 552, 720, 16},
        {PRINTER_POSTSCRIPT, ORIENT_LANDSCAPE, 640, 480, 15},
    };
    for (const auto& c : cases) {
        PrintBench bench;
        bench.tp.paper.size = PAPER_A4;
        config().printer_type = c.printer;
        config().orientation = c.orientation;
        const PrintRun& run = bench.begin_run();
        EXPECT_EQ(run.settings.paper, PAPER_A4);
        EXPECT_EQ(run.page.frame_width, c.width);
        EXPECT_EQ(run.page.frame_height, c.height);
        EXPECT_EQ(run.page.frames_per_page, c.frames);
    }
}

// The text is the number of values the bits can hold, 2 to the power of bits, except that 24 bits
// give a word instead of a number.
TEST(LabelTextTest, ColoursByBitsPerPixel) {
    EXPECT_EQ(colours_text(24), "Infinite");
    EXPECT_EQ(colours_text(8), "256");
    EXPECT_EQ(colours_text(4), "16");
    EXPECT_EQ(colours_text(1), "2");
}

// Doubling comes before the cut, so the limit of 32 applies to the doubled text: 29 characters are
// kept and three dots added. Plain, those 29 reach the end of SUMMER90; doubled, three extra
// backslashes push the cut back to SUMME. The root keeps its closing backslash, while a folder has
// none.
TEST(LabelTextTest, DirectoryIsCutTo32WithDotsAndDoubledForPostScript) {
    PrintBench bench;
    if (!bench.resources_ready()) {
        GTEST_SKIP() << "file layer not available";
    }
    EXPECT_EQ(directory_text(false), "C:\\");
    EXPECT_EQ(directory_text(true), "C:\\\\");
    bench.tp.write_host_file("PICTURES/HOLIDAYS/SUMMER90/BEACH1.DAY/A.GIF", "");
    ASSERT_TRUE(bench.tp.files->change_directory("\\PICTURES\\HOLIDAYS\\SUMMER90\\BEACH1.DAY").ok);
    EXPECT_EQ(directory_text(false), "C:\\PICTURES\\HOLIDAYS\\SUMMER90...");  // 40 characters
    EXPECT_EQ(directory_text(true), "C:\\\\PICTURES\\\\HOLIDAYS\\\\SUMME...");
    ASSERT_TRUE(bench.tp.files->change_directory("\\PICTURES").ok);
    EXPECT_EQ(directory_text(true), "C:\\\\PICTURES");
}

TEST(LabelTextTest, DriveWithoutLabelPrintsNone) {
    PrintBench bench;
    if (!bench.resources_ready()) {
        GTEST_SKIP() << "file layer not available";
    }
    bench.tp.write_host_file("A.GIF", "");
    EXPECT_EQ(volume_label(), "NONE");
}

// A LaserJet page of 1-bit pictures in a portrait store.
class PageTest : public ::testing::Test {
  protected:
    // A portrait frame of 576 dots needs 576 / 8 = 72 bytes a line, and 720 lines. Without a store
    // the skip here keeps the test bodies from running.
    void SetUp() override {
        if (!bench_->allocate_store(72, 720)) {
            GTEST_SKIP() << "line store not available";
        }
    }

    // Both accessors go through bench_ at every call, so they stay right after a test has replaced
    // the bench. A reference kept across such a replacement would dangle.
    PrintRun& run() { return bench_->run; }
    PageState& page_state() { return bench_->run.page; }

    // A width x height picture whose pixel (x, y) is black when (x + y + seed) % 5 == 0.
    ImageInfo one_bit_picture(uint16_t width, uint16_t height, int seed) {
        // In the store a set bit is white, so a line starts as all ones and black dots are
        // cleared, highest bit first: x = 10 clears 0x20 in byte 1. The width must not exceed 576,
        // the dots that fit in the 72-byte line.
        for (uint16_t y = 0; y < height; ++y) {
            std::vector<uint8_t> line(72, 0xFF);
            for (uint16_t x = 0; x < width; ++x) {
                if ((x + y + seed) % 5 == 0) {
                    line[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
                }
            }
            bench_->put_line(y, line);
        }
        ImageInfo info{};
        info.width = width;
        info.height = height;
        info.bits_per_pixel = 1;
        // The labels take size and colours from run.image, while info describes the lines in the
        // store. Here the two agree; the test of detailed labels makes them differ on purpose.
        ImageState& image = run().image;
        image.image_width = width;
        image.image_height = height;
        image.image_bits = image.image_colour_bits = 1;
        return info;
    }

    // Gives each picture its own pattern through the seed, so that a picture in the wrong frame
    // shows. output_picture leaves images_printed to its caller; without the count here the "image
    // 16 of 20" text would not come out.
    uint16_t print(uint16_t width, uint16_t height, int seed = 0) {
        ImageInfo info = one_bit_picture(width, height, seed);
        uint16_t r = output_picture(run(), info, "PIC.PBM", 20);
        if (r == RESULT_OK) {
            ++page_state().images_printed;  // as the print job counts them
        }
        return r;
    }

    // Held by pointer so that a test can destroy the bench before it builds another with different
    // resources.
    std::unique_ptr<PrintBench> bench_ = std::make_unique<PrintBench>();
};

// Spells out the whole stream for one small picture: set-up, rows, end of raster graphics, four
// rules, label. A row of 100 dots takes 13 bytes, the last of them half used.
TEST_F(PageTest, HundredDotPictureIsSentByteForByte) {
    ImageInfo info = one_bit_picture(100, 2, 0);
    ASSERT_EQ(output_picture(run(), info, "NARROW.PBM", 1), RESULT_OK);
    std::string expected = esc("~&l2A~*t300R~*p5X~*p5Y~*r1A");  // the job chooses Letter first
    for (uint16_t y = 0; y < 2; ++y) {
        expected += esc("~*b13W");
        // Each byte is inverted because the store has white as 1 and the printer prints a dot for
        // 1. The four unused bits of byte 13 are ones in the store and so leave no ink.
        for (uint8_t b : bench_->get_line(y, 13)) {
            expected.push_back(static_cast<char>(~b & 0xFF));
        }
    }
    auto rule = [](int x, int y, int w, int h) {
        return esc("~*p" + std::to_string(x) + "X~*p" + std::to_string(y) + "Y~*c" +
                   std::to_string(w) + "A~*c" + std::to_string(h) + "B~*c100G~*c2P");
    };
    // The rules stand two dots outside the frame at (5, 5) and follow the full frame, not the
    // picture: left and top at 3, right at 5 + 576 + 1 = 582, bottom at 5 + 720 + 1 = 726, lengths
    // 576 + 4 and 720 + 4. The file name's baseline is 5 + 758 = 763.
    expected += esc("~*rB") + rule(3, 3, 580, 1) + rule(3, 726, 580, 1) + rule(3, 3, 1, 724) +
                rule(582, 3, 1, 724) + esc("~(sp10h12vsb3T~*p5x763YNARROW.PBM");
    EXPECT_EQ(bench_->printed(), expected);
    EXPECT_EQ(bench_->get_line(0, 13)[12] & 0x0F, 0x0F);  // padding of the store is white
    EXPECT_EQ(page_state().frame_index, 1);
    EXPECT_EQ(page_state().page_has_content, 1);
}

TEST_F(PageTest, SixteenthPictureEndsThePageWithItsCountdown) {
    run().settings.eject_delay = 3;
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(print(576, 720, i), RESULT_OK);
    }
    EXPECT_EQ(count_of(bench_->printed(), esc("~E")), 0u);
    EXPECT_EQ(bench_->tp.system.slept_ms, 0u);
    std::vector<uint32_t> slept_at_flush;
    // Records how long the run had slept when the port was flushed. A value of 0 shows that the
    // flush came before the countdown, which the final total of 3000 ms alone could not show.
    bench_->tp.printer.on_flush = [&] { slept_at_flush.push_back(bench_->tp.system.slept_ms); };
    ASSERT_EQ(print(300, 200, 15), RESULT_OK);
    EXPECT_EQ(bench_->printed().substr(bench_->printed().size() - 2), esc("~E"));
    EXPECT_EQ(bench_->tp.system.slept_ms, 3000u);
    // The page went out whole before the countdown began.
    EXPECT_EQ(bench_->tp.printer.flushes(), std::vector<size_t>{bench_->printed().size()});
    EXPECT_EQ(slept_at_flush, std::vector<uint32_t>{0});
    EXPECT_EQ(bench_->tp.display.text(1, 22, 27), "Waiting for page eject - 1 ");
    EXPECT_EQ(bench_->tp.display.text(1, 23, 43), "Printing PIC.PBM \xC4 image 16 of 20 on page 1");
    // page_number counts from 0 and has already moved on, whereas the display text above names the
    // page just printed, counted from 1.
    EXPECT_EQ(page_state().page_number, 1);
    EXPECT_EQ(page_state().frame_index, 0);
    EXPECT_EQ(page_state().page_has_content, 0);

    // Rebuilt, the page holds every picture inside its rules at its place in the grid.
    auto doc = read_pcl(bench_->printed());
    ASSERT_EQ(doc.errors, std::vector<std::string>{});
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_FALSE(doc.unfinished_has_content);
    const auto& page = doc.pages[0];
    // The seed of picture k was k, so the pattern identifies the picture. The last one is only 300
    // x 200, and the rest of its frame must be white. The steps of 3 and 7 share no factor with
    // the pattern's period of 5, so the samples still meet every phase of it.
    for (int k = 0; k < 16; ++k) {
        int fx = page_state().frame_positions[k][0], fy = page_state().frame_positions[k][1];
        int w = k == 15 ? 300 : 576, h = k == 15 ? 200 : 720;
        for (int y = 0; y < 720; y += 7) {
            for (int x = 0; x < 576; x += 3) {
                bool expected = x < w && y < h && (x + y + k) % 5 == 0;
                ASSERT_EQ(page.black(fx + x, fy + y), expected) << k << " " << x << "," << y;
            }
        }
        // From -2 to 577 are the 580 dots of a horizontal rule, corners included; -2 to 721 below
        // are the 724 of a vertical one.
        for (int d = -2; d <= 577; ++d) {
            ASSERT_TRUE(page.black(fx + d, fy - 2) && page.black(fx + d, fy + 721)) << k;
        }
        for (int d = -2; d <= 721; ++d) {
            ASSERT_TRUE(page.black(fx - 2, fy + d) && page.black(fx + 577, fy + d)) << k;
        }
        // One dot inside the corner and one dot outside the left rule must be blank, which pins
        // the rule to a thickness of one dot.
        EXPECT_FALSE(page.black(fx - 1, fy - 1) || page.black(fx - 3, fy + 10));
        ASSERT_EQ(page.texts[k].text, "PIC.PBM");
        EXPECT_EQ(page.texts[k].x, fx);
        EXPECT_EQ(page.texts[k].y, fy + 758);
    }
}

// The page still ends after its sixteenth picture; only the waiting falls away.
TEST_F(PageTest, NoCountdownWithEjectDelayZero) {
    run().settings.eject_delay = 0;
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(print(16, 16, i), RESULT_OK);
    }
    EXPECT_EQ(page_state().page_number, 1);
    EXPECT_EQ(bench_->tp.system.slept_ms, 0u);
}

TEST_F(PageTest, PartlyFilledPageEndsWithoutCountdownAndEmptyPagesSendNothing) {
    run().settings.eject_delay = 5;
    run().settings.page_numbers = 1;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(print(16, 16, i), RESULT_OK);
    }
    // The 0 suppresses the countdown although eject_delay is 5.
    end_page(run(), 0);
    EXPECT_EQ(page_state().page_number, 1);
    EXPECT_EQ(bench_->tp.system.slept_ms, 0u);
    // The page number is printed twice, two dots apart (2325 and 2327), which thickens its
    // strokes, and goes out just before the page is ejected.
    std::string tail = esc("~&l0O~(8X~*p2325x3085YP1~*p2327x3085YP1~E");
    EXPECT_EQ(bench_->printed().substr(bench_->printed().size() - tail.size()), tail);
    size_t before = bench_->printed().size();
    // An empty page sends no bytes, yet page_number still advances.
    end_page(run(), 0);
    EXPECT_EQ(page_state().page_number, 2);
    EXPECT_EQ(bench_->printed().size(), before);
}

TEST_F(PageTest, FailedPictureTakesNoFrame) {
    // The old bench is destroyed first; assigning the new one directly would have both alive for a
    // moment. The store is 576 bytes wide this time because an 8-bit picture takes a byte for each
    // pixel.
    bench_.reset();
    bench_ = std::make_unique<PrintBench>(std::vector<TestResource>{});  // no RMAP at all
    if (!bench_->allocate_store(576, 720)) {
        GTEST_SKIP() << "line store not available";
    }
    ASSERT_EQ(print(8, 8, 0), RESULT_OK);
    ImageInfo grey{};
    grey.width = 8;
    grey.height = 8;
    grey.bits_per_pixel = 8;
    size_t before = bench_->printed().size();
    // The 8-bit picture needs a tone table and fails before its first byte goes out, while 1-bit
    // pictures print without one. Frame and page state stay as the earlier picture left them, so
    // the next picture takes frame 1.
    EXPECT_EQ(output_picture(run(), grey, "GREY.GIF", 3), RESULT_NO_MEMORY);
    EXPECT_EQ(bench_->printed().size(), before);
    EXPECT_EQ(page_state().frame_index, 1);
    EXPECT_EQ(page_state().page_has_content, 1);
    ASSERT_EQ(print(8, 8, 0), RESULT_OK);
    EXPECT_EQ(page_state().frame_index, 2);
}

TEST_F(PageTest, EscDuringTheRowsAbandonsThePictureAndEndsItsRasterGraphics) {
    bench_->tp.keyboard.push_text("xy");  // two rows go out, Esc stops the third
    bench_->tp.keyboard.push_key(0x1B);
    EXPECT_EQ(print(576, 720), RESULT_ABORTED);
    EXPECT_EQ(page_state().frame_index, 0);
    EXPECT_EQ(page_state().page_has_content,
              1);  // its rows are on the page: the page must be ended
    std::string out = bench_->printed();
    EXPECT_EQ(count_of(out, esc("~*b72W")), 2u);
    EXPECT_EQ(out.substr(out.size() - 4), esc("~*rB"));  // no frame, no labels

    // The next picture takes the same frame and is drawn there in full.
    ASSERT_EQ(print(16, 16, 1), RESULT_OK);
    // The page has not been ended, so its dots are in doc.unfinished. Dot (3, 1) lies in a row the
    // abandoned picture did send, but was white there, (3 + 1) % 5 == 4, so its ink can only come
    // from the new picture.
    auto doc = read_pcl(bench_->printed());
    ASSERT_EQ(doc.errors, std::vector<std::string>{});
    EXPECT_TRUE(doc.unfinished.black(5 + 3, 5 + 1));  // (3 + 1 + 1) % 5 == 0
    EXPECT_FALSE(doc.unfinished.black(5 + 2, 5 + 1));
}

TEST_F(PageTest, EscAtABusyPrinterAbandonsThePicture) {
    // The first Esc abandons the picture once the printer takes its bytes again; a second Esc
    // at a printer that stays busy gives the job up.
    bench_->tp.printer.set_busy(true);
    bench_->tp.keyboard.push_key('x');
    bench_->tp.keyboard.push_key(0x1B);
    bench_->tp.keyboard.push_key(0x1B);
    EXPECT_EQ(print(576, 720), RESULT_ABORTED);
    EXPECT_TRUE(run().port.aborted);
    EXPECT_EQ(bench_->printed(), "");
    EXPECT_EQ(bench_->tp.keyboard.keys_left(), 0u);
    EXPECT_EQ(page_state().frame_index, 0);

    // The aborted state must not outlast its picture: with the printer ready again the next one
    // prints, in the frame that was never used up.
    bench_->tp.printer.set_busy(false);
    EXPECT_EQ(print(8, 8), RESULT_OK);  // the next picture clears the abandoned wait
    EXPECT_EQ(page_state().frame_index, 1);
}

TEST_F(PageTest, OneEscAtAPrinterThatStaysBusyGivesUpAtOnce) {
    bench_->tp.printer.set_busy(true);
    bench_->tp.keyboard.push_key(0x1B);
    EXPECT_EQ(print(576, 720), RESULT_ABORTED);
    EXPECT_TRUE(run().port.given_up);
    // With no second Esc the wait for the printer has to end by itself, within 100 ms of counted
    // sleep.
    EXPECT_LE(bench_->tp.system.slept_ms, 100u);
    EXPECT_EQ(bench_->printed(), "");
}

TEST_F(PageTest, APortThatFailsEndsThePictureAtOnceAndThePageWithoutCountdown) {
    run().settings.eject_delay = 3;
    // The failure falls among the rows: 27 bytes of set-up and six rows of 78 make 495, so byte
    // 500 is in the seventh row.
    bench_->tp.printer.fail_after(500, {PRINTER_FAULT_WRITE, "/dev/lp0", "Input/output error"});
    EXPECT_EQ(print(576, 720), RESULT_ABORTED);
    EXPECT_EQ(bench_->printed().size(), 500u);
    EXPECT_TRUE(run().port.failed);
    EXPECT_EQ(page_state().frame_index, 0);
    // A countdown is asked for here and eject_delay is 3, but after a failed port there is neither
    // a wait nor another byte, not even the page eject.
    end_page(run(), 1);
    EXPECT_EQ(bench_->tp.system.slept_ms, 0u);
    EXPECT_EQ(bench_->printed().size(), 500u);
}

// A stop signal reads as Esc at every poll; at a busy printer it abandons the picture as one
// Esc does, and a printer that takes nothing more is given up as soon.
TEST_F(PageTest, AStopAtABusyPrinterWaitsAsOneEscDoes) {
    bench_->tp.printer.set_busy(true);
    // 128 plus the signal number is the usual exit status of a process ended by a signal; 15 is
    // SIGTERM.
    bench_->tp.system.stop_status = 128 + 15;
    EXPECT_EQ(print(576, 720), RESULT_ABORTED);
    EXPECT_TRUE(run().port.given_up);
    EXPECT_LE(bench_->tp.system.slept_ms, 100u);
    bench_->tp.system.stop_status = -1;
}

TEST_F(PageTest, DetailedLabelsNameSizeColoursVolumeAndDirectory) {
    if (!bench_->resources_ready()) {
        GTEST_SKIP() << "file layer not available";
    }
    run().settings.detailed_names = 1;
    ImageInfo info = one_bit_picture(40, 30, 0);
    // The store holds 40 x 30 dots of 1 bit, but the label must show the 1000 by 700 and 24 bits
    // set here.
    run().image.image_width = 1000;
    run().image.image_height = 700;
    run().image.image_bits = run().image.image_colour_bits = 24;
    ASSERT_EQ(output_picture(run(), info, "BIG.JPG", 1), RESULT_OK);
    // The two baselines lie 20 and 44 dots under the frame: 5 + 720 + 20 = 745 and 5 + 720 + 44 =
    // 769.
    std::string labels = esc("~&l0O~(8X~*p5x745YBIG.JPG - 1000 by 700 - Infinite colours") +
                         esc("~*p5x769YVol: NONE - C:\\");
    std::string out = bench_->printed();
    EXPECT_EQ(out.substr(out.size() - labels.size()), labels);
}

}  // namespace
}  // namespace pxr
