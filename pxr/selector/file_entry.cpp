#include "pxr/selector/file_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace pxr {

namespace {

// DOS search attribute for each kind: 0 asks for ordinary files only, 16 adds directories.
uint8_t search_attribute(int kind) {
    return kind == 16 ? ATTR_DIRECTORY : 0;
}

bool is_dot(const char* name) {
    return name[0] == '.' && name[1] == '\0';
}

// Kind 0 takes every match; kind 16 only directories other than ".".
bool match_wanted(const DosFindResult& match, int kind) {
    if (kind != 16) {
        return true;
    }
    return (match.attributes & ATTR_DIRECTORY) != 0 && !is_dot(match.file_name);
}

// Calls visit for every wanted match of the pattern; stops early when visit returns false.
template <typename Visit>
void for_each_match(const char* pattern, int kind, Visit visit) {
    DosFiles* files = platform().files;
    if (files == nullptr) {
        return;
    }
    DosFindResult match;
    uint32_t search_id = 0;
    if (!files->find_first(pattern, search_attribute(kind), &match, &search_id)) {
        return;
    }
    do {
        match.file_name[sizeof match.file_name - 1] = '\0';
        if (match_wanted(match, kind) && !visit(match)) {
            break;
        }
    } while (files->find_next(search_id, &match));
    files->find_close(search_id);
}

void fill_entry(FileEntry& entry, const DosFindResult& match) {
    std::memset(&entry, 0, sizeof entry);
    entry.attributes = match.attributes;
    entry.file_time = match.file_time;
    entry.file_date = match.file_date;
    entry.file_size = match.file_size;
    std::memcpy(entry.file_name, match.file_name, sizeof entry.file_name);
    set_entry_label(entry);
}

bool name_before(const FileEntry& a, const FileEntry& b) {
    // strcmp compares the bytes as unsigned char, which is the order the list is shown in.
    return std::strcmp(a.file_name, b.file_name) < 0;
}

}  // namespace

uint32_t count_matches(const char* pattern, int kind) {
    uint32_t count = 0;
    for_each_match(pattern, kind, [&count](const DosFindResult&) {
        ++count;
        return count != UINT32_MAX;
    });
    return count;
}

FileEntry* collect_matches(FileEntry* destination, const char* pattern, int kind) {
    for_each_match(pattern, kind, [&destination](const DosFindResult& match) {
        fill_entry(*destination++, match);
        return true;
    });
    return destination;
}

FileEntry* collect_matches(FileEntry* destination, FileEntry* end, const char* pattern, int kind) {
    if (destination >= end) {
        return destination;
    }
    for_each_match(pattern, kind, [&destination, end](const DosFindResult& match) {
        fill_entry(*destination++, match);
        return destination < end;
    });
    return destination;
}

void sort_entries(FileEntry* list, uint32_t count) {
    if (list != nullptr && count > 1) {
        std::stable_sort(list, list + count, name_before);
    }
}

void set_entry_label(FileEntry& entry) {
    char label[14];
    std::snprintf(label, sizeof label, " %-12.12s", entry.file_name);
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
    if (!item.empty()) {
        items.push_back(item);
    }
    return items;
}

}  // namespace pxr
