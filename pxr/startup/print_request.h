// The command line of a catalogue printed without the selector:
//   PXR --print [--output=DEST] [/SWITCH]... FILE...
// Before a lone "--", an argument "/" followed by letters and digits only is a switch
// (/FIT, /LP2), "--output=DEST" or "--output DEST" names where the pages go, and any other
// argument but an option ("-x") is a file, named by its host path; after "--" every argument
// is a file. Options other than these two are apply_long_options' (long_options.h). Main
// thread.
#pragma once

#include <string>
#include <vector>

namespace pxr {

struct PrintRequest {
    bool wanted = false;                // --print was given
    std::vector<std::string> files;     // host paths, in the order given
    std::vector<std::string> switches;  // the switches, in the order given
    bool has_output = false;
    std::string output;  // --output's destination: a path, "|command" or "-"
    std::string error;   // what is wrong with the command line; "" when nothing
};

PrintRequest read_print_request(int argc, char** argv);

// The arguments without --print and --output (with its destination): what is left for the
// conventional options' check.
std::vector<char*> arguments_without_print_options(int argc, char** argv);

}  // namespace pxr
