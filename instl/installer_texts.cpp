/*
 * Keeps the installer's messages and labels in writable buffers that start from compiled texts and
 * can be overwritten from a resource file. The table is filled on first use or by
 * reset_installer_texts, and loading passes each resource to replace_installer_text, which checks
 * type, slot and size before it changes anything. Changes are made in place, so a pointer from
 * installer_text shows later replacements too. format_text puts arguments into such a text without
 * trusting its conversions.
 */
#include "instl/installer_texts.h"

#include <cstring>

namespace pxr::instl {

namespace {

// Room for the longest compiled text, its terminator and a guard zero that no replacement
// reaches, so that every slot stays terminated whatever a resource holds.
constexpr size_t SLOT_STORAGE = 72;

// The starting state of a slot. The kind decides how long a replacement may be, and a null text
// leaves the slot's buffer empty.
struct CompiledText {
    uint16_t kind;
    const char* text;
};

// clang-format off
constexpr CompiledText COMPILED[INSTALLER_TEXT_COUNT] = {
    {TEXT_FIXED, "%s updated.\r\n"},
    {TEXT_FIXED, "Update error - %s may be corrupted.\r\n"},
    {TEXT_FIXED, "Aborted"},
    {TEXT_FIXED, "Wrong installer version.\r\n"},
    {TEXT_FIXED, "Error locating %s configuration block.\r\n"},
    {TEXT_FIXED, "Can't find %s.\r\n"},
    {TEXT_FIXED, "   PXR installer version %d.%d"},
    {TEXT_FIXED, "   \x17 to move \x11\xC4\xD9 edits, F10 ends"},
    {TEXT_FIXED, " COLOUR    "},
    {TEXT_FIXED, " MONOCHROME"},
    {TEXT_FIXED, " CUSTOM    "},
    {TEXT_FIXED, " ON "},
    {TEXT_FIXED, " OFF"},
    {TEXT_FIXED, " YES"},
    {TEXT_FIXED, " NO "},
    {TEXT_FIXED, " COLOUR     "},
    {TEXT_FIXED, " GREY SCALE "},
    {TEXT_FIXED, "   Select an installation page"},
    {TEXT_SIZED, "   \x17 to move, \x11\xC4\xD9 to select, F9 to abort, F10 to use this selection"},
    {TEXT_FIXED, " Error writing new resource to %s"},
    {TEXT_FIXED, nullptr},  // slot 20 shares the buffer of slot 19
    {TEXT_FIXED, " Memory allocation error"},
    {TEXT_FIXED, " Error finding new resource for %s"},
    {TEXT_FIXED, " Wait..."},
    {TEXT_FIXED, "F10 to use these colours"},
    {TEXT_FIXED, "F9 to abandon colours"},
    {TEXT_FIXED, "F5 to change the background colour"},
    {TEXT_FIXED, "F4 to change the dim colour"},
    {TEXT_FIXED, "F3 to change the inverse colour"},
    {TEXT_FIXED, "F2 to change the bright colour"},
    {TEXT_FIXED, "F1 to change the normal colour"},
    {TEXT_SIZED, "  Normal text - menu items and file names    "},
    {TEXT_SIZED, "  Bright text - borders                      "},
    {TEXT_SIZED, " Inverse text - boxes and selectors          "},
    {TEXT_SIZED, "     Dim text - messages and directory names "},
    {TEXT_FIXED, "            Screen colours:"},
    {TEXT_FIXED, "              Printer port:"},
    {TEXT_FIXED, "              Printer type:"},
    {TEXT_FIXED, "    Print colour images as:"},
    {TEXT_FIXED, "         Extra memory type:"},
    {TEXT_FIXED, "         Image orientation:"},
    {TEXT_FIXED, "     Scale to fit in frame:"},
    {TEXT_FIXED, " Print detailed file names:"},
    {TEXT_FIXED, " Memory overhead in Kbytes:"},
    {TEXT_FIXED, "Page eject delay (seconds):"},
    {TEXT_FIXED, "         Show page numbers:"},
    {TEXT_FIXED, "   Beep for floppy changes:"},
    {TEXT_FIXED, "              Pixorel path:"},
    {TEXT_FIXED, "Update error - %s unchanged.\r\n"},
    {TEXT_NONE, nullptr}, {TEXT_NONE, nullptr}, {TEXT_NONE, nullptr}, {TEXT_NONE, nullptr},
    {TEXT_NONE, nullptr}, {TEXT_NONE, nullptr}, {TEXT_NONE, nullptr},
};
// clang-format on

constexpr int SHARED_SLOT = 20;
// Both slots point to the buffer of slot 19, so replacing either one changes the text of both.
// Slot 20's own buffer goes unused.
constexpr int SHARED_WITH = 19;

char storage[INSTALLER_TEXT_COUNT][SLOT_STORAGE];
InstallerText table[INSTALLER_TEXT_COUNT];
// Set by reset_installer_texts, which does not call ensure_table itself, so filling the table on
// first use cannot recurse.
bool table_ready = false;

void ensure_table() {
    if (!table_ready) {
        reset_installer_texts();
    }
}

// Bytes a replacement may hold for the slot as it is now.
size_t slot_capacity(int slot) {
    // The size includes the terminating zero. A sized slot is measured by its present text, not
    // its compiled one: a sample of 45 characters takes 46 bytes, but once it holds a terminated
    // "Short" it takes 6. A result of 0 means the slot accepts nothing.
    const InstallerText& entry = table[slot];
    if (entry.kind == TEXT_FIXED) {
        return FIXED_TEXT_SIZE;
    }
    if (entry.kind == TEXT_SIZED) {
        return std::strlen(entry.text) + 1;
    }
    return 0;
}

// Returns 1 whether or not the resource was applied, so one that is refused does not keep later
// ones from being read.
int text_visitor(ResEntryHeader* entry, uint16_t handle, uint16_t, void*) {
    replace_installer_text(*entry, handle);
    return 1;
}

}  // namespace

void reset_installer_texts() {
    for (int slot = 0; slot < INSTALLER_TEXT_COUNT; ++slot) {
        // Clearing the whole buffer removes what an earlier replacement left, also in slots that
        // have no compiled text to copy.
        std::memset(storage[slot], 0, SLOT_STORAGE);
        table[slot].kind = COMPILED[slot].kind;
        table[slot].text = table[slot].kind == TEXT_NONE ? nullptr : storage[slot];
        if (COMPILED[slot].text != nullptr) {
            // Copies at most 70 of the 72 bytes, so the last two keep the zeros set above. The
            // longest compiled text has 67 characters.
            std::strncpy(storage[slot], COMPILED[slot].text, SLOT_STORAGE - 2);
        }
    }
    // Must follow the loop, which has just pointed slot 20 at its own buffer.
    table[SHARED_SLOT].text = storage[SHARED_WITH];
    table_ready = true;
}

// The slot is not checked here, so the caller must pass 0 to 55. The reference is to the live
// entry, not a copy.
InstallerText& installer_text_entry(int slot) {
    ensure_table();
    return table[slot];
}

const char* installer_text(int slot) {
    ensure_table();
    // The range is tested before the table is touched, so the order of these conditions matters.
    if (slot < 0 || slot >= INSTALLER_TEXT_COUNT || table[slot].text == nullptr) {
        return "";
    }
    return table[slot].text;
}

int replace_installer_text(const ResEntryHeader& entry, uint16_t handle) {
    ensure_table();
    // The number is compared in full before it is narrowed to int, so 0x10000 + 43 is refused and
    // not taken for slot 43.
    if (std::memcmp(entry.type, "TEXT", 4) != 0 || entry.number >= INSTALLER_TEXT_COUNT) {
        return 0;
    }
    int slot = static_cast<int>(entry.number);
    size_t capacity = slot_capacity(slot);
    if (capacity == 0 || entry.size > capacity) {
        return 0;
    }
    // Read the whole replacement first, so that a short read leaves the text as it was.
    char replacement[SLOT_STORAGE] = {};
    // An empty resource skips the read, changes nothing and still counts as applied.
    if (entry.size > 0 && !res_read(replacement, handle, entry.size)) {
        return 0;
    }
    // Copies just the bytes given and adds no zero. "ABC" without one therefore replaces the first
    // three characters of a label and leaves the rest standing.
    std::memcpy(table[slot].text, replacement, entry.size);
    return 1;
}

void load_installer_texts(const char* path) {
    ensure_table();
    uint16_t handle = res_open(path);
    if (handle == 0) {
        return;
    }
    res_enumerate(handle, text_visitor, nullptr);
    res_close(handle);
}

// Walks the text once and appends to the result. Arguments are copied as they are and not scanned
// again, so a percent sign in a file name stays plain text. Arguments left over at the end are
// ignored.
std::string format_text(const char* text, std::initializer_list<std::string> arguments) {
    std::string out;
    const std::string* next = arguments.begin();
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        // At a final percent sign this reads the terminating zero, which matches no conversion, so
        // the sign is kept and the loop ends normally.
        char conversion = p[1];
        if (conversion == '%') {
            out.push_back('%');
            ++p;
        } else if ((conversion == 's' || conversion == 'd' || conversion == 'u') &&
                   next != arguments.end()) {
            out += *next++;
            ++p;
        } else {
            // Only the percent sign is written here; the character after it is handled as ordinary
            // text in the next round.
            out.push_back('%');
        }
    }
    return out;
}

}  // namespace pxr::instl
