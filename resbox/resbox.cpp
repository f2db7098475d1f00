/*
 * Runs one resource operation per call, from the command line or from a list of strings. The long
 * options are answered first, then the arguments are parsed, the file names completed and checked,
 * and the chosen operation called. Each stage can end the run with its own message and status, so
 * an operation starts only with names that have passed the length check.
 */
#include "resbox/resbox.h"

#include "resbox/resbox_help.h"
#include "resbox/resbox_operations.h"
#include "resbox/resbox_options.h"
#include "resbox/resbox_output.h"

namespace pxr {

namespace {

// After the usage text, "Nothing to do." and an argument refused.
constexpr int STATUS_NOTHING_DONE = 10;

const char* const BANNER = "RESBOX resource mover version 3.0\n";

const char* const USAGE =
    "Arguments:\tpath to resource file\n"
    "                  /A        - add specified resource\n"
    "                  /D        - delete specified resource\n"
    "                  /E        - extract specified resource\n"
    "                  /F<name>  - set second file name\n"
    "                  /L        - list resources in file\n"
    "                  /N<long>  - set resource number\n"
    "                  /T<type>  - set resource type\n"
    "\n";

// The names as the operations use them, refused when the extension makes them too long.
bool normalise_names(ResboxOptions* options, std::string* refusal) {
    options->resource_path = normalise_res_name(options->resource_path);
    options->second_path = normalise_res_name(options->second_path);
    // Checked after normalising, because an added extension can push a name that did fit over the
    // limit.
    for (const std::string* name : {&options->resource_path, &options->second_path}) {
        if (name->size() > RESBOX_MAX_PATH) {
            *refusal = "File name longer than " + std::to_string(RESBOX_MAX_PATH) +
                       " characters: " + *name + "\n";
            return false;
        }
    }
    return true;
}

// The operation's exit status: 0 unless it reported an error.
int run_operation(const ResboxOptions& options) {
    // The order decides when several operations are given: /A with /D adds and deletes nothing.
    if (options.list) {
        return list_resources(options);
    }
    if (options.add) {
        return add_resources(options);
    }
    if (options.extract) {
        return extract_resources(options);
    }
    if (options.remove) {
        return delete_resource(options);
    }
    resbox_print("Nothing to do.\n");
    return STATUS_NOTHING_DONE;
}

}  // namespace

int resbox_main(int argc, char** argv) {
    // Zero or more is a final exit status, so help and version appear without the banner; a
    // negative value means carry on.
    if (int status = handle_resbox_option(argc, argv); status >= 0) {
        return status;
    }
    resbox_print("%s", BANNER);
    ResboxOptions options;
    std::string refusal;
    if (!parse_resbox_arguments(argc, argv, &options, &refusal)) {
        // Printed through "%s" because the text can contain a file name, and a percent sign in it
        // must not act as a format.
        resbox_print("%s", refusal.c_str());
        return STATUS_NOTHING_DONE;
    }
    if (options.resource_path.empty()) {
        resbox_print("%s", USAGE);
        return STATUS_NOTHING_DONE;
    }
    if (!normalise_names(&options, &refusal)) {
        resbox_print("%s", refusal.c_str());
        return STATUS_NOTHING_DONE;
    }
    return run_operation(options);
}

int resbox_run(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken: inserting moves the strings and would
    // leave earlier pointers dangling. The strings live in args until resbox_main returns.
    args.insert(args.begin(), "RESBOX");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    return resbox_main(static_cast<int>(argv.size()), argv.data());
}

}  // namespace pxr
