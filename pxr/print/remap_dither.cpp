#include "pxr/print/remap_dither.h"

#include <algorithm>
#include <cstring>

#include "platform/real_memory.h"
#include "pxr/print/acquire.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/printer_port.h"
#include "pxr/startup/resources.h"
#include "pxr/startup/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

const uint8_t BAYER_MATRIX[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

uint16_t darkest = 255, lightest = 0;
uint16_t diffusion_threshold = 0;

namespace {

// The printed width, never more than a stored line holds.
uint16_t printed_width(const ImageInfo& info) {
    return std::min({info.width, frame_width, line_store.line_bytes});
}

uint16_t printed_height(const ImageInfo& info) {
    return std::min(info.height, frame_height);
}

void widen_bounds(uint8_t level) {
    darkest = std::min<uint16_t>(darkest, level);
    lightest = std::max<uint16_t>(lightest, level);
}

void set_bit(uint8_t* row, uint16_t x, bool white) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    if (white) {
        row[x >> 3] |= mask;
    } else {
        row[x >> 3] &= static_cast<uint8_t>(~mask);
    }
}

// Copies stored line y into the buffer; a line the store cannot give leaves it as it was.
void copy_line(uint8_t* buffer, uint16_t y, uint16_t count) {
    const uint8_t* line = line_store_get(y);
    if (line != nullptr) {
        std::memcpy(buffer, line, count);
    }
}

struct DitherRows {
    uint8_t* current = nullptr;
    uint8_t* next = nullptr;
    uint8_t* output = nullptr;
};

void free_rows(DitherRows& rows) {
    far_free(rows.current);
    far_free(rows.next);
    far_free(rows.output);
    rows = DitherRows{};
}

bool allocate_rows(DitherRows& rows, uint16_t method) {
    uint16_t bytes = line_store.line_bytes;
    rows.current = far_alloc(bytes);
    rows.output = far_alloc(bytes);
    if (method != DITHER_METHOD_BAYER) {
        rows.next = far_alloc(bytes);
    }
    bool ok = rows.current != nullptr && rows.output != nullptr &&
              (method == DITHER_METHOD_BAYER || rows.next != nullptr);
    if (!ok) {
        free_rows(rows);
        return false;
    }
    std::memset(rows.output, 0xFF, bytes);
    return true;
}

void bayer_line(DitherRows& rows, uint16_t y, uint16_t width) {
    for (uint16_t x = 0; x < width; ++x) {
        set_bit(rows.output, x, rows.current[x] / 4 > BAYER_MATRIX[x % 8][y % 8]);
    }
}

// One line of error diffusion, always left to right; the error goes to the four neighbours
// with shares truncated toward zero.
void diffusion_line(DitherRows& rows, bool has_next, uint16_t width) {
    uint8_t* cur = rows.current;
    uint8_t* next = rows.next;
    for (uint16_t x = 0; x < width; ++x) {
        int c = cur[x];
        bool white = c > diffusion_threshold;
        set_bit(rows.output, x, white);
        int e = white ? c - lightest : c - darkest;
        bool has_right = x + 1 < width;
        if (has_right) {
            cur[x + 1] = clamp_level(cur[x + 1], e * 7 / 16);
        }
        if (!has_next) {
            continue;
        }
        if (x >= 1) {
            next[x - 1] = clamp_level(next[x - 1], e * 3 / 16);
        }
        next[x] = clamp_level(next[x], e * 5 / 16);
        if (has_right) {
            next[x + 1] = clamp_level(next[x + 1], e / 16);
        }
    }
}

}  // namespace

uint8_t clamp_level(int level, int share) {
    return static_cast<uint8_t>(std::clamp(level + share, 0, 255));
}

uint8_t* load_remap_table(uint32_t number) {
    uint8_t* table = load_resource("RMAP", number);
    if (table != nullptr && far_block_size(table) < REMAP_TABLE_SIZE) {
        far_free(table);
        table = nullptr;
    }
    return table;
}

uint16_t remap_image(ImageInfo& info, const char* file_name) {
    bool palette = info.bits_per_pixel <= 8;
    uint8_t* table = load_remap_table(palette ? REMAP_INDEXED : REMAP_RGB);
    if (table == nullptr) {
        return RESULT_NO_MEMORY;
    }
    show_status(42, file_name);
    show_progress(0, info.height);
    darkest = 255;
    lightest = 0;
    if (palette) {
        for (uint32_t i = 0; i < (1u << info.bits_per_pixel); ++i) {
            widen_bounds(table[grey_map[i]]);
        }
    }
    uint16_t width = printed_width(info);
    uint16_t height = printed_height(info);
    for (uint16_t y = 0; y < height; ++y) {
        show_progress(static_cast<uint16_t>(y + 1), 0);
        uint8_t* p = line_store_get(y);
        if (p == nullptr) {
            continue;
        }
        for (uint16_t x = 0; x < width; ++x) {
            p[x] = table[p[x]];
            if (!palette) {
                widen_bounds(p[x]);
            }
        }
        line_store_put(p, y);
    }
    far_free(table);
    return RESULT_OK;
}

uint16_t dither_image(ImageInfo& info, uint16_t method, const char* file_name) {
    DitherRows rows;
    if (!allocate_rows(rows, method)) {
        return RESULT_NO_MEMORY;
    }
    if (remap_image(info, file_name) != RESULT_OK) {
        free_rows(rows);
        return RESULT_NO_MEMORY;
    }
    diffusion_threshold = static_cast<uint16_t>((darkest + lightest) / 2);
    uint16_t width = printed_width(info);
    uint16_t height = printed_height(info);
    info.bits_per_pixel = 1;
    show_status(26, file_name);
    show_progress(0, height);
    for (uint16_t y = 0; y < height; ++y) {
        show_progress(static_cast<uint16_t>(y + 1), 0);
        if (escape_pressed()) {
            free_rows(rows);
            return RESULT_ABORTED;
        }
        bool has_next = y + 1 < height;
        copy_line(rows.current, y, width);
        if (method == DITHER_METHOD_BAYER) {
            bayer_line(rows, y, width);
        } else {
            if (has_next) {
                copy_line(rows.next, static_cast<uint16_t>(y + 1), width);
            }
            diffusion_line(rows, has_next, width);
        }
        line_store_put(rows.output, y);
        if (method != DITHER_METHOD_BAYER && has_next) {
            line_store_put(rows.next, static_cast<uint16_t>(y + 1));
        }
    }
    free_rows(rows);
    return RESULT_OK;
}

}  // namespace pxr
