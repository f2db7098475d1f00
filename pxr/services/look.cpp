/*
 * Works out the picture look from two sources: host settings, read afresh on each call, and
 * switches, one static object that callers change through a reference. look_now joins them part by
 * part with OR, so a switch can turn a part on but not off: with PXR_SCALE=exact, a set
 * area_scaling switch still wins.
 */
#include "pxr/services/look.h"

#include <cctype>

#include "platform/platform.h"

namespace pxr {

namespace {

// The setting's value in lower case; empty when it is unset.
std::string setting(const char* name) {
    std::string value;
    if (!platform().system->get_env(name, &value)) {
        return "";
    }
    for (char& c : value) {
        // tolower is defined for unsigned char values and EOF, so a char that may be negative is
        // cast first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return value;
}

// Sets *part when the setting names one of its two values.
void read_part(const char* name, const char* on, const char* off, bool* part) {
    std::string value = setting(name);
    if (value == on) {
        *part = true;
    } else if (value == off) {
        *part = false;
    }
}

}  // namespace

PictureLook look_from_environment() {
    PictureLook look;
    // Comes before the single settings so that they can undo it: photo with PXR_SCALE=exact leaves
    // the other three parts on.
    if (setting("PXR_LOOK") == "photo") {
        look = PictureLook{true, true, true, true};
    }
    read_part("PXR_SCALE", "area", "exact", &look.area_scaling);
    read_part("PXR_CENTRE", "1", "0", &look.centred);
    read_part("PXR_TONE", "neutral", "printer", &look.neutral_tone);
    read_part("PXR_COLOUR", "1", "0", &look.colour);
    return look;
}

PictureLook& look_switches() {
    static PictureLook switches;
    return switches;
}

PictureLook look_now() {
    PictureLook look = look_from_environment();
    const PictureLook& switches = look_switches();
    look.area_scaling = look.area_scaling || switches.area_scaling;
    look.centred = look.centred || switches.centred;
    look.neutral_tone = look.neutral_tone || switches.neutral_tone;
    look.colour = look.colour || switches.colour;
    return look;
}

}  // namespace pxr
