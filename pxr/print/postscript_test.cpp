/*
 * Checks the PostScript sent to the printer, mostly as exact text, by reading back what the bench
 * collected. The first tests call the number, escape, frame, label and page-end routines directly,
 * so no job header appears in their output. The picture tests fill the bench's line store with
 * known rows, print through output_picture and compare what follows the header and first page
 * comment. Settings in config() are made after a bench is built and before begin_run, and an old
 * bench has to be gone before the next is created.
 */
#include "pxr/print/postscript.h"

#include <gtest/gtest.h>

#include "pxr/print/acquire.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/printer_port.h"
#include "pxr/print/remap_dither.h"

namespace pxr {
namespace {

using testing_support::identity_table;
using testing_support::PrintBench;
using testing_support::TestResource;

// The first value is the base of a 404-row picture in a 720-row frame: the 316 missing rows at
// 4.16 dots a point make 75.961538 points, added to the frame's bottom at 597. Whole numbers carry
// their six zeros too.
TEST(PostScriptTextTest, NumbersHaveSixDecimals) {
    EXPECT_EQ(postscript_number(597 + 316 / DOTS_PER_POINT), "672.961538");
    EXPECT_EQ(postscript_number(576 / DOTS_PER_POINT), "138.461538");
    EXPECT_EQ(postscript_number(404 / DOTS_PER_POINT), "97.115385");
    EXPECT_EQ(postscript_number(20), "20.000000");
    EXPECT_EQ(postscript_number(158 + 0.96), "158.960000");
}

// With false a backslash is doubled as well; with true the pair after the drive stays a pair and
// only the parentheses gain a backslash.
TEST(PostScriptTextTest, LabelTextsCannotEndTheStringEarly) {
    EXPECT_EQ(postscript_escape("A(B).GIF", false), "A\\(B\\).GIF");
    EXPECT_EQ(postscript_escape("X\\Y)", false), "X\\\\Y\\)");
    EXPECT_EQ(postscript_escape("C:\\\\(1)", true), "C:\\\\\\(1\\)");
}

// The right edge passed as 158 comes out as 158.96, while the other three edges keep their values.
TEST(PostScriptTextTest, FrameGetsTheExtraPointOnTheRightEdgeOnly) {
    PrintBench bench;
    postscript_draw_frame(bench.run, 20, 597, 158, 770);
    EXPECT_EQ(bench.printed(),
              "\r\n.1 setlinewidth 0 setgray newpath\r\n"
              "20.000000 597.000000 moveto\r\n"
              "158.960000 597.000000 lineto\r\n"
              "158.960000 770.000000 lineto\r\n"
              "20.000000 770.000000 lineto\r\n"
              "20.000000 597.000000 lineto\r\n"
              "closepath stroke\r\n");
}

TEST(PostScriptTextTest, PageEndWithAndWithoutNumber) {
    const std::pair<uint16_t, std::string> cases[] = {
        {1,
         "/Helvetica-Bold findfont 6 scalefont setfont\r\n0 setgray\r\n"
         "560 16 moveto (P2) show\n\r\nshowpage\r\n"},
        {0, "\r\nshowpage\r\n"},
    };
    // A new bench for each case keeps the first case's text out of the second comparison.
    for (const auto& [numbers, expected] : cases) {
        PrintBench bench;
        config().printer_type = PRINTER_POSTSCRIPT;
        config().page_numbers = numbers;
        postscript_end_page(bench.begin_run(), 2);
        EXPECT_EQ(bench.printed(), expected);
    }
}

// The detailed lines stand 6 and 12 points below 597, the single name 9 below 410. The directory
// goes in with its backslash already doubled and must come out with the same pair.
TEST(PostScriptTextTest, LabelsInBothForms) {
    PictureLabels labels{true, "A(1).GIF", 320, 200, "256", "colours", "Vol", "DISK", "C:\\\\P(2)"};
    {
        PrintBench bench;
        postscript_labels(bench.run, 20, 597, labels);
        EXPECT_EQ(bench.printed(),
                  "\r\n/Helvetica findfont 6 scalefont setfont\r\n0 setgray\r\n"
                  "20 591 moveto (A\\(1\\).GIF - 320 by 200 - 256 colours) show\n"
                  "20 585 moveto (Vol: DISK - C:\\\\P\\(2\\)) show\n");
    }
    {
        PrintBench bench;
        labels.detailed = false;
        postscript_labels(bench.run, 164, 410, labels);
        EXPECT_EQ(bench.printed(),
                  "\r\n/Courier findfont 12 scalefont setfont\r\n0 setgray\r\n"
                  "164 401 moveto (A\\(1\\).GIF) show\n");
    }
}

// PostScript pictures through output_picture, in the first portrait frame.
class PostScriptPictureTest : public ::testing::Test {
  protected:
    void SetUp() override { start(PrintBench::default_resources()); }

