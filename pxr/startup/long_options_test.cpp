// The conventional options and the terminal check come before the switches' effects, before
// PXR.RES is opened and before anything of the screen is set up.
#include "pxr/startup/long_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/startup/driver.h"
#include "pxr/startup/program_run_fixture.h"

namespace pxr {
namespace {

// The program's state is reset before and after each test, so neither an earlier test's run nor
// this one's leaks into the next. As a member, tp is built before SetUp and still exists while
// TearDown resets.
class LongOptionsTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::reset_program_state(); }
    void TearDown() override { testing::reset_program_state(); }

    // The exit status of PXR with these arguments (no PXR.RES: a run that goes on fails there).
    int run(std::vector<std::string> args) { return testing::run_pxr_main(std::move(args)); }

    TestPlatform tp;
};

// Arguments are judged from left to right and the first that decides ends the run: --version
// before --bogus gives status 0, --bogus before --help gives 2. Names are matched by case, so
// --HELP is unknown. A word with one dash, such as -x, is passed over where an unknown one with
// two is refused.
TEST_F(LongOptionsTest, HelpVersionAndUnknownOptions) {
    const std::string unknown = "PXR: unknown option --bogus (PXR --help lists the options)\n";
    const std::string gone_on = "Error loading PXR.RES\n";  // the run went on to PXR.RES
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out_start, err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: PXR [/SWITCH]...\n", ""},
        {{"-h"}, 0, "Usage: PXR [/SWITCH]...\n", ""},
        {{"/HLJ", "?", "--help"}, 0, "Usage: PXR", ""},  // before the summary
        {{"--version"}, 0, "PXR 3.0\n", ""},
        {{"/psc", "--version", "--bogus"}, 0, "PXR 3.0\n", ""},
        {{"--bogus"}, 2, "", unknown},
        {{"--bogus", "--help"}, 2, "", unknown},
        {{"--HELP"}, 2, "", "PXR: unknown option --HELP (PXR --help lists the options)\n"},
        {{"--", "--help"}, 1, gone_on, ""},  // nothing after "--" is an option
        {{"-HLJ", "-x", "/--help"}, 1, gone_on, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " ... (" + std::to_string(c.args.size()) + ")");
        // One tp serves all the cases, so the texts of the case before must go first; standard
        // error is compared whole.
        tp.system.stdout_text.clear();
        tp.system.stderr_text.clear();
        EXPECT_EQ(run(c.args), c.status);
        // Only the start is compared: for "Usage: PXR" the first 10 characters. A shorter output
        // fails, since substr then returns less, while an empty out_start accepts whatever was
        // written.
        EXPECT_EQ(tp.system.stdout_text.substr(0, c.out_start.size()), c.out_start);
        EXPECT_EQ(tp.system.stderr_text, c.err);
        // This holds for the runs that go on as well: they fail at PXR.RES, before the screen is
        // set up.
        EXPECT_FALSE(tp.display.active()) << "the screen was started";
        EXPECT_EQ(screen_address, nullptr);
    }
}

// A switch, option or setting added to the program needs its name in this list too. Names are
// looked up as plain substrings, so "-h, --help" has to appear in just that spelling.
TEST_F(LongOptionsTest, UsageNamesEverySwitchOptionAndHostSettingInEightyColumns) {
    const std::string usage = pxr_usage_text();
    for (const char* name : {"/LP1",          "/LP2",        "/LP3",
                             "/PSC",          "/HLJ",        "/POR",
                             "/LAN",          "/FIT",        "/DTY",
                             "/DTN",          "/BYR",        "/DIF",
                             "/HFT",          "/VIR",        "/EMS",
                             "/XMS",          "/EMV",        "/XMV",
                             "/PGY",          "/PGN",        "/BWD",
                             "/BPN",          "/MON",        "\"?\"",
                             "-h, --help",    "--version",   "--print FILE...",
                             "--output=DEST", "PXR_LPT1",    "PXR_LPT3",
                             "PXR_PAPER",     "PXR_THREADS", "PXR_EXIF",
                             "PXR_DRIVES",    "PXR_CONV_KB", "PXR_EMS_KB",
                             "PXR_XMS_KB",    "PXR_MONO",    "TEMP",
                             "COMSPEC",       "/CEN",        "/NEU",
                             "/PHO",          "PXR_LOOK",    "PXR_CENTRE",
                             "/ARE",          "/COL",        "PXR_SCALE",
                             "PXR_COLOUR",    "PXR_TONE",    "PXR_LABELS"}) {
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    }
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        // getline drops the newline, so 80 characters pass and 81 fail. The size is in bytes: a
        // character outside ASCII would count more than once.
        EXPECT_LE(line.size(), 80u) << line;
    }
}

// /HLJ alone asks for no text and no --print, so the run heads for the selector and must end at
// the terminal check with status 1.
TEST_F(LongOptionsTest, WithoutATerminalTheSelectorSaysSoOnStandardErrorAndNothingElse) {
    tp.display.attached = false;
    EXPECT_EQ(run({"/HLJ"}), 1);
    EXPECT_EQ(tp.system.stderr_text,
              "PXR: the file selector needs a terminal, and standard input or output is not "
              "one.\n"
              "PXR: --print FILE... prints a catalogue without one (PXR --help says more).\n");
    EXPECT_EQ(tp.system.stdout_text, "") << "nothing before the message, not even PXR.RES's";
    EXPECT_FALSE(tp.display.active());
    EXPECT_EQ(screen_address, nullptr);
    // The options and the summary need no terminal.
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(run({"?"}), 0);
    // Searched for, not compared whole, because stdout_text is not cleared after the --version run
    // above.
    EXPECT_NE(tp.system.stdout_text.find("Pixorel command line parameter overrides:"),
              std::string::npos);
}

}  // namespace
}  // namespace pxr
