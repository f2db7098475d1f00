/*
 * Chooses between A4 and Letter by asking sources in a fixed order and stopping at the first that
 * is set. An override outside the two known names is ignored, while a host name that is not A4
 * settles on Letter. The environment and the file are read again at each call, so a changed
 * setting shows at once.
 */
#include "platform/host_paper.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pxr {

namespace {

constexpr const char* SYSTEM_PAPER_FILE = "/etc/papersize";

bool is_blank(char c) {
    // isspace is defined only for unsigned char values and EOF, so a negative char has to be
    // converted first.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

int paper_from_override(const std::string& value) {
    if (strcasecmp(value.c_str(), "a4") == 0) {
        return PAPER_A4;
    }
    if (strcasecmp(value.c_str(), "letter") == 0) {
        return PAPER_LETTER;
    }
    return -1;
}

uint16_t paper_from_host_name(const std::string& name) {
    return strcasecmp(name.c_str(), "a4") == 0 ? PAPER_A4 : PAPER_LETTER;
}

std::string paper_name_in(const std::string& contents) {
    size_t at = 0;
    while (at < contents.size()) {
        if (contents[at] == '#') {
            at = contents.find('\n', at);
            // A comment without a line end runs to the end of the text, which ends the loop with
            // no name.
            at = at == std::string::npos ? contents.size() : at + 1;
        } else if (is_blank(contents[at])) {
            ++at;
        } else {
            size_t end = at;
            while (end < contents.size() && !is_blank(contents[end])) {
                ++end;
            }
            return contents.substr(at, end - at);
        }
    }
    return std::string();
}

std::string host_paper_name() {
    const char* papersize = std::getenv("PAPERSIZE");
    if (papersize != nullptr) {
        return papersize;  // even empty, which names no paper
    }
    const char* paperconf = std::getenv("PAPERCONF");
    // When PAPERCONF names a file that cannot be opened, the system's file is not tried instead:
    // the name is empty and the paper Letter.
    std::ifstream file(paperconf != nullptr ? paperconf : SYSTEM_PAPER_FILE);
    if (!file) {
        return std::string();
    }
    return paper_name_in(
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

uint16_t HostPaper::paper_size() {
    const char* override_value = std::getenv("PXR_PAPER");
    if (override_value != nullptr) {
        int chosen = paper_from_override(override_value);
        if (chosen >= 0) {
            return static_cast<uint16_t>(chosen);
        }
    }
    return paper_from_host_name(host_paper_name());
}

}  // namespace pxr
