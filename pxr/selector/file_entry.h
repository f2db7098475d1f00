// The 43-byte directory record shown by the file selector and handed to file_action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pxr {

constexpr uint8_t TAG_MARK = 0xF0;
constexpr uint16_t ACTION_OK = 0x01;
constexpr uint16_t ACTION_DONE = 0x02;
constexpr uint16_t ACTION_STOP = 0x04;
constexpr uint16_t ACTION_ERROR = 0x08;
constexpr uint16_t ACTION_RESCAN = 0x10;
constexpr int ENTRIES_PER_PAGE = 80;

#pragma pack(push, 1)
struct FileEntry {
    uint8_t tag_mark;
    char display_name[12];
    uint8_t label_end;
    uint8_t search_state[7];
    uint8_t attributes;
    uint16_t file_time;
    uint16_t file_date;
    uint32_t file_size;
    char file_name[13];
};
#pragma pack(pop)

static_assert(sizeof(FileEntry) == 43);

using FileAction = uint16_t (*)(const FileEntry& entry, uint16_t key, uint16_t count);
// Told of the tagged files, in order, before they are handed to file_action with the key.
using WalkNotice = void (*)(const FileEntry* entries, uint32_t count, uint16_t key);

// One reading of the current directory for a listing: every entry a listing can show (files
// and directories, not hidden or system ones) in the order the file layer found them. The
// matches of each of the listing's patterns are counted and collected from it, so that one
// listing reads the directory once, however many patterns it has. Kind 0 asks for ordinary
// files; kind 16 for directories (and ".."), never ".".
class DirectoryScan {
  public:
    // Reads the current directory; nothing is found when it cannot be read.
    void read();
    uint32_t count(const char* pattern, int kind) const;
    // Writes the records of the matches from destination on, none at or beyond end; returns
    // the record after the last one written.
    FileEntry* collect(FileEntry* destination, const FileEntry* end, const char* pattern,
                       int kind) const;

  private:
    std::vector<DosFindResult> found_;
};

// The record of a directory search's match as a listing holds it: untagged, labelled.
void fill_entry(FileEntry& entry, const DosFindResult& match);
// The items of a pattern list ("*.GIF;*.PCX;" gives "*.GIF" and "*.PCX").
std::vector<std::string> split_patterns(const char* pattern_list);
// Sorts records by file_name, bytes compared unsigned.
void sort_entries(FileEntry* list, uint32_t count);
// Writes " %-12.12s" of file_name into the label (which also untags the record).
void set_entry_label(FileEntry& entry);

}  // namespace pxr
