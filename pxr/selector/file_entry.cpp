/*
 * Turns one reading of the current directory into the packed records that a listing shows.
 * DirectoryScan::read keeps the raw matches, and count and collect put them through the same test,
 * so for one pattern and kind they agree until the next read. Before the first read both find
 * nothing. collect builds its records with fill_entry, which also writes the label, and
 * sort_entries orders the finished list by name.
 */
#include "pxr/selector/file_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/platform.h"

namespace pxr {

namespace {

// The attributes that keep an entry out of a search for ordinary files.
constexpr uint8_t NOT_ORDINARY = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

bool is_dot(const char* name) {
    return name[0] == '.' && name[1] == '\0';
}

// Kind 0 takes ordinary files only; kind 16 directories other than ".". The directory is read
// asking for directories too, which leaves out hidden and system entries of either kind.
bool match_wanted(const DosFindResult& match, const char* pattern, int kind) {
    // A kind other than 16 is treated as 0. ".." passes the test for directories, since is_dot
    // wants the NUL right after the first dot.
    bool wanted = kind == 16 ? (match.attributes & ATTR_DIRECTORY) != 0 && !is_dot(match.file_name)
                             : (match.attributes & NOT_ORDINARY) == 0;
    return wanted && dos_wildcard_match(pattern, match.file_name);
}

}  // namespace

void fill_entry(FileEntry& entry, const DosFindResult& match) {
    std::memset(&entry, 0, sizeof entry);
    entry.attributes = match.attributes;
    entry.file_time = match.file_time;
    entry.file_date = match.file_date;
    entry.file_size = match.file_size;
    std::memcpy(entry.file_name, match.file_name, sizeof entry.file_name);
    // Comes last because the label is made from entry.file_name.
    set_entry_label(entry);
}

namespace {

bool name_before(const FileEntry& a, const FileEntry& b) {
    // strcmp compares the bytes as unsigned char, which is the order the list is shown in.
    return std::strcmp(a.file_name, b.file_name) < 0;
}

}  // namespace

void DirectoryScan::read() {
    // Cleared first, so that a failed reading leaves an empty scan and not the previous folder's
    // entries.
    found_.clear();
    DosFiles* files = platform().files;
    if (files == nullptr) {
        return;
    }
    DosFindResult match;
    uint32_t search_id = 0;
    if (!files->find_first("*.*", ATTR_DIRECTORY, &match, &search_id)) {
        return;
    }
    do {
        // The name is read as a C string later on, so it is given an end here whatever the search
        // left in its last byte.
        match.file_name[sizeof match.file_name - 1] = '\0';
        found_.push_back(match);
    } while (files->find_next(search_id, &match));
    files->find_close(search_id);
}

uint32_t DirectoryScan::count(const char* pattern, int kind) const {
    return static_cast<uint32_t>(
        std::count_if(found_.begin(), found_.end(), [pattern, kind](const DosFindResult& match) {
            return match_wanted(match, pattern, kind);
        }));
}

FileEntry* DirectoryScan::collect(FileEntry* destination, const FileEntry* end, const char* pattern,
                                  int kind) const {
    for (const DosFindResult& match : found_) {
        if (destination >= end) {
            break;
        }
        if (match_wanted(match, pattern, kind)) {
            fill_entry(*destination++, match);
        }
    }
    return destination;
}

void sort_entries(FileEntry* list, uint32_t count) {
    if (list != nullptr && count > 1) {
        // Stable, so records of equal name keep the order in which they were collected.
        std::stable_sort(list, list + count, name_before);
    }
}

void set_entry_label(FileEntry& entry) {
    char label[14];
    std::snprintf(label, sizeof label, " %-12.12s", entry.file_name);
    // The record is packed, so these 14 bytes cover tag_mark (a blank), the 12 characters of
    // display_name and label_end (the NUL). "A.GIF" gives a blank, the name and seven blanks.
    std::memcpy(&entry, label, sizeof label);
}

std::vector<std::string> split_patterns(const char* pattern_list) {
    std::vector<std::string> items;
    std::string item;
    for (const char* p = pattern_list; p != nullptr && *p != '\0'; ++p) {
        if (*p == ';') {
            if (!item.empty()) {
                items.push_back(item);
            }
            item.clear();
        } else {
            item.push_back(*p);
        }
    }
    // The last item has no semicolon behind it to store it.
    if (!item.empty()) {
        items.push_back(item);
    }
    return items;
}

}  // namespace pxr