    // A test may call this again for other resources. That discards the bench made by SetUp, so
    // the dither method and the picture's rows have to be set afterwards.
    void start(const std::vector<TestResource>& resources) {
        // Assigning alone would construct the new bench while the old one still existed.
        bench_.reset();  // one test platform at a time
        bench_ = std::make_unique<PrintBench>(resources);
        config().printer_type = PRINTER_POSTSCRIPT;
        bench_->begin_run();
        if (!bench_->allocate_store(576, 720)) {
            GTEST_SKIP() << "line store not available";
        }
    }

    PrintRun& run() { return bench_->run; }

    // Fills full 576-byte rows whatever the width: byte x of row y is x * 7 + y, modulo 256. An
    // 8-bit picture reads these as samples, a 1-bit one as eight packed pixels each.
    ImageInfo picture(uint16_t width, uint16_t height, uint16_t bits) {
        for (uint16_t y = 0; y < height; ++y) {
            std::vector<uint8_t> line(576);
            for (size_t x = 0; x < line.size(); ++x) {
                line[x] = static_cast<uint8_t>(x * 7 + y);
            }
            bench_->put_line(y, line);
        }
        ImageInfo info{};
        info.width = width;
        info.height = height;
        info.bits_per_pixel = bits;
        // The run keeps its own copy of the size and depth, which has to agree with the returned
        // info.
        run().image.image_width = width;
        run().image.image_height = height;
        run().image.image_bits = run().image.image_colour_bits = bits;
        return info;
    }

    // What follows the job's header and its first page comment.
    std::string body() const {
        // Fits only a bench whose output opens with a Letter job; the header length is cut off the
        // front of everything printed so far.
        std::string out = bench_->printed();
        std::string start = postscript_job_header(PAPER_LETTER) + "%%Page: 1 1\r\n";
        EXPECT_EQ(out.rfind(start, 0), 0u);
        return out.substr(start.size());
    }

    std::unique_ptr<PrintBench> bench_;
};

// Breaks the line after every 17 bytes, counted through the whole picture and not restarted at
// each row. A last group of exactly 17 gets its break too.
std::string hex_of(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<uint8_t>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
        if ((i + 1) % 17 == 0) {
            out += "\r\n";
        }
    }
    return out;
}

TEST_F(PostScriptPictureTest, ScaledPictureOf576By404MatchesTheWorkedExample) {
    ImageInfo info = picture(576, 404, 1);
    ASSERT_EQ(output_picture(run(), info, "WIDE.GIF", 1), RESULT_OK);
    std::string samples;
    for (uint16_t y = 0; y < 404; ++y) {
        auto line = bench_->get_line(y, 72);
        samples.append(line.begin(), line.end());
    }
    ASSERT_EQ(samples.size(), 29088u);
    std::string hex = hex_of(samples);
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 1711);
    EXPECT_EQ(hex.substr(hex.size() - 4), "\r\n" + hex_of(samples.substr(29087)));
    EXPECT_EQ(body(),
              "\r\ngsave\r\n/picstr 72 string def\r\n"
              "/dopic {\r\ngsave 576 404 1\r\n[576 0 0 404 neg 0 404]\r\n"
              "{currentfile picstr readhexstring pop}\r\nimage grestore } def\r\n"
              "20 672.961538 translate 138.240000 96.960000 scale\r\ndopic\r\n" +
                  hex +
                  "\r\ngrestore\r\n"
                  "\r\n.1 setlinewidth 0 setgray newpath\r\n"
                  "20.000000 597.000000 moveto\r\n158.960000 597.000000 lineto\r\n"
                  "158.960000 770.000000 lineto\r\n20.000000 770.000000 lineto\r\n"
                  "20.000000 597.000000 lineto\r\nclosepath stroke\r\n"
                  "\r\n/Courier findfont 12 scalefont setfont\r\n0 setgray\r\n"
                  "20 588 moveto (WIDE.GIF) show\n");
}

// With all 720 rows present nothing is missing below, so the base stays at 597. A row of 100
// pixels needs 12.5 bytes, rounded up to 13.
TEST_F(PostScriptPictureTest, FullHeightPictureIsNotRaised) {
    ImageInfo info = picture(100, 720, 1);
    ASSERT_EQ(output_picture(run(), info, "TALL.PBM", 1), RESULT_OK);
    EXPECT_NE(body().find("/picstr 13 string def\r\n"), std::string::npos);
    EXPECT_NE(body().find("20 597.000000 translate 24.000000 172.800000 scale\r\n"),
              std::string::npos);
}

