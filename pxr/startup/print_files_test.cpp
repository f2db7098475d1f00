// PXR --print through the program's own start: the built PXR.RES, the files named by host
// path, the pages compared with what F1 prints in the selector.
#include "pxr/startup/print_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "platform/testing/test_platform.h"
#include "pxr/print/read_ahead.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/startup/driver.h"
#include "pxr/startup/program_run_fixture.h"

namespace pxr {
namespace {

// A grey PGM of w x h whose rows run from `level` down.
std::string grey_pgm(int w, int h, int level) {
    std::string out = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y) {
        // Each row is one grey repeated w times, 3 more than the row above. The mask wraps it into
        // a byte: from level 90, row 56 gives 258, stored as 2.
        out.append(static_cast<size_t>(w), static_cast<char>((level + 3 * y) & 0xFF));
    }
    return out;
}

// The search resumes one character after each hit, so overlapping hits count: "aa" is found twice
// in "aaa".
size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// Every test runs the whole program against one tp: host files go in, and the printer's bytes,
// standard error and the exit status come out. Files and printed bytes outlive a run, so a test
// can compare several runs.
class PrintFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The built PXR.RES is copied byte for byte into the root of the test's drive C:, where
        // the program path set in reset() points.
        std::ifstream in(std::string(PXR_BUILD_DIR) + "/res/nodelay/PXR.RES", std::ios::binary);
        tp.write_host_file("PXR.RES", std::string(std::istreambuf_iterator<char>(in), {}));
        reset();
    }
    void TearDown() override { reset(); }

    void reset() {
        testing::reset_program_state();
        // Set after the reset, so that the path is in place for the run whatever the reset does to
        // the configuration.
        std::strcpy(config().program_path, "C:\\");
    }

    int run(std::vector<std::string> args) {
        reset();
        return testing::run_pxr_main(std::move(args));
    }

    // What F1 prints with every file of the folder tagged (A, F1, Esc, Y).
    std::string printed_by_f1(const std::string& folder, std::vector<std::string> switches) {
        // The current Platform is copied and only its keyboard replaced; the printer and files
        // stay those of tp, which the checks read.
        Platform p = platform();
        p.keyboard = &keys;
        set_platform(p);
        tp.files->change_directory(folder.c_str());
        // The keys are queued before the run, because run() returns only once the program has
        // ended.
        for (uint16_t key : {uint16_t{'A'}, KEY_F1, KEY_ESC, uint16_t{'Y'}}) {
            keys.push(key);
        }
        // The port's record grows from run to run; its size beforehand marks where this run's
        // bytes start.
        size_t before = tp.printer.bytes(0).size();
        EXPECT_EQ(run(switches), 0);
        tp.files->change_directory("C:\\");
        return tp.printer.bytes(0).substr(before);
    }

    std::string printed_by(std::vector<std::string> args, int status) {
        size_t before = tp.printer.bytes(0).size();
        EXPECT_EQ(run(args), status);
        return tp.printer.bytes(0).substr(before);
    }

    std::string path(const std::string& relative) const { return tp.host_path(relative); }

    TestPlatform tp;
    testing::QueuedKeys keys;
};

