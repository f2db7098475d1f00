// The print job: the file selector's file_action callback.
#pragma once

#include <cstdint>

namespace pxr {

struct FileEntry;

extern uint16_t fonts_downloaded;

uint16_t file_action(const FileEntry& entry, uint16_t key, uint16_t count);
uint16_t print_file(const FileEntry& entry, uint16_t total);

}  // namespace pxr
