/*
 * Feeds argument lists to apply_command_line and checks what they leave in the configuration
 * block, the look switches and standard output. Most tests walk a table of cases, and the
 * fixture's run turns a list of strings into argv and reports whether the program would have
 * ended. The block, the look switches and the message table are shared by the whole process, so
 * they are reset around each test, and again inside the loops where one case could affect the
 * next.
 */
#include "pxr/startup/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "pxr/services/config.h"
#include "pxr/services/look.h"
#include "pxr/services/message_table.h"

namespace pxr {
namespace {

// Puts the shared state back both before and after a test, so neither an earlier test nor a later
// one sees the switches applied here.
class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_message_table();
        config() = default_config_block();
        look_switches() = PictureLook{};
    }
    void TearDown() override {
        config() = default_config_block();
        look_switches() = PictureLook{};
    }

    // Runs the switches; returns the exit status, or -1 when the program went on.
    int run(std::vector<std::string> args) {
        // Slot 0 stands for the program's name. It may be null because apply_command_line starts
        // at index 1.
        std::vector<char*> argv = {nullptr};
        // args is the function's own copy, so these writable pointers stay valid until run
        // returns. The loop takes references; pointers into copies would dangle.
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        // Under the test platform the end of the program arrives as a ProgramExit exception, which
        // carries the status and unwinds to here.
        try {
            apply_command_line(static_cast<int>(argv.size()), argv.data());
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return -1;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both run with the test
    // platform alive.
    TestPlatform tp;
};

TEST_F(CommandLineTest, EverySwitchSetsItsField) {
    // The pointer to member lets one loop check switches that write to different fields.
    struct Case {
        const char* option;
        uint16_t ConfigBlock::*field;
        // before differs from after in each row, so a switch that did nothing would fail the case.
        uint16_t before, after;
    };
    const Case cases[] = {
        {"/LP1", &ConfigBlock::printer_port, 2, 0},   {"/LP2", &ConfigBlock::printer_port, 0, 1},
        {"/LP3", &ConfigBlock::printer_port, 0, 2},   {"/PSC", &ConfigBlock::printer_type, 3, 8},
        {"/HLJ", &ConfigBlock::printer_type, 8, 3},   {"/DTY", &ConfigBlock::detailed_names, 0, 1},
        {"/DTN", &ConfigBlock::detailed_names, 1, 0}, {"/POR", &ConfigBlock::orientation, 1, 0},
        {"/LAN", &ConfigBlock::orientation, 0, 1},    {"/BYR", &ConfigBlock::dither_method, 1, 0},
        {"/DIF", &ConfigBlock::dither_method, 0, 1},  {"/HFT", &ConfigBlock::dither_method, 0, 2},
        {"/VIR", &ConfigBlock::memory_type, 3, 1},    {"/XMS", &ConfigBlock::memory_type, 1, 2},
        {"/EMS", &ConfigBlock::memory_type, 1, 3},    {"/XMV", &ConfigBlock::memory_type, 1, 4},
        {"/EMV", &ConfigBlock::memory_type, 1, 5},    {"/FIT", &ConfigBlock::fit_to_frame, 0, 1},
        {"/PGN", &ConfigBlock::page_numbers, 1, 0},   {"/PGY", &ConfigBlock::page_numbers, 0, 1},
        {"/BWD", &ConfigBlock::floppy_beep, 0, 1},    {"/BPN", &ConfigBlock::floppy_beep, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        config() = default_config_block();
        // Must follow the reset, which would otherwise overwrite the starting value.
        config().*c.field = c.before;
        EXPECT_EQ(run({c.option}), -1);
        EXPECT_EQ(config().*c.field, c.after);
    }
}

TEST_F(CommandLineTest, NamesAreThreeCharactersInAnyCaseAndTheLastSwitchWins) {
    struct Case {
        std::vector<std::string> args;
        uint16_t printer_type, printer_port;
    };
    // Covers the order of switches, mixed case, a fourth character that is ignored ("/LP1X" acts
    // as LP1), names that are too short or unknown, and words without a slash. "/ LP1" gives the
    // name " LP", since the blank counts as one of the three characters.
    const Case cases[] = {
        {{"/psc", "/hlj"}, 3, 2},
        {{"/Hlj", "/pSc"}, 8, 2},
        {{"/LP1X"}, 8, 0},
        {{"/LP", "/L", "/", "/LPX"}, 8, 2},
        {{"-HLJ", "HLJ", "LP1", "\\LP1"}, 8, 2},
        {{"/?", "/ LP1"}, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        config() = default_config_block();
        // The port starts at 2, which neither LP1 (0) nor LP2 (1) writes, so a wrong match with
        // either would show.
        config().printer_port = 2;
        EXPECT_EQ(run(c.args), -1);
        EXPECT_EQ(config().printer_type, c.printer_type);
        EXPECT_EQ(config().printer_port, c.printer_port);
    }
}

TEST_F(CommandLineTest, MonochromeSetsTheFourColours) {
    // Cut to three letters and upper-cased, "/monochrome" becomes MON.
    EXPECT_EQ(run({"/monochrome"}), -1);
    EXPECT_EQ(config().normal_colour, 0x07);
    EXPECT_EQ(config().inverse_colour, 0x70);
    EXPECT_EQ(config().bright_colour, 0x0F);
    EXPECT_EQ(config().dim_colour, 0x01);
}

TEST_F(CommandLineTest, NoSwitchTurnsScalingOff) {
    // Starts at 0, the value that FIT would change to 1, so a near miss such as "/FI" taken for
    // FIT would be seen.
    config().fit_to_frame = 0;
    for (const char* option : {"/FIX", "/NOF", "/FI", "/FTN"}) {
        run({option});
    }
    EXPECT_EQ(config().fit_to_frame, 0);
}

// The look's switches turn their parts on for the run and leave the configuration block alone;
// the host settings give the rest, and a switch wins over a setting that turns its part off.
TEST_F(CommandLineTest, LookSwitchesTurnTheirPartsOnOverTheHostSettings) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        PictureLook look;
    };
    // The switches go on top of the settings: PXR_LOOK=photo turns all four parts on,
    // PXR_TONE=printer then takes neutral_tone away, while /COL keeps colour on in spite of
    // PXR_COLOUR=0. Two-letter names and setting values that are not recognised change nothing.
    const Case cases[] = {
        {{}, {}, {false, false, false, false}},
        {{"/ARE"}, {}, {true, false, false, false}},
        {{"/centre"}, {}, {false, true, false, false}},
        {{"/Neutral"}, {}, {false, false, true, false}},
        {{"/COLOUR"}, {}, {false, false, false, true}},
        {{"/PHOTO"}, {}, {true, true, true, true}},
        {{"/AR", "/CE", "/PH"}, {}, {false, false, false, false}},
        {{}, {{"PXR_LOOK", "Photo"}}, {true, true, true, true}},
        {{}, {{"PXR_LOOK", "photo"}, {"PXR_TONE", "printer"}}, {true, true, false, true}},
        {{},
         {{"PXR_LOOK", "photo"}, {"PXR_SCALE", "EXACT"}, {"PXR_CENTRE", "0"}},
         {false, false, true, true}},
        {{}, {{"PXR_SCALE", "area"}, {"PXR_CENTRE", "1"}}, {true, true, false, false}},
        {{}, {{"PXR_TONE", "NEUTRAL"}, {"PXR_COLOUR", "1"}}, {false, false, true, true}},
        {{},
         {{"PXR_LOOK", "nice"}, {"PXR_SCALE", "smooth"}, {"PXR_CENTRE", "yes"}},
         {false, false, false, false}},
        {{"/COL"}, {{"PXR_LOOK", "photo"}, {"PXR_COLOUR", "0"}}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) {
            trace += a + " ";
        }
        for (const auto& [name, value] : c.env) {
            trace += name + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        look_switches() = PictureLook{};
        // Assigning a new map drops the variables of the previous case. insert keeps an entry that
        // already exists, so a case could not replace TEMP this way.
        tp.system.env = {{"TEMP", ""}};
        tp.system.env.insert(c.env.begin(), c.env.end());
        EXPECT_EQ(run(c.args), -1);
        PictureLook look = look_now();
        EXPECT_EQ(look.area_scaling, c.look.area_scaling);
        EXPECT_EQ(look.centred, c.look.centred);
        EXPECT_EQ(look.neutral_tone, c.look.neutral_tone);
        EXPECT_EQ(look.colour, c.look.colour);
    }
    // The block is not reset between the cases, so one comparison after the loop still finds a
    // change that any of them left behind.
    ConfigBlock stored = default_config_block();
    EXPECT_EQ(std::memcmp(&config(), &stored, sizeof(ConfigBlock)), 0);
}

// Builds the text from padded columns: a heading of 68 characters and ten lines of 39 + 37, each
// with a two-character line end, make 70 + 10 * 78 = 850. resize also cuts, so an item longer than
// its column would lose its end; the XMV item fills its 37 exactly.
std::string expected_summary() {
    const char* items[10][2] = {
        {"/LPn - set printer port (n=1,2 or 3)", "/PSC - use PostScript printer"},
        {"/HLJ - use LaserJet Plus printer", "/POR - use portrait orientation"},
        {"/LAN - use landscape orientation", "/FIT - fit in frame"},
        {"/DTY - print detailed file names", "/DTN - print simple file names"},
        {"/VIR - use virtual memory", "/EMS - use expanded memory"},
        {"/XMS - use extended memory", "/XMV - use extended or virtual memory"},
        {"/EMV - use expanded or virtual memory", "/BYR - use Bayer dither"},
        {"/DIF - use error diffused dither", "/HFT - use PostScript halftones"},
        {"/PGY - show page numbers", "/PGN - don't show page numbers"},
        {"/BWD - beep when done in floppy mode", "/BPN - don't beep when done"},
    };
    std::string text = "Pixorel command line parameter overrides:";
    text.resize(68, ' ');
    text += "\r\n";
    for (const auto& line : items) {
        std::string left = line[0];
        std::string right = line[1];
        left.resize(39, ' ');
        right.resize(37, ' ');
        text += left + right + "\r\n";
    }
    return text;
}

TEST_F(CommandLineTest, QuestionMarkPrintsTheSummaryAndEndsWithoutLaterSwitches) {
    // Anything may follow the question mark. /HLJ comes before it and takes effect; /PSC comes
    // after it and is not reached.
    EXPECT_EQ(run({"/HLJ", "?anything", "/PSC"}), 0);
    EXPECT_EQ(config().printer_type, PRINTER_LASERJET);
    std::string out = tp.system.stdout_text;
    std::string summary = expected_summary();
    ASSERT_EQ(summary.size(), 850u);
    // Must hold before the subtraction below, which would wrap round for a shorter output.
    ASSERT_GE(out.size(), summary.size());
    // Only the tail is compared, so output from clearing the screen beforehand does not matter.
    EXPECT_EQ(out.substr(out.size() - summary.size()), summary);
}

}  // namespace
}  // namespace pxr
