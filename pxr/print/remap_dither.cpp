#include "pxr/print/remap_dither.h"

#include <algorithm>
#include <cstring>

#include "platform/real_memory.h"
#include "pxr/print/printer_port.h"
#include "pxr/services/resources.h"
#include "pxr/services/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

// Holds each value 0..63 once, to be compared with a level divided by 4. The first index is the
// column and the second the line, as bayer_line and the tests use it.
const uint8_t BAYER_MATRIX[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

namespace {

// The printed width, never more than a stored line holds.
uint16_t printed_width(const PrintRun& run, const ImageInfo& info) {
    return std::min({info.width, run.page.frame_width, line_store.line_bytes});
}

uint16_t printed_height(const PrintRun& run, const ImageInfo& info) {
    return std::min(info.height, run.page.frame_height);
}

void widen_bounds(ImageState& image, uint8_t level) {
    image.darkest = std::min<uint16_t>(image.darkest, level);
    image.lightest = std::max<uint16_t>(image.lightest, level);
}

// The leftmost pixel is the highest bit: x = 10 is bit 0x20 of byte 1. A set bit is white.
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

// Each row is a whole stored line, as line_store_put gets no length. The Bayer method looks at one
// line only, so its next row stays null. On failure the rows already taken are freed again.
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
    // The dithers write only the bits of the printed width, so this white fill is what the rest of
    // every output line shows.
    std::memset(rows.output, 0xFF, bytes);
    return true;
}

void bayer_line(DitherRows& rows, uint16_t y, uint16_t width) {
    for (uint16_t x = 0; x < width; ++x) {
        // Level 160 gives 40, which is white against 32 and black against 48. Levels 0 to 3 give 0
        // and are black everywhere; level 255 gives 63 and is still black where the matrix holds
        // 63.
        set_bit(rows.output, x, rows.current[x] / 4 > BAYER_MATRIX[x % 8][y % 8]);
    }
}

// level + share limited to 0..255, as clamp_level.
inline int clamped(int level, int share) {
    return std::clamp(level + share, 0, 255);
}

// One line of error diffusion, always left to right; the error goes to the four neighbours
// with shares truncated toward zero, each neighbour limited to 0..255 after each share. The
// pixel to the right and the pixels below that the current one reaches are carried in locals,
// the bits gathered eight at a time: the same levels in the same order as pixel by pixel in
// the rows, which hold the same values afterwards.
void diffusion_line(const ImageState& image, DitherRows& rows, bool has_next, uint16_t width) {
    uint8_t* cur = rows.current;
    uint8_t* next = rows.next;
    uint8_t* out = rows.output;
    const int threshold = image.diffusion_threshold;
    const int light = image.lightest, dark = image.darkest;
    int c = width > 0 ? cur[0] : 0;  // the current pixel, with the error it received
    int below_left = 0;              // next[x - 1], waiting for its last share
    int below = has_next && width > 0 ? next[0] : 0;
    unsigned bits = 0;
    for (uint16_t x = 0; x < width; ++x) {
        bool white = c > threshold;
        bits = (bits << 1) | (white ? 1u : 0u);
        if ((x & 7) == 7) {
            out[x >> 3] = static_cast<uint8_t>(bits);
            bits = 0;
        }
        int e = white ? c - light : c - dark;
        bool has_right = x + 1 < width;
        int right = 0;
        if (has_right) {
            right = clamped(cur[x + 1], e * 7 / 16);
            cur[x + 1] = static_cast<uint8_t>(right);
        }
        if (has_next) {
            if (x >= 1) {
                next[x - 1] = static_cast<uint8_t>(clamped(below_left, e * 3 / 16));
            }
            below = clamped(below, e * 5 / 16);
            below_left = below;
            below = has_right ? clamped(next[x + 1], e / 16) : 0;
        }
        c = right;
    }
    if (has_next && width > 0) {
        next[width - 1] = static_cast<uint8_t>(below_left);
    }
    unsigned left_over = width & 7;
    if (left_over != 0) {
        // The bits after the last pixel keep what they held (white).
        unsigned mask = (0xFFu << (8 - left_over)) & 0xFFu;
        uint8_t& last = out[width >> 3];
        last = static_cast<uint8_t>((last & ~mask) | ((bits << (8 - left_over)) & mask));
    }
}

}  // namespace

// The sum is limited while still an int: 250 + 10 gives 255, where narrowing first would give 4.
uint8_t clamp_level(int level, int share) {
    return static_cast<uint8_t>(std::clamp(level + share, 0, 255));
}

uint8_t* load_remap_table(uint32_t number) {
    uint8_t* table = load_resource("RMAP", number);
    // A stored byte indexes the table directly, so a shorter block would be read past its end.
    if (table != nullptr && far_block_size(table) < REMAP_TABLE_SIZE) {
        far_free(table);
        table = nullptr;
    }
    return table;
}

uint16_t remap_image(PrintRun& run, ImageInfo& info, const char* file_name) {
    ImageState& image = run.image;
    if (run.settings.look.neutral_tone) {
        // The levels stay as they are, and dots are black and white: diffusion then keeps the
        // picture's mean grey instead of stretching its range to the two.
        image.darkest = 0;
        image.lightest = 255;
        return RESULT_OK;
    }
    bool palette = info.bits_per_pixel <= 8;
    uint8_t* table = load_remap_table(palette ? REMAP_INDEXED : REMAP_RGB);
    if (table == nullptr) {
        return RESULT_NO_MEMORY;
    }
    show_status(42, file_name);
    show_progress(0, info.height);
    image.darkest = 255;
    image.lightest = 0;
    if (palette) {
        for (uint32_t i = 0; i < (1u << info.bits_per_pixel); ++i) {
            widen_bounds(image, table[image.grey_map[i]]);
        }
    }
    uint16_t width = printed_width(run, info);
    uint16_t height = printed_height(run, info);
    for (uint16_t y = 0; y < height; ++y) {
        show_progress(static_cast<uint16_t>(y + 1), 0);
        uint8_t* p = line_store_get(y);
        if (p == nullptr) {
            continue;
        }
        uint8_t low = static_cast<uint8_t>(image.darkest);
        uint8_t high = static_cast<uint8_t>(image.lightest);
        for (uint16_t x = 0; x < width; ++x) {
            uint8_t level = table[p[x]];
            p[x] = level;
            low = std::min(low, level);
            high = std::max(high, level);
        }
        if (!palette && width > 0) {
            widen_bounds(image, low);
            widen_bounds(image, high);
        }
        line_store_put(p, y);
    }
    far_free(table);
    return RESULT_OK;
}

uint16_t dither_image(PrintRun& run, ImageInfo& info, uint16_t method, const char* file_name) {
    ImageState& image = run.image;
    DitherRows rows;
    if (!allocate_rows(rows, method)) {
        return RESULT_NO_MEMORY;
    }
    if (remap_image(run, info, file_name) != RESULT_OK) {
        free_rows(rows);
        return RESULT_NO_MEMORY;
    }
    image.diffusion_threshold = static_cast<uint16_t>((image.darkest + image.lightest) / 2);
    uint16_t width = printed_width(run, info);
    uint16_t height = printed_height(run, info);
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
            diffusion_line(image, rows, has_next, width);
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
