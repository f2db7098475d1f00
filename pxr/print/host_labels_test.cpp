// Labels of host names: the host file's name and folder in Latin-1 letters, on PostScript in
// re-encoded Helvetica and Courier (read back with Ghostscript's text output), on LaserJet in
// the soft font's Latin-1 and the fixed-pitch font's Roman-8; a placeholder for each character
// that no label font has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pxr/print/label_fonts.h"
#include "pxr/print/label_names.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/postscript.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/printer_language.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;
using testing_support::built_resources;
using testing_support::ghostscript_available;
using testing_support::PclDocument;
using testing_support::PrintBench;
using testing_support::read_pcl;
using testing_support::render_postscript;
using testing_support::resources_with_label_font;
using testing_support::TestResource;

const char* const PARIS = "\xC3\x89t\xC3\xA9 \xC3\xA0 Paris - 1.jpg";  // Été à Paris - 1.jpg
const char* const TOKYO = "\xE6\x9D\xB1\xE4\xBA\xAC.png";              // 東京.png

// What Ghostscript reads as the text of a PostScript job (UTF-8).
std::string ghostscript_text(const std::string& postscript, const std::string& name) {
    fs::path dir = fs::path(PXR_BUILD_DIR) / "ps_text" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "job.ps", std::ios::binary) << postscript;
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" +
                          (dir / "text.txt").string() + " " + (dir / "job.ps").string() + " > " +
                          (dir / "gs.log").string() + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "gs.log");
    std::stringstream text;
    text << std::ifstream(dir / "text.txt").rdbuf();
    return text.str();
}

TEST(HostLabelTest, PostScriptLabelTextsAreEscapedLatin1WithBoxes) {
    struct Case {
        std::string codes;
        const char* shown;
    } cases[] = {
        {"CAT.GIF", "(CAT.GIF) show"},
        {"\xC9t\xE9", "(\\311t\\351) show"},
        {"A(1)\\B", "(A\\(1\\)\\\\B) show"},
        {"\x80\x80.png", "6 pxrbox 6 pxrbox (.png) show"},
        {"a\x80z", "(a) show 6 pxrbox (z) show"},
        {"PXL\x85jpg", "(PXL\\205jpg) show"},
        {"", "() show"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(postscript_show_codes(c.codes, DETAIL_POINTS), c.shown) << c.shown;
    }
}

TEST(HostLabelTest, TheHomeFolderIsATilde) {
    struct Case {
        const char* folder;
        const char* home;
        const char* shown;
    } cases[] = {
        {"/home/me/Pictures/2024", "/home/me", "~/Pictures/2024"},
        {"/home/me", "/home/me/", "~"},
        {"/home/meg/Pictures", "/home/me", "/home/meg/Pictures"},
        {"/srv/photos", "/home/me", "/srv/photos"},
        {"/srv/photos", "/", "/srv/photos"},
        {"/srv/photos", "", "/srv/photos"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(with_home_as_tilde(c.folder, c.home), c.shown) << c.folder;
    }
}

// Three pictures of a folder below the home folder: an accented name, a name of characters no
// label font has, and an upper-case 8.3 name.
class HostLabelJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!bench_.resources_ready()) {
            GTEST_SKIP() << "resource file access not available";
        }
        bench_.tp.system.env.erase("PXR_LABELS");
        bench_.tp.system.env["HOME"] = bench_.tp.root();
        for (const char* name : {PARIS, TOKYO, "CAT.GIF"}) {
            bench_.tp.write_host_file(std::string("Photos 2024/") + name, "");
        }
        ASSERT_TRUE(bench_.tp.files->change_directory("PHOTOS~1").ok);
    }

    // Prints the three files, labelled as config() says, and returns the job.
    std::string print(uint16_t printer, bool detailed) {
        config().printer_type = printer;
        config().detailed_names = detailed ? 1 : 0;
        PrintRun& run = bench_.begin_run();
        EXPECT_TRUE(bench_.allocate_store(72, 4));
        for (uint16_t y = 0; y < 4; ++y) {
            bench_.put_line(y, std::vector<uint8_t>(72, 0x00));
        }
        run.language->download_fonts(run);
        size_t start = bench_.printed().size();
        for (const char* name : {"ETEAPA~1.JPG", "__~1.PNG", "CAT.GIF"}) {
            ImageInfo info{};
            info.width = 576;
            info.height = 4;
            info.bits_per_pixel = 1;
            run.image.image_width = 320;
            run.image.image_height = 200;
            run.image.image_bits = run.image.image_colour_bits = 8;
            EXPECT_EQ(output_picture(run, info, name, 3), RESULT_OK);
        }
        end_job_output(run);
        return bench_.printed().substr(start);
    }

    PrintBench bench_{resources_with_label_font()};
};

TEST_F(HostLabelJobTest, PostScriptLabelsNameTheHostFilesAndFolder) {
    if (!ghostscript_available()) {
        GTEST_SKIP() << "Ghostscript not installed";
    }
    std::string job = print(PRINTER_POSTSCRIPT, true);
    EXPECT_NE(job.find("PxrLatin1 32 [ /space"), std::string::npos);
    EXPECT_NE(job.find("/PxrHelvetica findfont 6 scalefont setfont"), std::string::npos);
    EXPECT_NE(job.find("moveto 6 pxrbox 6 pxrbox (.png - 320 by 200 - 256 colours) show"),
              std::string::npos);
    std::string text = ghostscript_text(job, "host_labels");
    for (const char* label : {"\xC3\x89t\xC3\xA9 \xC3\xA0 Paris - 1.jpg - 320 by 200 - 256 colours",
                              ".png - 320 by 200 - 256 colours",
                              "CAT.GIF - 320 by 200 - 256 colours", "Vol: NONE - ~/Photos 2024"}) {
        EXPECT_NE(text.find(label), std::string::npos) << label << " in\n" << text;
    }
    EXPECT_EQ(text.find("\xE2\x88\x92"), std::string::npos) << "a hyphen printed as a minus";
}

