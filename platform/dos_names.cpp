#include "platform/dos_names.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string_view>

#include "platform/dos_name_letters.h"

namespace pxr {

namespace {

constexpr size_t BASE_LENGTH = 8;
constexpr size_t EXT_LENGTH = 3;

bool is_short_name_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // This test also keeps a zero byte away from std::strchr below, which would find it as the
    // terminator of the list.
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
    // Split at the first dot, these two would become nothing but blanks, so they are copied as
    // they stand.
    if (name == "." || name == "..") {
        std::copy(name.begin(), name.end(), out.begin());
        return out;
    }
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext;
    if (dot != std::string::npos) {
        ext = name.substr(dot + 1);
        // The extension ends at a second dot: "A.B.C" gives "B". Without one, find() returns npos,
        // the largest size_t, and the whole text is kept.
        ext.resize(std::min(ext.size(), ext.find('.')));
    }
    fill_fcb_part(base, out.data(), BASE_LENGTH);
    fill_fcb_part(ext, out.data() + BASE_LENGTH, EXT_LENGTH);
    return out;
}

// Characters of an alias part, one per character of the host name (dos_name_letters.h):
// blanks and dots dropped, characters DOS forbids as "_".
std::string alias_part(std::string_view text, size_t limit) {
    std::string out;
    for (char c : alias_letters(text)) {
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
    // Leading dots do not start an extension: ".bashrc" gives the stem "BASHRC" alone. After them
    // the last dot counts, so "archive.tar.gz" gives "ARCHIV" and "GZ". A name of dots only ends
    // up with the stem "_".
    size_t start = host_name.find_first_not_of('.');
    std::string_view name(host_name);
    name.remove_prefix(start == std::string::npos ? name.size() : start);
    size_t dot = name.rfind('.');
    AliasParts parts;
    parts.stem = alias_part(name.substr(0, dot), 6);
    if (dot != std::string_view::npos) {
        parts.ext = alias_part(name.substr(dot + 1), EXT_LENGTH);
    }
    if (parts.stem.empty()) {
        parts.stem.push_back('_');
    }
    return parts;
}

// STEM~N.EXT, the stem cut so that the base keeps to 8 characters.
std::string make_alias(const AliasParts& parts, unsigned number) {
    std::string tail(1, '~');
    tail.append(std::to_string(number));
    // A longer number shortens the stem: "HOLIDA" becomes "HOLIDA~1" with 1 and "HOLI~100" with
    // 100. The inner minimum keeps the subtraction from reaching zero, so one character of the
    // stem remains.
    std::string alias(parts.stem, 0, BASE_LENGTH - std::min(tail.size(), BASE_LENGTH - 1));
    alias.append(tail);
    if (!parts.ext.empty()) {
        alias.push_back('.');
        alias.append(parts.ext);
    }
    return alias;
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

void FolderAliases::hold(const std::string& host_name, const std::string& dos_name) {
    present_[host_name] = dos_name;
    holders_[dos_name] = host_name;
    given_[host_name] = dos_name;
}

std::string FolderAliases::new_alias(const std::string& host_name) {
    AliasParts parts = alias_parts(host_name);
    std::string key = parts.stem;
    key.push_back('.');
    key.append(parts.ext);
    // A reference, so that the increments below are stored for the next call. The loop is still
    // needed: a host file may itself be called "HOLIDA~2", and two stems cut to "HOLI" can meet at
    // the same number.
    unsigned& number = last_number_[key];
    std::string alias;
    do {
        alias = make_alias(parts, ++number);
    } while (held(alias) || aliases_given_.count(alias) != 0);
    aliases_given_.insert(alias);
    return alias;
}

void FolderAliases::update(const std::vector<std::string>& host_names) {
    // The set drops duplicates and gives the bytewise order in which the names are served below.
    std::set<std::string> names(host_names.begin(), host_names.end());
    std::map<std::string, std::string> previous = std::move(present_);
    // A moved-from map is valid but its contents are unspecified, hence the explicit clear.
    present_.clear();
    holders_.clear();
    // Names that stayed keep their short names: nobody else could take them meanwhile.
    std::vector<std::string> returning;
    std::set<std::string> fresh;
    for (const std::string& name : names) {
        auto stayed = previous.find(name);
        if (stayed != previous.end()) {
            hold(name, stayed->second);
        } else if (given_.count(name) != 0) {
            returning.push_back(name);
        } else {
            fresh.insert(name);
        }
    }
    for (const std::string& name : returning) {
        // Names that differ only in case can have had the same short name at different times. The
        // first one in order takes it back, the other is treated as new.
        std::string old = given_[name];
        if (held(old)) {
            fresh.insert(name);
        } else {
            hold(name, old);
        }
    }
    std::vector<std::string> need_alias;
    for (const std::string& name : fresh) {
        std::string upper = upper_ascii(name);
        // Valid names are settled before any alias is made, so a host file really called
        // "HOLIDA~1.JPG" can keep that name and new_alias() counts past it. If that text was once
        // given out as an alias, the file gets an alias of its own instead.
        if (is_valid_short_name(name) && !held(upper) && aliases_given_.count(upper) == 0) {
            hold(name, upper);
        } else {
            need_alias.push_back(name);
        }
    }
    for (const std::string& name : need_alias) {
        hold(name, new_alias(name));
    }
}

std::vector<DosNameEntry> FolderAliases::entries() const {
    std::vector<DosNameEntry> out;
    out.reserve(present_.size());
    for (const auto& [host_name, dos_name] : present_) {
        out.push_back(DosNameEntry{host_name, dos_name});
    }
    return out;
}

std::string FolderAliases::host_name_of(const std::string& dos_name) const {
    auto it = holders_.find(dos_name);
    return it == holders_.end() ? std::string() : it->second;
}

std::string FolderAliases::dos_name_of(const std::string& host_name) const {
    auto it = present_.find(host_name);
    return it == present_.end() ? std::string() : it->second;
}

bool FolderAliases::alias_of_gone_entry(const std::string& dos_name) const {
    return aliases_given_.count(dos_name) != 0 && !held(dos_name);
}

void FolderAliases::promise(const std::string& host_name, const std::string& dos_name) {
    given_[host_name] = dos_name;
}

std::string alias_extension(const std::string& host_name) {
    return alias_parts(host_name).ext;
}

std::vector<DosNameEntry> assign_short_names(const std::vector<std::string>& host_names) {
    FolderAliases folder;
    folder.update(host_names);
    return folder.entries();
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
    base = base.substr(0, BASE_LENGTH);
    ext = ext.substr(0, EXT_LENGTH);
    return ext.empty() ? base : base + "." + ext;
}

}  // namespace pxr
