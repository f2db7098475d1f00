/*
 * Sorts the command line into a PrintRequest and, separately, strips it for the conventional
 * options' check. read_print_request walks the arguments once, then check() settles what can be
 * known only at the end, such as --print standing last. The first error found is kept, and it is
 * returned as text, not printed. Both public functions must agree on what --output swallows and on
 * where "--" ends the options, so a change to one needs the same change in the other.
 */
#include "pxr/startup/print_request.h"

#include <cctype>
#include <cstring>

namespace pxr {

namespace {

constexpr const char* PRINT = "--print";
constexpr const char* OUTPUT = "--output";
constexpr const char* OUTPUT_IS = "--output=";

// "/LP2" is a switch; "/LAN.JPG" and "/fit/x.jpg" are not, because of the dot and the second
// slash. A lone "/" counts as a file.
bool is_switch(const char* argument) {
    if (argument[0] != '/' || argument[1] == '\0') {
        return false;
    }
    for (const char* p = argument + 1; *p != '\0'; ++p) {
        // The cast is needed because isalnum is undefined for negative values, which bytes of
        // accented names can be.
        if (std::isalnum(static_cast<unsigned char>(*p)) == 0) {
            return false;
        }
    }
    return true;
}

bool is_output(const char* argument) {
    return std::strcmp(argument, OUTPUT) == 0 ||
           std::strncmp(argument, OUTPUT_IS, std::strlen(OUTPUT_IS)) == 0;
}

// An option of its own: "-x", "--x"; a lone "-" is a name.
bool is_option(const char* argument) {
    return argument[0] == '-' && argument[1] != '\0';
}

// Reads --output at argv[*i] (and its destination, which may be the next argument).
void read_output(int argc, char** argv, int* i, PrintRequest* request) {
    const char* argument = argv[*i];
    request->has_output = true;
    if (std::strcmp(argument, OUTPUT) == 0) {
        if (*i + 1 >= argc) {
            request->output.clear();
        } else {
            // The next argument is taken whatever it looks like, even "--print" or "--", and i
            // moves past it so the caller's loop does not read it again.
            request->output = argv[++*i];
        }
    } else {
        request->output = argument + std::strlen(OUTPUT_IS);
    }
    if (request->output.empty() && request->error.empty()) {
        request->error = "--output needs a destination: a file, |command, or - for standard output";
    }
}

void check(PrintRequest* request) {
    if (!request->error.empty()) {
        return;
    }
    if (!request->wanted) {
        // Without --print the command line is the selector's, so the words gathered here must not
        // pass for files to print.
        request->files.clear();
        request->switches.clear();
        if (request->has_output) {
            request->error = "--output goes with --print";
        }
        return;
    }
    if (request->files.empty()) {
        request->error = "--print needs the files to print";
    }
}

}  // namespace

PrintRequest read_print_request(int argc, char** argv) {
    PrintRequest request;
    std::string unknown;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) {
            continue;
        }
        if (options_end) {
            request.files.emplace_back(argument);
        } else if (std::strcmp(argument, "--") == 0) {
            options_end = true;
        } else if (std::strcmp(argument, PRINT) == 0) {
            request.wanted = true;
        } else if (is_output(argument)) {
            read_output(argc, argv, &i, &request);
        } else if (is_switch(argument)) {
            request.switches.emplace_back(argument);
        } else if (is_option(argument)) {
            if (unknown.empty()) {
                unknown = argument;  // the selector passes over such words; --print does not
            }
        } else {
            request.files.emplace_back(argument);
        }
    }
    // Decided after the loop, since --print may follow the unknown word: "-v --print a.jpg" is an
    // error, "-v a.jpg" is not.
    if (request.wanted && !unknown.empty() && request.error.empty()) {
        request.error = "unknown option " + unknown;
    }
    check(&request);
    return request;
}

// The result holds argv's own pointers, program name first, so argv must outlive it.
std::vector<char*> arguments_without_print_options(int argc, char** argv) {
    std::vector<char*> kept;
    bool options_end = false;
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        if (i == 0 || options_end || argument == nullptr) {
            kept.push_back(argv[i]);
            continue;
        }
        options_end = std::strcmp(argument, "--") == 0;
        if (std::strcmp(argument, PRINT) == 0) {
            continue;
        }
        if (is_output(argument)) {
            i += std::strcmp(argument, OUTPUT) == 0 ? 1 : 0;  // its destination with it
            continue;
        }
        kept.push_back(argv[i]);
    }
    return kept;
}

}  // namespace pxr
