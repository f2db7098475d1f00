// Screen driver module "SCRD": draws on 80 x 25 pages of (character, attribute) cells. The
// geometry comes from the parameter block of the image the entries are called through:
// columns (offset 40) and rows (42), limited to the 80 x 25 of a page; the colours (44-47) and
// driver_mode (48) are for the program's own use.
#include <cstring>

#include "module_api/module_binding.h"

namespace pxr {

namespace {

constexpr int PAGE_COLUMNS = 80;
constexpr int PAGE_ROWS = 25;
constexpr uint32_t COLUMNS_OFFSET = 40;
constexpr uint32_t ROWS_OFFSET = 42;

struct Geometry {
    int columns;
    int rows;
};

int word_at(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

int limited(int value, int limit) {
    return value < 1 ? 0 : (value > limit ? limit : value);
}

Geometry geometry(const uint8_t* image) {
    return {limited(word_at(image + COLUMNS_OFFSET), PAGE_COLUMNS),
            limited(word_at(image + ROWS_OFFSET), PAGE_ROWS)};
}

void put_cell(uint8_t* screen, int column, int row, uint8_t character, uint8_t attribute) {
    uint8_t* cell = screen + (row * PAGE_COLUMNS + column) * 2;
    cell[0] = character;
    cell[1] = attribute;
}

// Entry 0: a driver can work when the block describes at least one cell.
uint16_t screen_init(uint8_t* image) {
    Geometry g = geometry(image);
    return g.columns > 0 && g.rows > 0 ? 1 : 0;
}

// Entry 1: lines separated by CR, each from the column one row lower; clipped at the edges.
void draw_box(uint8_t* image, uint8_t* screen, const char* text, uint16_t column, uint16_t row,
              uint8_t attribute) {
    if (screen == nullptr || text == nullptr) {
        return;
    }
    Geometry g = geometry(image);
    int r = row;
    int c = column;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\r') {
            ++r;
            c = column;
            continue;
        }
        if (r < g.rows && c < g.columns) {
            put_cell(screen, c, r, static_cast<uint8_t>(*p), attribute);
        }
        ++c;
    }
}

// Entry 2: consecutive cells, the next row after the last column, nothing past the last row.
void put_text(uint8_t* image, uint8_t* screen, const char* text, uint16_t column, uint16_t row,
              uint8_t attribute) {
    if (screen == nullptr || text == nullptr) {
        return;
    }
    Geometry g = geometry(image);
    int c = column;
    int r = row;
    if (c >= g.columns) {
        return;
    }
    for (const char* p = text; *p != '\0' && r < g.rows; ++p) {
        put_cell(screen, c, r, static_cast<uint8_t>(*p), attribute);
        if (++c >= g.columns) {
            c = 0;
            ++r;
        }
    }
}

void blank_row(uint8_t* screen, int row, int columns, uint8_t attribute) {
    for (int c = 0; c < columns; ++c) {
        put_cell(screen, c, row, ' ', attribute);
    }
}

// Entry 3.
void clear_screen(uint8_t* image, uint8_t* screen, uint8_t attribute) {
    if (screen == nullptr) {
        return;
    }
    Geometry g = geometry(image);
    for (int r = 0; r < g.rows; ++r) {
        blank_row(screen, r, g.columns, attribute);
    }
}

// Entry 4.
void clear_row(uint8_t* image, uint8_t* screen, uint16_t row, uint8_t attribute) {
    Geometry g = geometry(image);
    if (screen == nullptr || row >= g.rows) {
        return;
    }
    blank_row(screen, row, g.columns, attribute);
}

const AnyEntry ENTRIES[] = {
    reinterpret_cast<AnyEntry>(static_cast<ScreenInitEntry>(screen_init)),
    reinterpret_cast<AnyEntry>(static_cast<DrawTextEntry>(draw_box)),
    reinterpret_cast<AnyEntry>(static_cast<DrawTextEntry>(put_text)),
    reinterpret_cast<AnyEntry>(static_cast<ClearScreenEntry>(clear_screen)),
    reinterpret_cast<AnyEntry>(static_cast<ClearRowEntry>(clear_row)),
};

}  // namespace

extern const BuiltinModule SCRD_MODULE;
const BuiltinModule SCRD_MODULE = {"SCRD", 5, ENTRIES};

}  // namespace pxr
