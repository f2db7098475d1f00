/*
 * Turns the user's setting or the host's paper name into PAPER_A4 or PAPER_LETTER. paper_size()
 * tries the override first and asks libpaper only when that gives -1, so an unrecognised override
 * falls through to the host setting.
 */
#include "platform/host_paper.h"

#include <paper.h>
#include <strings.h>

#include <cmath>
#include <cstdlib>

namespace pxr {

namespace {

constexpr double A4_WIDTH_POINTS = 595.0;
constexpr double A4_HEIGHT_POINTS = 842.0;

bool near(double a, double b) {
    // A4 is 595.28 by 841.89 points, so a tolerance under one point accepts it and still rejects
    // Letter at 612 by 792.
    return std::fabs(a - b) < 1.0;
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

uint16_t paper_from_host_name(const char* name) {
    if (name == nullptr || *name == '\0') {
        return PAPER_LETTER;
    }
    paperinit();
    const struct paper* known = paperinfo(name);
    bool a4 = known != nullptr && near(paperpswidth(known), A4_WIDTH_POINTS) &&
              near(paperpsheight(known), A4_HEIGHT_POINTS);
    // The sizes are compared before this call because known belongs to libpaper.
    paperdone();
    return a4 ? PAPER_A4 : PAPER_LETTER;
}

uint16_t HostPaper::paper_size() {
    const char* override_value = std::getenv("PXR_PAPER");
    if (override_value != nullptr) {
        int chosen = paper_from_override(override_value);
        if (chosen >= 0) {
            return static_cast<uint16_t>(chosen);
        }
    }
    // libpaper answers the PAPERSIZE variable, else the paper file; nothing when neither
    // names a paper.
    char* host_name = systempapername();
    uint16_t paper = paper_from_host_name(host_name);
    // The name is the caller's to release; free() accepts null.
    std::free(host_name);
    return paper;
}

}  // namespace pxr
