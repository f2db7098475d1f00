// Directory searches of the host file layer (INT 21h 4Eh / 4Fh).
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos_names.h"
#include "platform/host_files_impl.h"
#include "platform/host_paths.h"

namespace pxr {

namespace {

// Searches kept in searches_ at one time; find_first makes room at this count, because a program
// may stop partway through a search without calling find_close.
constexpr size_t MAX_OPEN_SEARCHES = 64;
// Attributes that keep an entry out unless the search asks for them. Read-only is not among them,
// so a read-only file is listed even with attributes 0.
constexpr uint8_t HIDING_ATTRIBUTES = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

// DOS packed date and time of a host time stamp, clamped to the years DOS can show.
void set_dos_time(time_t stamp, DosFindResult* out) {
    struct tm local {};
    localtime_r(&stamp, &local);
    int year = local.tm_year + 1900;
    if (year < 1980) {
        // Month 1, day 1 and a year field of 0: 1 January 1980, the earliest date the format can
        // hold.
        out->file_date = (1 << 5) | 1;
        out->file_time = 0;
        return;
    }
    // The year field has seven bits, so 1980 + 127 = 2107 is the last year; month, day and time
    // stay those of the stamp.
    if (year > 2107) {
        year = 2107;
    }
    // tm_mon counts from 0, hence the + 1. 15 March 2024 gives (44 << 9) | (3 << 5) | 15 = 0x586F.
    out->file_date =
        static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // Seconds are stored in steps of two to fit five bits: 31 becomes 15 and reads back as 30.
    out->file_time =
        static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

void set_name(const std::string& name, DosFindResult* out) {
    // The zero fill together with the copy limit of one byte less than the field keeps the name
    // terminated, even when it is cut short.
    std::memset(out->file_name, 0, sizeof out->file_name);
    std::memcpy(out->file_name, name.data(), std::min(name.size(), sizeof out->file_name - 1));
}

// The find result for an entry of the open directory; false for entries that are neither
// files nor directories.
bool describe(int directory, const std::string& host_name, const std::string& dos_name,
              DosFindResult* out, FileIdentity* identity) {
    struct statx info {};
    if (!identity_of(directory, host_name.c_str(), 0, identity, &info) ||
        !(S_ISREG(info.stx_mode) || S_ISDIR(info.stx_mode))) {
        return false;
    }
    bool directory_entry = S_ISDIR(info.stx_mode);
    out->attributes = directory_entry ? ATTR_DIRECTORY : 0;
    // Asks whether writing is possible instead of reading the mode bits, so a file on a file
    // system mounted read-only is marked too.
    if (faccessat(directory, host_name.c_str(), W_OK, 0) != 0) {
        out->attributes |= ATTR_READ_ONLY;
    }
    if (!host_name.empty() && host_name[0] == '.') {
        out->attributes |= ATTR_HIDDEN;
    }
    // The field has 32 bits: a 5 GiB file shows as 4294967295 instead of wrapping round to 1 GiB.
    out->file_size = directory_entry              ? 0
                     : info.stx_size > 0xFFFFFFFF ? 0xFFFFFFFFu
                                                  : static_cast<uint32_t>(info.stx_size);
    set_dos_time(static_cast<time_t>(info.stx_mtime.tv_sec), out);
    set_name(dos_name, out);
    return true;
}

// A volume label as directory searches show it: a dot after the eighth character.
std::string label_as_name(const std::string& label) {
    // "HOLIDAYPICS" becomes "HOLIDAYP.ICS", a form that a pattern with a dot can match.
    return label.size() > 8 ? label.substr(0, 8) + "." + label.substr(8) : label;
}

// A folder that cannot be read (its permissions changed while it was current) still lists
// "." and "..", so that the user can always go back up.
void add_way_back(const LocatedPath& at, const std::string& pattern, uint8_t attributes,
                  std::vector<DosFindResult>* results) {
    if (at.parts.empty() || (attributes & ATTR_DIRECTORY) == 0) {
        return;
    }
    for (const char* dots : {".", ".."}) {
        if (dos_wildcard_match(pattern, dots)) {
            DosFindResult entry;
            entry.attributes = ATTR_DIRECTORY;
            set_name(dots, &entry);
            results->push_back(entry);
        }
    }
}

}  // namespace

// Runs the whole search at once; find_first stores the list and find_next only steps through it,
// so later changes in the folder do not show. The label comes first, then the dot entries, then
// the names from names_.
std::vector<DosFindResult> HostFiles::search(const LocatedPath& at, uint8_t attributes) {
    std::vector<DosFindResult> results;
    std::string here = host_directory(at.drive, at.parts);
    std::string pattern = at.last.empty() ? std::string("*.*") : at.last;
    if (attributes & ATTR_VOLUME) {
        std::string label = label_as_name(volume_label_of(at.drive));
        if (!label.empty() && dos_wildcard_match(pattern, label)) {
            DosFindResult entry;
            entry.attributes = ATTR_VOLUME;
            set_name(label, &entry);
            results.push_back(entry);
        }
        // Only a search for the label alone ends here; with further attribute bits set, files and
        // directories follow it.
        if (attributes == ATTR_VOLUME) {
            return results;
        }
    }
    std::vector<DosNameEntry> entries;
    // A drive's root has no parent to show, so the dot entries are added only below it.
    if (!at.parts.empty()) {
        entries.push_back(DosNameEntry{".", "."});
        entries.push_back(DosNameEntry{"..", ".."});
    }
    for (DosNameEntry& entry : names_.list(here)) {
        entries.push_back(std::move(entry));
    }
    int directory = open(here.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        add_way_back(at, pattern, attributes, &results);
        return results;
    }
    std::vector<std::pair<std::string, ListedEntry>> shown;
    for (const DosNameEntry& entry : entries) {
        DosFindResult found;
        FileIdentity identity;
        if (!dos_wildcard_match(pattern, entry.dos_name) ||
            !describe(directory, entry.host_name, entry.dos_name, &found, &identity)) {
            continue;
        }
        bool dots = entry.host_name == "." || entry.host_name == "..";
        if (dots) {
            // describe marks names that start with a dot as hidden; without this reset, a search
            // asking only for directories would lose "." and "..".
            found.attributes = ATTR_DIRECTORY;
        }
        // Each hiding attribute of the entry must be asked for: a hidden directory needs both
        // ATTR_HIDDEN and ATTR_DIRECTORY, while a plain file passes any search.
        if ((found.attributes & HIDING_ATTRIBUTES & ~attributes) == 0) {
            results.push_back(found);
            if (!dots) {
                shown.emplace_back(entry.dos_name, ListedEntry{entry.host_name, identity});
            }
        }
    }
    names_.note_listed(here, shown);  // a name shown names what it was shown for
    close(directory);
    return results;
}

bool HostFiles::find_first(const char* pattern, uint8_t attributes, DosFindResult* out,
                           uint32_t* search_id) {
    LocatedPath at;
    if (locate(pattern, &at) != 0) {
        return false;
    }
    std::vector<DosFindResult> results = search(at, attributes);
    if (results.empty()) {
        return false;
    }
    // Room is made before the insertion, so the count stays within the limit. A search dropped
    // here simply ends: find_next returns false for its id.
    while (searches_.size() >= MAX_OPEN_SEARCHES) {
        searches_.erase(searches_.begin());
    }
    uint32_t id = next_search_id_++;
    // When the counter wraps round, 0 is skipped as an id.
    if (next_search_id_ == 0) {
        next_search_id_ = 1;
    }
    *out = results[0];
    // The first result was copied out above, before this move empties the list, so find_next
    // starts at index 1.
    searches_[id] = HostSearch{std::move(results), 1};
    *search_id = id;
    return true;
}

bool HostFiles::find_next(uint32_t search_id, DosFindResult* out) {
    auto it = searches_.find(search_id);
    if (it == searches_.end()) {
        return false;
    }
    // A search that has run out is dropped at once; further calls with its id fail in the lookup
    // above.
    if (it->second.next >= it->second.results.size()) {
        searches_.erase(it);
        return false;
    }
    *out = it->second.results[it->second.next++];
    return true;
}

void HostFiles::find_close(uint32_t search_id) {
    searches_.erase(search_id);
}

}  // namespace pxr
