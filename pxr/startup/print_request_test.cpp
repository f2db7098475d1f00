/*
 * Checks the command line's reading as a pure function: words go in, and the fields of the
 * PrintRequest are compared one by one, with no platform or program state involved. The helpers
 * turn a list of words into an argv with "PXR" in front, since reading starts at index 1. The last
 * test covers the companion function, which removes the print options and must treat "--" and
 * --output's destination the same way.
 */
#include "pxr/startup/print_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pxr {
namespace {

using Words = std::vector<std::string>;

// The pointers lead into the strings of words, which must stay alive and unchanged while argv is
// used. No null pointer closes the list, so the count alone bounds it.
std::vector<char*> argv_of(Words& words) {
    std::vector<char*> argv = {const_cast<char*>("PXR")};
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    return argv;
}

// words is a copy that lives until the return; the request holds strings of its own, so nothing in
// it dangles afterwards.
PrintRequest read(Words words) {
    std::vector<char*> argv = argv_of(words);
    return read_print_request(static_cast<int>(argv.size()), argv.data());
}

TEST(PrintRequestTest, SwitchesFilesAndTheDestination) {
    struct Case {
        Words args;
        bool wanted;
        Words files, switches;
        bool has_output;
        std::string output, error;
    };
    // A request with an error still carries what was read: "--print a.jpg --output=" keeps its
    // file and has_output. Without --print the files and switches come back empty, even for "-v
    // a.jpg".
    const Case cases[] = {
        {{"/FIT", "/HLJ"}, false, {}, {}, false, "", ""},  // the selector's command line
        {{"--print", "/psc", "a.jpg", "/home/me/b.png", "/LP2"},
         true,
         {"a.jpg", "/home/me/b.png"},
         {"/psc", "/LP2"},
         false,
         "",
         ""},
        // A path holding a slash or a dot is a file even where its start reads as a switch.
        {{"--print", "/fit/x.jpg", "/LAN.JPG", "?"},
         true,
         {"/fit/x.jpg", "/LAN.JPG", "?"},
         {},
         false,
         "",
         ""},
        {{"--print", "--output=out.ps", "a.jpg"}, true, {"a.jpg"}, {}, true, "out.ps", ""},
        {{"--output", "|lp -o raw", "--print", "a.jpg"},
         true,
         {"a.jpg"},
         {},
         true,
         "|lp -o raw",
         ""},
        {{"--print", "--output=-", "a.jpg", "-"}, true, {"a.jpg", "-"}, {}, true, "-", ""},
        // After "--" everything is a file.
        {{"--print", "/FIT", "--", "/FIT", "--print", "-x.jpg"},
         true,
         {"/FIT", "--print", "-x.jpg"},
         {"/FIT"},
         false,
         "",
         ""},
        {{"--print"}, true, {}, {}, false, "", "--print needs the files to print"},
        {{"--print", "/FIT"}, true, {}, {"/FIT"}, false, "", "--print needs the files to print"},
        {{"--print", "a.jpg", "--output="},
         true,
         {"a.jpg"},
         {},
         true,
         "",
         "--output needs a destination: a file, |command, or - for standard output"},
        {{"--print", "a.jpg", "--output"},
         true,
         {"a.jpg"},
         {},
         true,
         "",
         "--output needs a destination: a file, |command, or - for standard output"},
        {{"--output=x.ps"}, false, {}, {}, true, "x.ps", "--output goes with --print"},
        {{"--print", "-v", "a.jpg"}, true, {"a.jpg"}, {}, false, "", "unknown option -v"},
        {{"-v", "a.jpg"}, false, {}, {}, false, "", ""},  // the selector passes words over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        PrintRequest r = read(c.args);
        EXPECT_EQ(r.wanted, c.wanted);
        EXPECT_EQ(r.files, c.files);
        EXPECT_EQ(r.switches, c.switches);
        EXPECT_EQ(r.has_output, c.has_output);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.error, c.error);
    }
}

// "--output" goes together with the "-" after it, "--output=x" goes alone, and "--output=y" stays
// because it follows "--", which is itself kept so that the next check also stops there.
TEST(PrintRequestTest, TheConventionalOptionsCheckSeesNeitherPrintNorOutput) {
    Words words = {"--print", "--output", "-", "--output=x", "a.jpg", "--", "--output=y"};
    std::vector<char*> argv = argv_of(words);
    std::vector<char*> kept =
        arguments_without_print_options(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> left(kept.begin(), kept.end());
    EXPECT_EQ(left, (Words{"PXR", "a.jpg", "--", "--output=y"}));
}

}  // namespace
}  // namespace pxr
