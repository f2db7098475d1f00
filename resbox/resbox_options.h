// Command line of the resource mover: the settings one run gathers, and the name rules.
#pragma once

#include <cstdint>
#include <string>

#include "common/resfile.h"

namespace pxr {

constexpr size_t RESBOX_MAX_PATH = 79;

struct ResboxOptions {
    std::string resource_path;
    std::string second_path;
    char option_type[4] = {0, 0, 0, 0};  // four zero bytes: no type given
    uint32_t option_number = RES_NO_NUMBER;
    bool list = false;
    bool add = false;
    bool extract = false;
    bool remove = false;
};

// Reads the arguments after the program name. False, with the message to show in *refusal,
// for a name longer than RESBOX_MAX_PATH characters or a /T type shorter than four.
bool parse_resbox_arguments(int argc, char** argv, ResboxOptions* out, std::string* refusal);

// The decimal number after /N: optional sign, digits, wrapping in 32 bits; 0 when absent.
uint32_t parse_resource_number(const char* text);

// Adds ".RES" when the file name has no extension (".res" to a name typed in lower case); the
// letters stay as typed, so that a file created under the name is named as the user typed it.
std::string normalise_res_name(const std::string& name);
// A file name as the messages show it: in upper case.
std::string shown_res_name(const std::string& name);

bool has_option_type(const ResboxOptions& options);

}  // namespace pxr
