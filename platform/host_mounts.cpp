/*
 * Reads the kernel's mount table line by line into entries, keeping the order of the lines and
 * dropping those that do not parse. A line is split at its blanks while the escapes still stand,
 * and only then are the mount point and source unescaped, so a blank inside a path cannot split
 * it. One decoder serves both the octal and the hexadecimal form.
 */
#include "platform/host_mounts.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace pxr {

namespace {

// The 99 for any other character lies above both bases, so one comparison refuses it along with
// digits too large for the base, such as '9' in octal.
int digit_value(char c, int base) {
    int v = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : 99;
    return v < base ? v : -1;
}

// Value of the escape at text[i] ("\xHH" or "\ooo"), or -1 when there is none.
int escape_value(const std::string& text, size_t i) {
    if (text[i] != '\\' || i + 3 >= text.size()) {
        return -1;
    }
    bool hex = text[i + 1] == 'x';
    int base = hex ? 16 : 8;
    size_t first = hex ? i + 2 : i + 1;
    int value = 0;
    // Both forms are four characters long: two digits follow "\x", three follow a bare backslash.
    // For "\040" the value runs 0, 4, 32.
    for (size_t k = first; k < i + 4; ++k) {
        int d = digit_value(text[k], base);
        if (d < 0) {
            return -1;
        }
        value = value * base + d;
    }
    // Three octal digits reach 511, more than a byte holds, so "\400" (256) stays as plain text.
    return value <= 0xFF ? value : -1;
}

// A whole decimal number.
bool parse_number(const std::string& text, uint32_t* out) {
    const char* end = text.data() + text.size();
    // Signs, blanks and values above 32 bits fail; the check of where reading stopped refuses
    // "8x".
    auto [stop, error] = std::from_chars(text.data(), end, *out);
    return error == std::errc() && stop == end && !text.empty();
}

// "8:17" into its two numbers.
bool parse_device(const std::string& text, MountEntry* out) {
    size_t colon = text.find(':');
    return colon != std::string::npos && parse_number(text.substr(0, colon), &out->major) &&
           parse_number(text.substr(colon + 1), &out->minor);
}

// "36 25 8:17 / /media/me/CARD rw,nosuid shared:1 - vfat /dev/sdb1 rw": id, parent, device,
// root, mount point, options, optional fields up to "-", type, source, super options.
bool parse_line(const std::string& line, MountEntry* out) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, field;
    if (!(fields >> id >> parent >> device >> root >> point) || !parse_number(id, &out->id) ||
        !parse_device(device, out)) {
        return false;
    }
    // The number of optional fields varies, so they are skipped up to the "-"; a line that ends
    // first leaves another word in the field and is refused below.
    while (fields >> field && field != "-") {
    }
    if (field != "-" || !(fields >> out->type >> out->source)) {
        return false;
    }
    out->mount_point = unescape_mount_text(point);
    out->source = unescape_mount_text(out->source);
    return true;
}

}  // namespace

std::string unescape_mount_text(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        int value = escape_value(text, i);
        if (value >= 0) {
            out.push_back(static_cast<char>(value));
            // The loop's own step passes the fourth character.
            i += 3;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::vector<MountEntry> read_mount_table(const std::string& path) {
    std::vector<MountEntry> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        MountEntry entry;
        if (parse_line(line, &entry)) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

}  // namespace pxr
