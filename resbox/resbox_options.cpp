/*
 * Turns the argument list into a ResboxOptions and settles how file names are completed and shown.
 * parse_resbox_arguments hands an argument that begins with '/' to apply_option and takes any
 * other as the resource path; the first refused argument ends the parse, and the fields set before
 * it keep their values. Parsing adds no extension to a name, so normalise_res_name is a separate
 * step for the caller.
 */
#include "resbox/resbox_options.h"

#include <cstring>

namespace pxr {

namespace {

constexpr const char* UPPER_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string upper_case(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string too_long(const std::string& name) {
    return "File name longer than " + std::to_string(RESBOX_MAX_PATH) + " characters: " + name +
           "\n";
}

// Applies one option argument ("/X..."); false with a refusal message.
bool apply_option(const char* arg, ResboxOptions* out, std::string* refusal) {
    char letter = arg[1];
    if (letter >= 'a' && letter <= 'z') {
        letter = static_cast<char>(letter - 'a' + 'A');
    }
    switch (letter) {
        case 'A':
            out->add = true;
            break;
        case 'D':
            out->remove = true;
            break;
        case 'E':
            out->extract = true;
            break;
        case 'L':
            out->list = true;
            break;
        case 'N':
            out->option_number = parse_resource_number(arg + 2);
            break;
        case 'F':
            if (std::strlen(arg + 2) > RESBOX_MAX_PATH) {
                *refusal = too_long(arg + 2);
                return false;
            }
            out->second_path = arg + 2;
            break;
        case 'T':
            // The stored type has no terminating zero: exactly four bytes are copied, so /TIFMTX
            // gives IFMT.
            if (std::strlen(arg + 2) < sizeof out->option_type) {
                *refusal = std::string("Resource type must have four characters: ") + arg + "\n";
                return false;
            }
            std::memcpy(out->option_type, arg + 2, sizeof out->option_type);
            break;
        // An unknown letter is ignored, and so is a lone "/", whose letter is the zero byte.
        default:
            break;
    }
    return true;
}

}  // namespace

// Unsigned arithmetic makes overflow wrap by definition: 4294967297 gives 1, and -1 gives
// 0xFFFFFFFF, which is RES_NO_NUMBER.
uint32_t parse_resource_number(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10u + static_cast<uint32_t>(*text - '0');
        ++text;
    }
    return negative ? 0u - value : value;
}

bool parse_resbox_arguments(int argc, char** argv, ResboxOptions* out, std::string* refusal) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '/') {
            if (!apply_option(arg, out, refusal)) {
                return false;
            }
            continue;
        }
        if (std::strlen(arg) > RESBOX_MAX_PATH) {
            *refusal = too_long(arg);
            return false;
        }
        out->resource_path = arg;
    }
    return true;
}

std::string normalise_res_name(const std::string& name) {
    size_t start = (name.size() >= 2 && name[1] == ':') ? 2 : 0;
    size_t separator = name.find_last_of("\\/");
    // Only a dot after the last separator or the drive prefix counts as an extension: in
    // c:\dir.x\foo the base starts at 9, so the dot at 6 does not.
    size_t base_start = separator == std::string::npos || separator < start ? start : separator + 1;
    if (name.find('.', base_start) != std::string::npos) {
        return name;
    }
    std::string base = name.substr(base_start);
    // A name without letters equals its upper-case form and gets .RES, as 9 does.
    bool lower_case =
        base != upper_case(base) && base.find_first_of(UPPER_LETTERS) == std::string::npos;
    return name + (lower_case ? ".res" : ".RES");
}

std::string shown_res_name(const std::string& name) {
    return upper_case(name);
}

bool has_option_type(const ResboxOptions& options) {
    static const char none[4] = {0, 0, 0, 0};
    return std::memcmp(options.option_type, none, sizeof none) != 0;
}

}  // namespace pxr