// The selector's output is the reference: the same files and switches through --print must give
// the same bytes, so a change to either path that alters the pages shows up here.
TEST_F(PrintFilesTest, TheFilesPrintAsF1PrintsThemTaggedInTheirFolder) {
    tp.write_host_file("PICS/A.PGM", grey_pgm(60, 40, 20));
    tp.write_host_file("PICS/B.PGM", grey_pgm(300, 200, 90));
    // A host name that is no 8.3 name: listed under its alias.
    tp.write_host_file("PICS/Été à Paris.pgm", grey_pgm(80, 120, 150));
    const std::vector<std::string> switches = {"/PSC", "/DTY", "/FIT"};
    std::string f1 = printed_by_f1("C:\\PICS", switches);
    // Each picture leaves one such line in the output. Three of them prove the reference holds all
    // the files, so that the comparison below means something.
    ASSERT_EQ(count_of(f1, "dopic\r\n"), 3u);
    // The F1 run went through the selector; clearing its output leaves the "Pixorel" check below
    // to judge the --print runs alone.
    tp.system.stdout_text.clear();
    std::vector<std::string> args = {"--print"};
    args.insert(args.end(), switches.begin(), switches.end());
    // The order must be the one in which F1 printed them, or the bytes would differ.
    for (const char* name : {"A.PGM", "B.PGM", "Été à Paris.pgm"}) {
        args.push_back(path(std::string("PICS/") + name));
    }
    for (const char* threads : {"1", "3"}) {  // read ahead or not, the same bytes
        SCOPED_TRACE(threads);
        tp.system.env["PXR_THREADS"] = threads;
        tp.system.stderr_text.clear();
        EXPECT_EQ(printed_by(args, 0), f1);
        // The alias in the third line comes from the long name with accents and blanks dropped,
        // cut to six letters and numbered: ETEAPA~1.
        EXPECT_EQ(tp.system.stderr_text,
                  "Successful print A.PGM \u2500 image 1 of 3 on page 1\n"
                  "Successful print B.PGM \u2500 image 2 of 3 on page 1\n"
                  "Successful print ETEAPA~1.PGM \u2500 image 3 of 3 on page 1\n"
                  "3 pictures on 1 page sent to LPT1.PRN\n");
    }
    EXPECT_EQ(tp.system.stdout_text.find("Pixorel"), std::string::npos) << "no exit screen";
    EXPECT_TRUE(tp.system.break_stops) << "Ctrl-C stops the work";
    EXPECT_FALSE(tp.display.active()) << "the terminal was never touched";
    // A handle of 0 shows that PXR.RES was closed again at the end of the run.
    EXPECT_EQ(resource_handle, 0);
}

// Folder ONE comes up twice with TWO between, so the files cannot be grouped by folder without
// breaking the order. The walk enters ONE, TWO and ONE again, each time announcing a single file.
TEST_F(PrintFilesTest, FilesOfSeveralFoldersAreOneRunInTheOrderGiven) {
    tp.write_host_file("ONE/A.PGM", grey_pgm(40, 40, 20));
    tp.write_host_file("TWO/B.PGM", grey_pgm(40, 40, 90));
    tp.write_host_file("ONE/C.PGM", grey_pgm(40, 40, 160));
    tp.system.env["PXR_THREADS"] = "3";
    tp.system.env["PXR_LABELS"] = "dos";  // each label's DOS folder text names its folder
    // The last path reaches ONE by a detour through dots; its label must still show the plain
    // folder.
    std::string printed = printed_by({"--print", "/PSC", "/DTY", path("ONE/C.PGM"),
                                      path("TWO/B.PGM"), path("ONE/./../ONE/A.PGM")},
                                     0);
    EXPECT_EQ(count_of(printed, "%%Page:"), 1u);
    size_t c = printed.find("(C.PGM - ");
    size_t b = printed.find("(B.PGM - ");
    size_t a = printed.find("(A.PGM - ");
    // npos is the largest value, so with a found, the two comparisons below also prove that b and
    // c were found.
    ASSERT_NE(a, std::string::npos);
    EXPECT_LT(c, b);
    EXPECT_LT(b, a);
    // A backslash is doubled inside a PostScript string, and each one doubled again in this
    // literal: the page holds C:\\ONE for the folder C:\ONE.
    EXPECT_NE(printed.find("C:\\\\ONE) show", c), std::string::npos);
    EXPECT_NE(printed.find("C:\\\\TWO) show", b), std::string::npos);
    EXPECT_NE(printed.find("C:\\\\ONE) show", a), std::string::npos);
}

TEST_F(PrintFilesTest, FilesThatDoNotPrintAreNamedAndTheStatusIsOne) {
    tp.write_host_file("A.PGM", grey_pgm(40, 40, 20));
    // The header takes 13 bytes, so 400 bytes leave 387 of the 1600 pixels: the file opens as a
    // picture, then ends in the middle of a row.
    tp.write_host_file("CUT.PGM", grey_pgm(40, 40, 20).substr(0, 400));
    tp.write_host_file("NOTES.TXT", "words");
    std::filesystem::create_directories(path("FOLDER"));
    std::string printed = printed_by({"--print", "/PSC", path("A.PGM"), path("GONE.PGM"),
                                      path("CUT.PGM"), path("NOTES.TXT"), path("FOLDER")},
                                     1);
    EXPECT_EQ(count_of(printed, "dopic\r\n"), 1u);
    const std::string& err = tp.system.stderr_text;
    // All names are looked up before the first file prints, so GONE.PGM and FOLDER are reported
    // first and the total is the 3 files left. CUT.PGM and NOTES.TXT fail only in the walk. The
    // closing list returns to the command line's order and holds all four.
    EXPECT_EQ(err, "PXR: can't print " + path("GONE.PGM") + " (No such file or directory)\n" +
                       "PXR: can't print " + path("FOLDER") + " (a folder)\n" +
                       "Successful print A.PGM \u2500 image 1 of 3 on page 1\n"
                       "File error while reading CUT.PGM\n"
                       "Format resource error NOTES.TXT\n"
                       "1 picture on 1 page sent to LPT1.PRN\n"
                       "PXR: 4 files were not printed:\n  " +
                       path("GONE.PGM") + "\n  " + path("CUT.PGM") + "\n  " + path("NOTES.TXT") +
                       "\n  " + path("FOLDER") + "\n");
}

