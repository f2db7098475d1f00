/*
 * Keeps the one shared Platform object behind its accessors, and builds the DosFiles defaults from
 * DOS path text and the virtual drive and directory calls.
 */
#include "platform/platform.h"

namespace pxr {

namespace {

Platform& installed() {
    static Platform p;
    return p;
}

}  // namespace

Platform& platform() {
    return installed();
}

void set_platform(const Platform& p) {
    // Copies just the pointers, so the services must outlive their use.
    installed() = p;
}

uint16_t paper_size() {
    Paper* paper = installed().paper;
    return paper != nullptr ? paper->paper_size() : PAPER_LETTER;
}

std::string DosFiles::current_place() {
    int drive = current_drive();
    std::string place(1, static_cast<char>('A' + drive));
    place.append(":\\");
    std::string directory;
    // On failure the place stays the bare root, such as "C:\".
    if (current_directory(drive, &directory)) {
        place.append(directory);
    }
    return place;
}

std::string DosFiles::host_name(const char* path) {
    std::string text = path != nullptr ? path : "";
    // "C:A.JPG" gives "A.JPG"; a trailing backslash gives "".
    size_t cut = text.find_last_of("\\/:");
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

bool DosFiles::return_to_place(const std::string& place) {
    // Without a drive colon, nothing is changed.
    if (place.size() < 2 || place[1] != ':') {
        return false;
    }
    set_current_drive(place[0] - 'A');
    return change_directory(place.c_str()).ok;
}

}  // namespace pxr