// An upper-case 8.3 host name prints as the DOS label does: the same text, and the same ink.
TEST_F(HostLabelJobTest, AnUpperCaseShortNamePrintsAsToday) {
    if (!ghostscript_available()) {
        GTEST_SKIP() << "Ghostscript not installed";
    }
    std::string host = print(PRINTER_POSTSCRIPT, false);
    bench_.tp.system.env["PXR_LABELS"] = "dos";
    std::string dos = print(PRINTER_POSTSCRIPT, false);
    const std::string shown = "308 588 moveto (CAT.GIF) show\n";
    ASSERT_NE(host.find(shown), std::string::npos);
    ASSERT_NE(dos.find(shown), std::string::npos);
    auto pages_host = render_postscript(host, "upper_case_host", 300, "-sPAPERSIZE=letter");
    auto pages_dos = render_postscript(dos, "upper_case_dos", 300, "-sPAPERSIZE=letter");
    ASSERT_EQ(pages_host.size(), 1u);
    ASSERT_EQ(pages_dos.size(), 1u);
    // The label under the third frame, from below its baseline up to the frame's bottom edge.
    int differing = 0, inked = 0;
    for (int y = (792 - 597) * 300 / 72; y < (792 - 585) * 300 / 72; ++y) {
        for (int x = 308 * 300 / 72; x < 450 * 300 / 72; ++x) {
            differing += pages_host[0].black(x, y) != pages_dos[0].black(x, y);
            inked += pages_dos[0].black(x, y);
        }
    }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(differing, 0);
}

TEST_F(HostLabelJobTest, LaserJetLabelsUseTheFontsLetters) {
    std::string detailed = print(PRINTER_LASERJET, true);
    EXPECT_NE(detailed.find("\x1b(8X"), std::string::npos);
    EXPECT_NE(detailed.find("\xC9t\xE9 \xE0 Paris - 1.jpg - 320 by 200 - 256 colours"),
              std::string::npos);
    EXPECT_NE(detailed.find("\xAD\xAD.png - 320 by 200 - 256 colours"), std::string::npos);
    std::string names = print(PRINTER_LASERJET, false);
    // Roman-8: E acute DCh, e acute C5h, a grave C8h; a solid box FCh for each CJK character.
    EXPECT_NE(names.find("\x1b(8U\x1b(sp10h12vsb3T\x1b*p5x763Y\xDCt\xC5 \xC8 Paris - 1.jpg"),
              std::string::npos);
    EXPECT_NE(names.find("\xFC\xFC.png"), std::string::npos);
    auto doc = read_pcl(detailed);
    EXPECT_EQ(doc.errors, std::vector<std::string>{});
}

// The soft font that the build makes carries the Latin-1 letters, an ellipsis at A0h and the
// placeholder box at ADh; the widths the labels measure are the ones its characters carry.
TEST(SoftFontTest, TheLabelFontCarriesLatin1) {
    std::string font;
    for (const TestResource& r : built_resources()) {
        if (r.type == "LJFT" && r.number == 1) {
            font = r.data;
        }
    }
    ASSERT_FALSE(font.empty());
    PclDocument doc = read_pcl("\x1b*c8D" + font);
    ASSERT_EQ(doc.errors, std::vector<std::string>{});
    const auto& glyphs = doc.fonts[8].glyphs;
    for (int code = 0x21; code <= 0xFF; ++code) {
        if (code < 0x7F || code >= 0xA0) {
            EXPECT_EQ(glyphs.count(code), 1u) << "character " << code;
        }
    }
    auto ink_rows = [&](int code) {
        const auto& g = glyphs.at(code);
        return std::make_pair(g.top, g.top - g.height);
    };
    EXPECT_GT(ink_rows(0xC9).first, ink_rows('E').first) << "E acute has its accent";
    EXPECT_EQ(glyphs.at(SOFT_FONT_ELLIPSIS).delta_x, 3 * glyphs.at('.').delta_x);
    const auto& box = glyphs.at(SOFT_FONT_PLACEHOLDER);
    EXPECT_EQ(box.top, glyphs.at('H').top);
    size_t stride = (box.width + 7) / 8;
    EXPECT_NE(box.rows[0], 0) << "top edge";
    EXPECT_EQ(box.rows[(box.height / 2) * stride] & 0x80, 0x80) << "left edge";
    EXPECT_EQ(
        box.rows[(box.height / 2) * stride + (box.width / 2) / 8] & (0x80 >> (box.width / 2 % 8)),
        0)
        << "hollow";

    SoftFontMetrics metrics = read_soft_font_metrics(reinterpret_cast<const uint8_t*>(font.data()),
                                                     static_cast<uint32_t>(font.size()));
    ASSERT_TRUE(metrics.known);
    for (const auto& [code, g] : glyphs) {
        EXPECT_EQ(metrics.advance[code], g.delta_x) << code;
        EXPECT_EQ(metrics.ink_right[code], g.left + g.width) << code;
    }
}

}  // namespace
}  // namespace pxr
