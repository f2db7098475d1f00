// PostScript jobs as documents by the structuring conventions: header comments closed, each
// page under its page comment, the page count in the trailer; checked by reading the text and
// with the real tools (Ghostscript, psselect, ps2pdf and pdfinfo).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pxr/print/acquire.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/postscript.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/printer_port.h"

namespace pxr {
namespace {

namespace fs = std::filesystem;
using testing_support::PrintBench;

std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

bool tool_available(const char* name) {
    return std::system(("command -v " + std::string(name) + " > /dev/null 2>&1").c_str()) == 0;
}

// Print runs of small 1-bit pictures in portrait PostScript with page numbers.
class PostScriptDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config().printer_type = PRINTER_POSTSCRIPT;
        config().page_numbers = 1;
        dir_ = fs::path(PXR_BUILD_DIR) / "ps_document" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (!bench_.allocate_store(2, 16)) {
            GTEST_SKIP() << "line store not available";
        }
        for (uint16_t y = 0; y < 16; ++y) {
            bench_.put_line(y, {static_cast<uint8_t>(0x0F ^ y), 0xF0});
        }
    }
    // One print run of count pictures, ended as the next run's start ends it.
    void run_of(int count) {
        PrintRun& run = bench_.begin_run();
        for (int i = 0; i < count; ++i) {
            ImageInfo info{};
            info.width = 16;
            info.height = 16;
            info.bits_per_pixel = 1;
            ASSERT_EQ(output_picture(run, info, "SMALL.PBM", static_cast<uint16_t>(count)),
                      RESULT_OK);
        }
        end_job_output(run);
        printer_end_job(run.port);
    }

    // Runs a shell command; its output (both streams) and whether it succeeded.
    bool run(const std::string& command, std::string* output) {
        fs::path log = dir_ / "command.log";
        int status = std::system((command + " > " + log.string() + " 2>&1").c_str());
        std::stringstream text;
        text << std::ifstream(log).rdbuf();
        *output = text.str();
        return status == 0;
    }

    std::string write(const std::string& name, const std::string& text) {
        fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    PrintBench bench_;
    fs::path dir_;
};

TEST_F(PostScriptDocumentTest, ThreePagesUnderTheirCommentsWithTheCountInTheTrailer) {
    run_of(33);  // 16 + 16 + 1
    std::string out = bench_.printed();
    std::string header = postscript_job_header(PAPER_LETTER);
    EXPECT_EQ(out.rfind(header, 0), 0u);
    EXPECT_NE(header.find("%%Pages: (atend)\r\n"), std::string::npos);
    EXPECT_NE(header.find("%%EndComments\r\n"), std::string::npos);
    EXPECT_NE(header.find("/PageSize [612 792]"), std::string::npos);
    EXPECT_EQ(lines_starting(out, "%%Page:"),
              (std::vector<std::string>{"%%Page: 1 1", "%%Page: 2 2", "%%Page: 3 3"}));
    // Each page comment opens its page: the first picture follows, and the page before it
    // has ended.
    for (const char* page : {"%%Page: 2 2\r\n", "%%Page: 3 3\r\n"}) {
        size_t at = out.find(page);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(out.substr(at - 12, 12), "\r\nshowpage\r\n");
        EXPECT_EQ(out.substr(at + std::string(page).size(), 8), "\r\ngsave\r");
    }
    std::string trailer = "\r\nshowpage\r\n%%Trailer\r\n%%Pages: 3\r\n%%EOF\r\n";
    EXPECT_EQ(out.substr(out.size() - trailer.size()), trailer);
}

TEST_F(PostScriptDocumentTest, AFileOfSeveralRunsHoldsOneWholeDocumentEach) {
    run_of(1);
    run_of(17);
    run_of(0);  // a run that prints nothing sends nothing
    std::string out = bench_.printed();
    EXPECT_EQ(lines_starting(out, "%!PS-Adobe-3.0").size(), 2u);
    EXPECT_EQ(lines_starting(out, "%%Pages:"),
              (std::vector<std::string>{"%%Pages: (atend)", "%%Pages: 1", "%%Pages: (atend)",
                                        "%%Pages: 2"}));
    EXPECT_EQ(lines_starting(out, "%%Page:"),
              (std::vector<std::string>{"%%Page: 1 1", "%%Page: 1 1", "%%Page: 2 2"}));
    size_t second = out.find("%!PS-Adobe-3.0", 1);
    EXPECT_EQ(out.substr(second - 7, 7), "%%EOF\r\n");
    EXPECT_EQ(bench_.tp.printer.jobs_ended(), 3);
}

TEST_F(PostScriptDocumentTest, OnA4TheJobAsksForA4) {
    bench_.tp.paper.size = PAPER_A4;
    run_of(1);
    std::string out = bench_.printed();
    EXPECT_EQ(out.rfind(postscript_job_header(PAPER_A4), 0), 0u);
    EXPECT_EQ(lines_starting(out, "%%DocumentMedia:"),
              std::vector<std::string>{"%%DocumentMedia: A4 595 842 0 () ()"});
    EXPECT_NE(out.find("/PageSize [595 842] put setpagedevice"), std::string::npos);
}

TEST_F(PostScriptDocumentTest, RealToolsReadTheDocument) {
    if (!tool_available("gs") || !tool_available("psselect") || !tool_available("ps2pdf") ||
        !tool_available("pdfinfo")) {
        GTEST_SKIP() << "Ghostscript, psutils or poppler-utils not installed";
    }
    run_of(33);
    std::string job = write("three.ps", bench_.printed());
    std::string said;
    // Ghostscript renders every page and has nothing to complain about.
    ASSERT_TRUE(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" +
                        (dir_ / "three.txt").string() + " " + job,
                    &said));
    EXPECT_EQ(said, "");
    // psselect picks the second page: one page, numbered P2.
    std::string second = (dir_ / "second.ps").string();
    ASSERT_TRUE(run("psselect -q -p2 " + job + " " + second, &said)) << said;
    ASSERT_TRUE(
        run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- " + second, &said));
    EXPECT_NE(said.find("P2"), std::string::npos) << said;
    EXPECT_EQ(said.find("P1"), std::string::npos) << said;
    EXPECT_EQ(said.find("P3"), std::string::npos) << said;
    std::string pdf = (dir_ / "second.pdf").string();
    ASSERT_TRUE(run("ps2pdf " + second + " " + pdf + " && pdfinfo " + pdf, &said)) << said;
    EXPECT_NE(said.find("\nPages:           1\n"), std::string::npos) << said;
    // ps2pdf makes as many PDF pages as the run printed, on the paper the job asked for.
    pdf = (dir_ / "three.pdf").string();
    ASSERT_TRUE(run("ps2pdf " + job + " " + pdf + " && pdfinfo " + pdf, &said)) << said;
    EXPECT_NE(said.find("\nPages:           3\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Page size:       612 x 792 pts (letter)"), std::string::npos) << said;
}

}  // namespace
}  // namespace pxr
