/*
 * Turns each installation page number into a screen row, a displayed value and an action on the
 * configuration block. Most pages hold one 16-bit word found through WORD_FIELD, which Enter steps
 * to its next value; the colours, the two numbers and the path have routines of their own. The
 * block is the sole state: values are read from it afresh for each drawing, and entries go
 * straight back into it. Drawing and entry are separate, so a page has to be drawn again after
 * Enter to show its new value.
 */
#include "instl/install_pages.h"

#include <cstdio>
#include <cstring>

#include "instl/block_fields.h"
#include "instl/field_editor.h"
#include "instl/installer_texts.h"
#include "instl/screen_cells.h"

namespace pxr::instl {

namespace {

constexpr uint16_t PAGE_COLUMN = 4;
constexpr uint16_t FIRST_PAGE_ROW = 3;
constexpr int ENTRY_COLUMN_OFFSET = 28;

// In block order: normal, inverse, bright, dim. Both presets are compared and copied as four bytes
// from OFFSET_NORMAL on, so the colour fields must stay adjacent and in this order.
constexpr uint8_t COLOUR_PRESET[4] = {0x1E, 0x71, 0x1F, 0x1B};
constexpr uint8_t MONOCHROME_PRESET[4] = {0x07, 0x70, 0x0F, 0x01};

const char* const PORT_VALUES[] = {" LPT1 ", " LPT2 ", " LPT3 "};
const char* const DITHER_VALUES[] = {" BAYER                ", " ERROR DIFFUSED       ",
                                     " POSTSCRIPT HALFTONES "};
const char* const MEMORY_VALUES[] = {" VIRTUAL             ", " EXTENDED            ",
                                     " EXPANDED            ", " EXTENDED OR VIRTUAL ",
                                     " EXPANDED OR VIRTUAL "};

// The word field of each page; 0 for the pages that are not one word.
constexpr size_t WORD_FIELD[PAGE_COUNT] = {0,
                                           OFFSET_PRINTER_PORT,
                                           OFFSET_PRINTER_TYPE,
                                           OFFSET_DITHER,
                                           OFFSET_MEMORY_TYPE,
                                           OFFSET_ORIENTATION,
                                           OFFSET_FIT,
                                           OFFSET_DETAILED,
                                           OFFSET_OVERHEAD,
                                           OFFSET_EJECT_DELAY,
                                           OFFSET_PAGE_NUMBERS,
                                           OFFSET_FLOPPY_BEEP,
                                           0};

bool colours_equal(const uint8_t* block, const uint8_t preset[4]) {
    return std::memcmp(block + OFFSET_NORMAL, preset, 4) == 0;
}

// Nothing records which preset was chosen; it is recognised from the bytes. Changing one colour,
// say normal from 0x1E to 0x1F, is enough to make it custom.
const char* colours_value(const uint8_t* block) {
    if (colours_equal(block, COLOUR_PRESET)) {
        return installer_text(SLOT_COLOUR);
    }
    if (colours_equal(block, MONOCHROME_PRESET)) {
        return installer_text(SLOT_MONOCHROME);
    }
    return installer_text(SLOT_CUSTOM);
}

// An index outside the list gives an empty text, so an unknown number in the block leads to no
// read past the array.
const char* listed_value(const char* const* values, size_t count, uint16_t index) {
    return index < count ? values[index] : "";
}

// A value as its field shows it: after one blank. (Built by appending: GCC 12 at -O3 takes
// a literal put before a temporary string for an overlapping copy.)
std::string after_blank(const std::string& value) {
    std::string text(1, ' ');
    text.append(value);
    return text;
}

std::string word_value(int page, uint16_t value) {
    switch (page) {
        case 1:
            return listed_value(PORT_VALUES, 3, value);
        case 2:
            return value == 3 ? " LASERJET PLUS " : value == 8 ? " POSTSCRIPT    " : "";
        case 3:
            return listed_value(DITHER_VALUES, 3, value);
        case 4:
            // Memory types count from 1, so 0 has to be ruled out before the subtraction: 1 picks
            // the first text and 5 the last.
            return value >= 1 ? listed_value(MEMORY_VALUES, 5, value - 1) : "";
        case 5:
            return value == 0 ? " PORTRAIT " : value == 1 ? " LANDSCAPE" : "";
        case PAGE_MEMORY_OVERHEAD:
        case PAGE_EJECT_DELAY:
            return after_blank(std::to_string(value));
        default:
            // The remaining pages, 6, 7, 10 and 11, are yes or no settings.
            return value == 1   ? installer_text(SLOT_YES)
                   : value == 0 ? installer_text(SLOT_NO)
                                : "";
    }
}

// The value after Enter for the pages that step through their values.
uint16_t next_word(int page, uint16_t value) {
    // Each rule also brings an unknown value back into the list: on pages 1 and 3 the order is 0,
    // 1, 2, 0 and a stored 9 gives 0; on page 2 whatever is not 3 becomes 3; on page 4 a 0 becomes
    // 1 and 5 wraps to 1.
    switch (page) {
        case 1:
        case 3:
            return value < 2 ? value + 1 : 0;
        case 2:
            return value == 3 ? 8 : 3;
        case 4:
            return value < 5 ? value + 1 : 1;
        case 5:
            return value == 0 ? 1 : 0;
        default:
            return value == 1 ? 0 : 1;
    }
}

// The whole entry must be a decimal number; anything else is refused like a number out of
// range.
bool parse_number(const char* text, unsigned long* value) {
    // There is no overflow test: the entry is at most three digits, so the sum stays at or below
    // 999. Signs and blanks are refused, leading zeros are accepted, and *value is left alone on
    // failure.
    unsigned long n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        n = n * 10 + static_cast<unsigned long>(*p - '0');
    }
    *value = n;
    return true;
}

void number_entry(int page, uint8_t* block) {
    InstallPage p = install_page(page);
    set_cursor(p.column + ENTRY_COLUMN_OFFSET, p.row);
    size_t field = WORD_FIELD[page];
    std::string preset = std::to_string(get_word(block, field));
    char result[NUMBER_ENTRY_WIDTH + 1];
    // An empty entry, for example Esc and then Enter, keeps the stored number without a bell.
    if (edit_field(NUMBER_ENTRY_WIDTH, preset.c_str(), result) == 0) {
        return;
    }
    unsigned long value = 0;
    // Both limits are inclusive: "016" stores 16 and "256" is accepted, while "300" or "1x" sounds
    // the bell and leaves the block as it was.
    if (parse_number(result, &value) && value >= NUMBER_MINIMUM && value <= NUMBER_MAXIMUM) {
        put_word(block, field, static_cast<uint16_t>(value));
    } else {
        sound_bell();
    }
}

std::string stored_path(const uint8_t* block) {
    const char* path = reinterpret_cast<const char*>(block + OFFSET_PATH);
    // The search for the terminator is bounded because a path filling the whole field would have
    // none.
    return std::string(path, strnlen(path, PATH_SIZE));
}

// An empty entry stores the empty path: PXR.RES is then looked for in the current directory.
void path_entry(uint8_t* block) {
    InstallPage p = install_page(PAGE_PATH);
    set_cursor(p.column + ENTRY_COLUMN_OFFSET, p.row);
    // One byte more than the editor needs: a full 48-character entry can still gain a backslash
    // before its terminator.
    char result[PATH_ENTRY_WIDTH + 2];
    // The temporary string lives until the call returns, so its c_str() stays valid during the
    // whole edit.
    int length = edit_field(PATH_ENTRY_WIDTH, stored_path(block).c_str(), result);
    for (int i = 0; i < length; ++i) {
        if (result[i] >= 'a' && result[i] <= 'z') {
            result[i] = static_cast<char>(result[i] - 'a' + 'A');
        }
    }
    // The stored path is a prefix for file names, so it has to end in a backslash: "c:\cat"
    // becomes "C:\CAT\", and one typed by the user is not doubled.
    if (length > 0 && result[length - 1] != '\\') {
        result[length++] = '\\';
        result[length] = '\0';
    }
    // The whole field is zeroed first, so a shorter path leaves nothing of a longer one and is
    // terminated by the zeros. The copy takes up to PATH_ENTRY_WIDTH + 1 bytes, which the field
    // must be able to hold.
    std::memset(block + OFFSET_PATH, 0, PATH_SIZE);
    std::memcpy(block + OFFSET_PATH, result, static_cast<size_t>(length));
}

}  // namespace