// The stop cuts off the reading of A.PGM; B.PGM is never tried but is still named as not printed.
// The stop's status wins over the 1 that unprinted files would give.
TEST_F(PrintFilesTest, AStopEndsTheRunWithTheStopsStatus) {
    tp.write_host_file("A.PGM", grey_pgm(40, 40, 20));
    tp.write_host_file("B.PGM", grey_pgm(40, 40, 20));
    tp.system.stop_status = 143;
    printed_by({"--print", path("A.PGM"), path("B.PGM")}, 143);
    EXPECT_EQ(tp.system.stderr_text, "Aborting read in A.PGM\nPXR: 2 files were not printed:\n  " +
                                         path("A.PGM") + "\n  " + path("B.PGM") + "\n");
}

TEST_F(PrintFilesTest, TheDestinationAndTheUsage) {
    tp.write_host_file("A.PGM", grey_pgm(40, 40, 20));
    struct Case {
        std::vector<std::string> args;
        bool stdout_terminal;
        int status;
        std::string err_start;
    };
    // The first two cases differ only in whether standard output is a terminal: pages may go to a
    // file or pipe, not onto the screen. The last three are usage errors, status 2.
    const Case cases[] = {
        {{"--print", "--output=-", path("A.PGM")},
         false,
         0,
         "Successful print A.PGM \u2500 image 1 of 1 on page 1\n"
         "1 picture on 1 page sent to standard output\n"},
        {{"--print", "--output=-", path("A.PGM")}, true, 2, "PXR: --output=- sends the pages"},
        {{"--print"}, false, 2, "PXR: --print needs the files to print (PXR --help"},
        {{"--print", "--bogus", path("A.PGM")}, false, 2, "PXR: unknown option --bogus"},
        {{"--print", "-q", path("A.PGM")}, false, 2, "PXR: unknown option -q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        tp.system.stderr_text.clear();
        tp.system.stdout_terminal = c.stdout_terminal;
        EXPECT_EQ(run(c.args), c.status);
        EXPECT_EQ(tp.system.stderr_text.substr(0, c.err_start.size()), c.err_start);
    }
    // Without PXR.RES the message goes to standard error, standard output being the pages'.
    std::filesystem::remove(path("PXR.RES"));
    tp.system.stderr_text.clear();
    EXPECT_EQ(run({"--print", "--output=-", path("A.PGM")}), 1);
    EXPECT_EQ(tp.system.stderr_text, "Error loading PXR.RES\n");
    EXPECT_EQ(tp.system.stdout_text, "");
}

// The 200 rows of A.PGM give its reading enough steps for 50% to be shown. Lines are looked for
// anywhere in the record, so other percentages may come between them.
TEST_F(PrintFilesTest, AProgressLineFollowsEachFile) {
    tp.write_host_file("A.PGM", grey_pgm(40, 200, 20));
    tp.write_host_file("B.PGM", grey_pgm(40, 40, 20));
    printed_by({"--print", "/PSC", path("A.PGM"), path("B.PGM")}, 0);
    const std::vector<std::string>& lines = tp.system.progress_lines;
    auto shown = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(shown("[1/2] Reading A.PGM 0%"));
    EXPECT_TRUE(shown("[1/2] Reading A.PGM 50%"));
    EXPECT_TRUE(shown("[1/2] Printing A.PGM \u2500 image 1 of 2 on page 1 100%"));
    EXPECT_TRUE(shown("[2/2] Reading B.PGM 0%"));
}

}  // namespace
}  // namespace pxr
