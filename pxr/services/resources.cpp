// The start-up scan of PXR.RES, the format table, and modules and data loaded on demand.
//
// Every module block is a far allocation of the resource's full size; the image (the data
// after the 8-byte magic) fills it from offset 0 and the last 8 bytes are zeroed, so that
// nothing in a block is left uninitialised. Images too short for what the program reads or
// writes in them (the entry table, the screen driver's parameter block, the 114-byte format
// header) are refused like a damaged module.
#include "pxr/services/resources.h"

#include <cstring>

#include "common/console.h"
#include "module_api/module_binding.h"
#include "platform/real_memory.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/screen_driver.h"

namespace pxr {

uint16_t resource_handle = 0;
FormatEntry format_table[MAX_FORMATS];
int format_count = 0;
uint8_t* screen_driver = nullptr;
uint8_t* key_filter = nullptr;
int init_done = 0;

namespace {

constexpr uint32_t MAGIC_SIZE = 8;
constexpr uint32_t SCRD_PARAMETERS_END = 50;  // columns 40, rows 42, colours 44-47, mode 48
constexpr uint16_t SCRD_ENTRY_COUNT = 5;
constexpr uint32_t EXTENSION_OFFSET = 46;

uint16_t word_at(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool is_type(const ResEntryHeader* entry, const char type[4]) {
    return std::memcmp(entry->type, type, 4) == 0;
}

// Reads the 8-byte magic at the start of the resource's data and compares it.
bool magic_matches(const ResEntryHeader* entry, uint16_t handle, const char magic[8]) {
    uint8_t read[MAGIC_SIZE];
    return entry->size >= MAGIC_SIZE && res_read(read, handle, MAGIC_SIZE) &&
           std::memcmp(read, magic, MAGIC_SIZE) == 0;
}

// True when the image's entry table lies inside its `image_size` bytes.
bool entry_table_fits(const uint8_t* image, uint32_t image_size) {
    return image_size >= 2 && 2u + 4u * word_at(image) <= image_size;
}

// Allocates a block of `size` bytes and reads the image (size - 8 bytes, the magic has been
// read) into it. Null when there is no memory or the read comes back short.
uint8_t* read_module_block(uint16_t handle, uint16_t size) {
    uint8_t* block = far_alloc(size);
    if (block == nullptr) {
        return nullptr;
    }
    uint16_t image_size = static_cast<uint16_t>(size - MAGIC_SIZE);
    if (!res_read(block, handle, image_size)) {
        far_free(block);
        return nullptr;
    }
    std::memset(block + image_size, 0, MAGIC_SIZE);
    return block;
}

void free_block(uint8_t*& block) {
    far_free(block);
    block = nullptr;
}

uint32_t module_image_size(const uint8_t* block) {
    uint32_t size = far_block_size(block);
    return size > MAGIC_SIZE ? size - MAGIC_SIZE : 0;
}

void visit_format(const ResEntryHeader* entry, uint16_t handle) {
    if (format_count >= MAX_FORMATS || !magic_matches(entry, handle, "VRAXIFMT")) {
        return;
    }
    uint8_t header[MODULE_HEADER_SIZE];
    if (entry->size < MAGIC_SIZE + MODULE_HEADER_SIZE ||
        !res_read(header, handle, MODULE_HEADER_SIZE)) {
        return;
    }
    FormatEntry& format = format_table[format_count];
    std::memset(format.extension, 0, sizeof format.extension);
    for (int i = 0; i < 3 && header[EXTENSION_OFFSET + i] != 0; ++i) {
        format.extension[i] = static_cast<char>(header[EXTENSION_OFFSET + i]);
    }
    format.module = nullptr;
    format.resource_number = static_cast<uint16_t>(entry->number & 0xFFFF);
    ++format_count;
}

void visit_init(const ResEntryHeader* entry, uint16_t handle) {
    if (!magic_matches(entry, handle, "VRAXINIT")) {
        return;
    }
    uint8_t* block = read_module_block(handle, entry->size);
    if (block == nullptr) {
        return;
    }
    uint32_t image_size = entry->size - MAGIC_SIZE;
    if (entry_table_fits(block, image_size)) {
        relocate_module(block);
        auto run = resolve_entry_as<InitEntry>(block, image_size, 0);
        if (run != nullptr) {
            uint32_t screen = screen_address != nullptr ? far_address(screen_address) : 0;
            run(block, screen, reinterpret_cast<uint8_t*>(&config()));
            init_done = 1;
        }
    }
    far_free(block);
}

// A driver that cannot take its parameters or whose five entries do not all lead to code
// could draw nothing; it is refused like a damaged one.
bool usable_screen_driver(uint8_t* image, uint32_t image_size) {
    if (image_size < SCRD_PARAMETERS_END || !entry_table_fits(image, image_size)) {
        return false;
    }
    relocate_module(image);
    for (uint16_t i = 0; i < SCRD_ENTRY_COUNT; ++i) {
        if (resolve_entry(image, image_size, i) == nullptr) {
            return false;
        }
    }
    return true;
}

void visit_screen_driver(const ResEntryHeader* entry, uint16_t handle) {
    if (!magic_matches(entry, handle, "VRAXSCRD")) {
        return;  // the driver loaded so far stays
    }
    if (screen_driver != nullptr) {
        free_block(screen_driver);
    }
    screen_driver = read_module_block(handle, entry->size);
    if (screen_driver == nullptr) {
        return;
    }
    if (!usable_screen_driver(screen_driver, entry->size - MAGIC_SIZE)) {
        free_block(screen_driver);
        return;
    }
    const ConfigBlock& c = config();
    screen_driver_init(screen_driver, 80, 25, c.normal_colour, c.inverse_colour, c.bright_colour,
                       c.dim_colour, 3);
}

void visit_key_filter(const ResEntryHeader* entry, uint16_t handle) {
    // An earlier filter goes before the new one's magic is even looked at.
    if (key_filter != nullptr) {
        free_block(key_filter);
    }
    if (!magic_matches(entry, handle, "VRAXCFLT")) {
        return;
    }
    key_filter = read_module_block(handle, entry->size);
    if (key_filter == nullptr) {
        return;
    }
    if (!entry_table_fits(key_filter, entry->size - MAGIC_SIZE)) {
        free_block(key_filter);
        return;
    }
    relocate_module(key_filter);
}

// The first three characters of the extension of a file name (after the last dot of its last
// component), zero padded; all zero when the name has none.
void name_extension(const char* name, char out[4]) {
    std::memset(out, 0, 4);
    const char* dot = nullptr;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '.') {
            dot = p;
        } else if (*p == '\\' || *p == '/' || *p == ':') {
            dot = nullptr;
        }
    }
    if (dot != nullptr) {
        std::strncpy(out, dot + 1, 3);
    }
}

bool same_extension(const char* a, const char* b) {
    return std::strncmp(a, b, 3) == 0;
}

}  // namespace

