/*
 * Answers the help and version options before the ordinary argument parsing starts. The result
 * tells the caller whether to stop: an exit status when an option was answered, or -1 to go on
 * with the normal run.
 */
#include "resbox/resbox_help.h"

#include <string>

#include "common/long_options.h"
#include "resbox/resbox_output.h"

namespace pxr {

namespace {

// Separate from the short usage text that a run without a file name prints.
const char* const USAGE =
    "Usage: RESBOX FILE /L\n"
    "       RESBOX FILE /A /FSECOND\n"
    "       RESBOX FILE /E [/TTYPE] [/NNUMBER] /FOUT\n"
    "       RESBOX FILE /D /TTYPE /NNUMBER\n"
    "       RESBOX --help | --version\n"
    "\n"
    "RESBOX lists, adds, extracts and deletes the resources of a resource file such\n"
    "as PXR.RES, one operation a run:\n"
    "  /L               list the resources of FILE\n"
    "  /A /FSECOND      add every resource of the file SECOND to FILE\n"
    "  /E /FOUT         extract the resources that /T and /N choose into a new file\n"
    "  /D               delete the resource of type /T and number /N from FILE\n"
    "  /TTYPE           a resource type, four characters such as IFMT or TEXT\n"
    "  /NNUMBER         a resource number (decimal)\n"
    "An option begins with / and takes its value without a blank (/Fout.res); a\n"
    "name without an extension gets .RES. Any other argument names FILE (the last\n"
    "one counts).\n"
    "\n"
    "Options:\n"
    "  -h, --help       this text\n"
    "  --version        the program's name and version\n"
    "\n"
    "See resbox(1).\n";

}  // namespace

int handle_resbox_option(int argc, char** argv) {
    std::string unknown;
    switch (find_long_option(argc, argv, &unknown)) {
        case LongOption::help:
            resbox_print("%s", USAGE);
            return 0;
        case LongOption::version:
            // The string returned by version_line lives until the end of this statement, so its
            // c_str() is valid during the print.
            resbox_print("%s", version_line("RESBOX").c_str());
            return 0;
        case LongOption::none:
        // An unknown option is not reported here; it is treated like none, and the argument parser
        // that runs next gets to see it.
        case LongOption::unknown:
            break;
    }
    return -1;
}

}  // namespace pxr