// An inverting table tells remapped samples from raw ones: 0, 7, 14 must arrive as FF, F8, F1.
TEST_F(PostScriptPictureTest, HalftoneSendsRemappedEightBitSamples) {
    std::string invert(256, '\0');
    for (int g = 0; g < 256; ++g) {
        invert[g] = static_cast<char>(255 - g);
    }
    start({{"RMAP", 2, invert}});
    run().settings.dither_method = DITHER_HALFTONE;
    ImageInfo info = picture(3, 2, 8);
    ASSERT_EQ(output_picture(run(), info, "G.GIF", 1), RESULT_OK);
    EXPECT_NE(body().find("/picstr 3 string def\r\n/dopic {\r\ngsave 3 2 8\r\n"),
              std::string::npos);
    // Samples 0, 7, 14 and 1, 8, 15, each through the table.
    EXPECT_NE(body().find("dopic\r\nFFF8F1FEF7F0\r\ngrestore"), std::string::npos);
}

// Tables 1 and 3 are there but halftone needs number 2. The failure has to come before the first
// byte, so not even the job header is sent.
TEST_F(PostScriptPictureTest, HalftoneWithoutItsTableFails) {
    start({{"RMAP", 1, identity_table()}, {"RMAP", 3, identity_table()}});
    run().settings.dither_method = DITHER_HALFTONE;
    ImageInfo info = picture(3, 2, 8);
    EXPECT_EQ(output_picture(run(), info, "G.GIF", 1), RESULT_NO_MEMORY);
    EXPECT_EQ(bench_->printed(), "");
}

// Eight-bit input leaves as one bit a pixel, so 16 pixels take 2 bytes a row.
TEST_F(PostScriptPictureTest, OtherMethodsDitherToOneBitSamples) {
    run().settings.dither_method = DITHER_DIFFUSION;
    ImageInfo info = picture(16, 4, 8);
    ASSERT_EQ(output_picture(run(), info, "G.GIF", 1), RESULT_OK);
    EXPECT_NE(body().find("/picstr 2 string def\r\n/dopic {\r\ngsave 16 4 1\r\n"),
              std::string::npos);
}

// The image operator reads its data from the job itself, so a picture cut short would swallow the
// PostScript after it as samples. The missing rows are therefore sent as white.
TEST_F(PostScriptPictureTest, EscMidPictureCompletesItWithWhiteWithoutFrame) {
    ImageInfo info = picture(40, 30, 1);
    bench_->tp.keyboard.push_text("ab");  // two rows go out, Esc stops the third
    bench_->tp.keyboard.push_key(0x1B);
    EXPECT_EQ(output_picture(run(), info, "ESC.GIF", 1), RESULT_ABORTED);
    std::string out = body();
    // The 7 skips "dopic" and its line end; the earlier definition has a brace after the name and
    // does not match.
    size_t start = out.find("dopic\r\n") + 7;
    size_t end = out.find("\r\ngrestore\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string hex = out.substr(start, end - start);
    std::string digits;
    for (char c : hex) {
        if (c != '\r' && c != '\n') {
            digits += c;
        }
    }
    ASSERT_EQ(digits.size(), 30u * 5 * 2);
    // A row is 5 bytes or 10 digits: two real rows take 20, the other 28 are 280 digits of F,
    // white in a 1-bit image.
    EXPECT_EQ(digits.substr(20), std::string(280, 'F'));
    EXPECT_EQ(out.substr(end), "\r\ngrestore\r\n");  // nothing after it: no frame, no labels
    // The frame is not used up, so the index stays where it was.
    EXPECT_EQ(run().page.frame_index, 0);
    // What was sent of it is on the page, so the page is ended rather than drawn over.
    EXPECT_EQ(run().page.page_has_content, 1);
    end_page(run(), 0);
    EXPECT_EQ(bench_->printed().substr(bench_->printed().size() - 12), "\r\nshowpage\r\n");
}

// Two pictures share one header; only after printer_end_job does the next picture send another.
TEST_F(PostScriptPictureTest, EveryJobBeginsWithItsHeaderOnce) {
    ImageInfo info = picture(8, 8, 1);
    ASSERT_EQ(output_picture(run(), info, "A.GIF", 2), RESULT_OK);
    info = picture(8, 8, 1);
    ASSERT_EQ(output_picture(run(), info, "B.GIF", 2), RESULT_OK);
    std::string out = bench_->printed();
    EXPECT_EQ(out.rfind("%!PS-Adobe-3.0\r\n%%Creator: ", 0), 0u);
    EXPECT_EQ(out.find("%!PS", 1), std::string::npos);
    printer_end_job(run().port);
    info = picture(8, 8, 1);
    ASSERT_EQ(output_picture(run(), info, "C.GIF", 2), RESULT_OK);
    // Searching from the old end and finding the header right there shows that nothing was sent
    // before it.
    EXPECT_EQ(bench_->printed().find(postscript_job_header(PAPER_LETTER), out.size()), out.size());
    EXPECT_EQ(bench_->tp.printer.jobs_ended(), 1);
}

}  // namespace
}  // namespace pxr