void reset_resources() {
    unload_format_modules();
    if (screen_driver != nullptr) {
        free_block(screen_driver);
    }
    if (key_filter != nullptr) {
        free_block(key_filter);
    }
    if (resource_handle != 0) {
        res_close(resource_handle);
        resource_handle = 0;
    }
    std::memset(format_table, 0, sizeof format_table);
    format_count = 0;
    init_done = 0;
}

int load_resources() {
    const char* directory = config().program_path;
    size_t length = strnlen(directory, sizeof config().program_path);
    char path[sizeof config().program_path + sizeof "PXR.RES"] = {};
    std::memcpy(path, directory, length);
    std::memcpy(path + length, "PXR.RES", sizeof "PXR.RES");
    resource_handle = res_open_for_reading(path);
    if (resource_handle == 0) {
        return 0;
    }
    res_enumerate(resource_handle, startup_visitor, nullptr);
    return 1;
}

int startup_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t, void*) {
    if (is_type(entry, "IFMT")) {
        visit_format(entry, handle);
    } else if (is_type(entry, "INIT")) {
        visit_init(entry, handle);
    } else if (is_type(entry, "SCRD")) {
        visit_screen_driver(entry, handle);
    } else if (is_type(entry, "CFLT")) {
        visit_key_filter(entry, handle);
    } else if (is_type(entry, "TEXT")) {
        replace_message_text(*entry, handle);
    }
    return 1;
}

