// PXR.RES at run time: the start-up scan, the format table, and modules and data loaded on
// demand. Everything here is for the main thread (the copies of module images are then the
// caller's, to hand to any thread).
#pragma once

#include <cstdint>
#include <vector>

#include "common/resfile.h"
#include "module_api/module_interface.h"

namespace pxr {

constexpr int MAX_FORMATS = 20;

struct FormatEntry {
    char extension[4];
    uint8_t* module;  // loaded IFMT image, null until needed
    uint16_t resource_number;
};

extern uint16_t resource_handle;
extern FormatEntry format_table[MAX_FORMATS];
extern int format_count;
extern uint8_t* screen_driver;  // loaded SCRD image (far block), or null
extern uint8_t* key_filter;     // loaded CFLT image (far block), or null
extern int init_done;

// Forgets everything loaded (tests, and the start of a run).
void reset_resources();

int load_resources();
int startup_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t index, void* context);
uint8_t* load_resource(const char type[4], uint32_t number);  // far block, caller frees
uint8_t* find_format_module(const char* file_name);
// The format_table entry whose extension matches the file's first, or -1.
int find_format_index(const char* file_name);
// A copy in host memory of the image of the module that find_format_module would give for the
// file, made without loading it (no conventional memory is used): copied from its block when
// it is loaded, else read from PXR.RES and descrambled, its entry segments left as stored.
// False when no format matches or the module cannot be read (module_copy.cpp).
bool copy_format_module(const char* file_name, std::vector<uint8_t>* image);
uint8_t* load_format_module(uint16_t number);
void descramble_module(uint8_t* image, uint16_t size);
void relocate_module(uint8_t* image);
void unload_format_modules();
void unload_other_modules(const char* name1, const char* name2);

// The file patterns of the registered formats, in format_table order ("*.GIF;*.PCX;"), as
// build_pattern_list makes them after the start-up scan: the file selector's list and floppy
// mode's.
extern char pattern_list[128];
void build_pattern_list();

// The key filter's entry 0, or the key unchanged when no filter is loaded.
uint16_t filter_key(uint16_t key);

}  // namespace pxr