// Page 0 is on row 3 and page 12 on row 15. The page number is not checked, so callers must pass 0
// to 12.
InstallPage install_page(int page) {
    return {PAGE_COLUMN, static_cast<uint16_t>(FIRST_PAGE_ROW + page),
            installer_text(SLOT_FIRST_LABEL + page)};
}

std::string page_value(int page, const uint8_t* block) {
    if (page == PAGE_COLOURS) {
        return colours_value(block);
    }
    if (page == PAGE_PATH) {
        return after_blank(stored_path(block));
    }
    return word_value(page, get_word(block, WORD_FIELD[page]));
}

void draw_page(int page, const uint8_t* block, uint8_t label_attribute) {
    InstallPage p = install_page(page);
    // The new value may be shorter than the old one, so the row is blanked before anything is put
    // on it.
    clear_to_row_end(p.column, p.row, ATTR_PLAIN);
    put_text(p.column, p.row, label_attribute, p.label);
    put_text(p.column + static_cast<int>(std::strlen(p.label)), p.row, ATTR_PLAIN,
             page_value(page, block).c_str());
}

void enter_page(int page, uint8_t* block) {
    if (page == PAGE_COLOURS) {
        // Enter switches from the colour preset to monochrome, and from anything else to colour,
        // so custom colours are overwritten by the first press.
        const uint8_t* preset =
            colours_equal(block, COLOUR_PRESET) ? MONOCHROME_PRESET : COLOUR_PRESET;
        std::memcpy(block + OFFSET_NORMAL, preset, 4);
    } else if (page == PAGE_MEMORY_OVERHEAD || page == PAGE_EJECT_DELAY) {
        number_entry(page, block);
    } else if (page == PAGE_PATH) {
        path_entry(block);
    } else if (page > 0 && page < PAGE_COUNT) {
        size_t field = WORD_FIELD[page];
        put_word(block, field, next_word(page, get_word(block, field)));
    }
}

}  // namespace pxr::instl