uint8_t* load_resource(const char type[4], uint32_t number) {
    ResEntryHeader entry = {};
    int found = number == RES_NO_NUMBER ? res_find_nth(resource_handle, type, 0, &entry)
                                        : res_find(resource_handle, type, number, &entry);
    if (!found) {
        return nullptr;
    }
    uint8_t* block = far_alloc(entry.size);
    if (block == nullptr) {
        return nullptr;
    }
    if (entry.size > 0 && !res_read(block, resource_handle, entry.size)) {
        far_free(block);
        return nullptr;
    }
    return block;
}

int find_format_index(const char* file_name) {
    char extension[4];
    name_extension(file_name, extension);
    for (int i = 0; i < format_count; ++i) {
        if (same_extension(format_table[i].extension, extension)) {
            return i;
        }
    }
    return -1;
}

uint8_t* find_format_module(const char* file_name) {
    int index = find_format_index(file_name);
    if (index < 0) {
        return nullptr;
    }
    FormatEntry& format = format_table[index];
    if (format.module == nullptr) {
        format.module = load_format_module(format.resource_number);
    }
    return format.module;
}

uint8_t* load_format_module(uint16_t number) {
    ResEntryHeader entry = {};
    if (!res_find(resource_handle, "IFMT", number, &entry) ||
        entry.size < MAGIC_SIZE + MODULE_HEADER_SIZE) {
        return nullptr;
    }
    uint8_t* block = far_alloc(entry.size);
    if (block == nullptr) {
        unload_format_modules();
        block = far_alloc(entry.size);
        if (block == nullptr) {
            return nullptr;
        }
    }
    uint8_t magic[MAGIC_SIZE];
    uint16_t image_size = static_cast<uint16_t>(entry.size - MAGIC_SIZE);
    if (!res_read(magic, resource_handle, MAGIC_SIZE) ||
        std::memcmp(magic, "VRAXIFMT", MAGIC_SIZE) != 0 ||
        !res_read(block, resource_handle, image_size) || !entry_table_fits(block, image_size)) {
        far_free(block);
        return nullptr;
    }
    std::memset(block + image_size, 0, MAGIC_SIZE);
    descramble_module(block, entry.size);
    return block;
}

void descramble_module(uint8_t* image, uint16_t size) {
    if (size > MAGIC_SIZE + MODULE_HEADER_SIZE) {
        uint32_t body = size - MAGIC_SIZE - MODULE_HEADER_SIZE;
        for (uint32_t i = 0; i < body; ++i) {
            image[MODULE_HEADER_SIZE + i] ^= MODULE_KEY[i % 8];
        }
    }
    relocate_module(image);
}

// The segment word of every entry becomes the block's own segment. For a far block the table
// is bounded by the block's size, so a damaged entry count cannot reach beyond it.
void relocate_module(uint8_t* image) {
    uint16_t segment = far_segment(image);
    uint32_t count = word_at(image);
    uint32_t block_size = far_block_size(image);
    if (block_size != 0 && 2 + 4 * count > block_size) {
        count = block_size >= 2 ? (block_size - 2) / 4 : 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        image[4 + 4 * i] = static_cast<uint8_t>(segment & 0xFF);
        image[5 + 4 * i] = static_cast<uint8_t>(segment >> 8);
    }
}

void unload_format_modules() {
    for (FormatEntry& format : format_table) {
        if (format.module != nullptr) {
            free_block(format.module);
        }
    }
}

void unload_other_modules(const char* name1, const char* name2) {
    char first[4] = {};
    char second[4] = {};
    bool has_first = name1 != nullptr && name1[0] != '\0';
    bool has_second = name2 != nullptr && name2[0] != '\0';
    if (has_first) {
        name_extension(name1, first);
    }
    if (has_second) {
        name_extension(name2, second);
    }
    for (int i = 0; i < format_count; ++i) {
        FormatEntry& format = format_table[i];
        if (format.module == nullptr) {
            continue;
        }
        bool keep = (has_first && same_extension(format.extension, first)) ||
                    (has_second && same_extension(format.extension, second));
        if (!keep) {
            free_block(format.module);
        }
    }
}

uint16_t filter_key(uint16_t key) {
    if (key_filter == nullptr) {
        return key;
    }
    auto filter = resolve_entry_as<KeyFilterEntry>(key_filter, module_image_size(key_filter), 0);
    return filter != nullptr ? filter(key_filter, key) : key;
}

}  // namespace pxr
