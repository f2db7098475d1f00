#include "platform/dos_names.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace pxr {

namespace {

constexpr size_t BASE_LENGTH = 8;
constexpr size_t EXT_LENGTH = 3;

bool is_short_name_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || u <= 0x20) {
        return false;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

char upper_char(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool all_short_name_chars(const std::string& text) {
    return std::all_of(text.begin(), text.end(), is_short_name_char);
}

// Fills `out` (width characters) from `part`: "*" turns the rest into "?", blanks pad.
void fill_fcb_part(const std::string& part, char* out, size_t width) {
    size_t i = 0;
    for (char c : part) {
        if (i == width) {
            break;
        }
        if (c == '*') {
            while (i < width) {
                out[i++] = '?';
            }
            break;
        }
        out[i++] = upper_char(c);
    }
    while (i < width) {
        out[i++] = ' ';
    }
}

// The 11-character blank-padded form of a name or pattern.
std::string fcb_form(const std::string& name) {
    std::string out(BASE_LENGTH + EXT_LENGTH, ' ');
    if (name == "." || name == "..") {
        std::copy(name.begin(), name.end(), out.begin());
        return out;
    }
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext;
    if (dot != std::string::npos) {
        ext = name.substr(dot + 1);
        ext.resize(std::min(ext.size(), ext.find('.')));
    }
    fill_fcb_part(base, out.data(), BASE_LENGTH);
    fill_fcb_part(ext, out.data() + BASE_LENGTH, EXT_LENGTH);
    return out;
}

// Characters of an alias part: blanks and dots dropped, forbidden characters as "_".
std::string alias_part(const std::string& text, size_t limit) {
    std::string out;
    for (char c : text) {
        if (out.size() == limit) {
            break;
        }
        if (c == ' ' || c == '.') {
            continue;
        }
        out.push_back(is_short_name_char(c) ? upper_char(c) : '_');
    }
    return out;
}

struct AliasParts {
    std::string stem;  // at most 6 characters
    std::string ext;   // at most 3 characters
};

AliasParts alias_parts(const std::string& host_name) {
    size_t start = host_name.find_first_not_of('.');
    std::string name = start == std::string::npos ? std::string() : host_name.substr(start);
    size_t dot = name.rfind('.');
    AliasParts parts;
    parts.stem = alias_part(name.substr(0, dot), 6);
    if (dot != std::string::npos) {
        parts.ext = alias_part(name.substr(dot + 1), EXT_LENGTH);
    }
    if (parts.stem.empty()) {
        parts.stem = "_";
    }
    return parts;
}

std::string make_alias(const AliasParts& parts, unsigned number) {
    std::string tail = "~" + std::to_string(number);
    std::string stem = parts.stem.substr(0, BASE_LENGTH - std::min(tail.size(), BASE_LENGTH - 1));
    return stem + tail + (parts.ext.empty() ? "" : "." + parts.ext);
}

}  // namespace

std::string upper_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), upper_char);
    return text;
}

bool is_valid_short_name(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    if (base.empty() || base.size() > BASE_LENGTH || !all_short_name_chars(base)) {
        return false;
    }
    if (dot == std::string::npos) {
        return true;
    }
    std::string ext = name.substr(dot + 1);
    return !ext.empty() && ext.size() <= EXT_LENGTH && all_short_name_chars(ext);
}

std::vector<DosNameEntry> assign_short_names(std::vector<std::string> host_names) {
    std::sort(host_names.begin(), host_names.end());
    std::vector<DosNameEntry> entries(host_names.size());
    std::set<std::string> taken;
    for (size_t i = 0; i < host_names.size(); ++i) {
        entries[i].host_name = host_names[i];
        if (is_valid_short_name(host_names[i])) {
            std::string upper = upper_ascii(host_names[i]);
            if (taken.insert(upper).second) {
                entries[i].dos_name = upper;
            }
        }
    }
    std::map<std::string, unsigned> last_number;
    for (DosNameEntry& entry : entries) {
        if (!entry.dos_name.empty()) {
            continue;
        }
        AliasParts parts = alias_parts(entry.host_name);
        unsigned& number = last_number[parts.stem + "." + parts.ext];
        std::string alias;
        do {
            alias = make_alias(parts, ++number);
        } while (taken.count(alias) != 0);
        taken.insert(alias);
        entry.dos_name = alias;
    }
    return entries;
}

bool dos_wildcard_match(const std::string& pattern, const std::string& name) {
    std::string p = fcb_form(pattern);
    std::string n = fcb_form(name);
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '?' && p[i] != n[i]) {
            return false;
        }
    }
    return true;
}

std::string short_name_for_new_file(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if ((base.empty() && ext.empty()) || !all_short_name_chars(base) ||
        !all_short_name_chars(ext)) {
        return std::string();
    }
    base = upper_ascii(base.substr(0, BASE_LENGTH));
    ext = upper_ascii(ext.substr(0, EXT_LENGTH));
    return ext.empty() ? base : base + "." + ext;
}

}  // namespace pxr
