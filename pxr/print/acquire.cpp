// Image acquisition: one image file through its format module into the line store, every
// delivered line cropped (or scaled from a table of source positions) to the frame and turned
// into grey levels, or kept as packed bits for 1-bit images.
#include "pxr/print/acquire.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/console.h"
#include "platform/real_memory.h"
#include "pxr/print/page_layout.h"
#include "pxr/selector/file_entry.h"
#include "pxr/startup/config_block.h"
#include "pxr/startup/resources.h"
#include "pxr/startup/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

ImageInfo image_info = {};
uint16_t image_width = 0, image_height = 0, image_bits = 0, image_colour_bits = 0;
uint8_t grey_map[256] = {};
uint8_t* frame_line = nullptr;
uint16_t* scale_table = nullptr;
double scale_ratio = 1.0;
uint16_t lines_delivered = 0;

namespace {

constexpr int MSG_READING = 18;
constexpr int MSG_NO_MEMORY = 20;
constexpr int MSG_FORMAT_ERROR = 23;
constexpr int MSG_NO_MODULE = 24;
constexpr int MSG_SCALING = 45;

// Set by accept_line when the module's ImageInfo no longer describes the queried picture.
bool header_changed = false;

// The module reads the file's header again when it decodes. A file that changed since the
// query would deliver lines of another width or pixel form than the frame was prepared for.
bool matches_query(const ImageInfo& info) {
    return info.width == image_width && info.height == image_height &&
           info.bits_per_pixel == image_bits;
}

// Grey level of an RGB pixel with each product divided on its own; white gives 254.
inline uint8_t integer_grey(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint8_t>(r * 30 / 100 + g * 59 / 100 + b * 11 / 100);
}

// The three quotients of integer_grey by value, for the pixels of every RGB line.
struct GreyShares {
    uint8_t red[256], green[256], blue[256];
};

constexpr GreyShares make_grey_shares() {
    GreyShares shares = {};
    for (uint32_t v = 0; v < 256; ++v) {
        shares.red[v] = static_cast<uint8_t>(v * 30 / 100);
        shares.green[v] = static_cast<uint8_t>(v * 59 / 100);
        shares.blue[v] = static_cast<uint8_t>(v * 11 / 100);
    }
    return shares;
}

constexpr GreyShares GREY_SHARES = make_grey_shares();

uint16_t read_size_for(uint16_t bits) {
    return bits == 1 ? 256 : bits > 8 ? 2048 : 1024;
}

// The frame column j shows image column source(j) (the scale table's entry j, or crop_x + j
// without a table); columns past the image stay white. The fills keep the map in locals: the
// stores to the frame line could otherwise stand for any of its fields.
struct ColumnMap {
    const uint16_t* table;  // null without a scale table
    uint16_t crop_x;
    uint32_t count;  // frame columns filled
    uint32_t limit;  // image_width
};

void fill_bits(const uint8_t* line, ColumnMap map, uint8_t* out) {
    for (uint32_t j = 0; j < map.count; ++j) {
        uint32_t x = map.table != nullptr ? map.table[j] : map.crop_x + j;
        if (x >= map.limit) {
            continue;
        }
        uint8_t mask = static_cast<uint8_t>(0x80 >> (j & 7));
        if ((line[x >> 3] & (0x80 >> (x & 7))) == 0) {
            out[j >> 3] &= static_cast<uint8_t>(~mask);
        }
    }
}

void fill_indexed(const uint8_t* line, ColumnMap map, const uint8_t* grey, uint8_t* out) {
    for (uint32_t j = 0; j < map.count; ++j) {
        uint32_t x = map.table != nullptr ? map.table[j] : map.crop_x + j;
        if (x < map.limit) {
            out[j] = grey[line[x]];
        }
    }
}

void fill_rgb(const uint8_t* line, ColumnMap map, uint8_t* out) {
    const GreyShares& shares = GREY_SHARES;
    for (uint32_t j = 0; j < map.count; ++j) {
        uint32_t x = map.table != nullptr ? map.table[j] : map.crop_x + j;
        if (x < map.limit) {
            const uint8_t* p = line + 3 * x;
            out[j] =
                static_cast<uint8_t>(shares.red[p[0]] + shares.green[p[1]] + shares.blue[p[2]]);
        }
    }
}

// The frame lines showing image line `index`: the line entries grow with the frame line (and
// NO_SOURCE_LINE ends them), so they form one run found by binary search.
struct FrameRun {
    uint32_t first, end;
};

FrameRun frame_lines_showing(uint16_t index) {
    const uint16_t* lines = scale_table + frame_width;
    const uint16_t* first = std::lower_bound(lines, lines + frame_height, index);
    const uint16_t* end = std::upper_bound(first, lines + frame_height, index);
    return {static_cast<uint32_t>(first - lines), static_cast<uint32_t>(end - lines)};
}

// The image columns and lines that accept_line reads, for a module that holds its picture:
// the scale table's entries inside the image, or the middle that the crop shows.
struct NeedLists {
    uint16_t columns[MAX_FRAME_SIDE];
    uint16_t lines[MAX_FRAME_SIDE];
    FrameNeeds needs;
};

uint32_t distinct_entries(const uint16_t* entries, uint32_t count, uint32_t limit, uint16_t* out) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < count && n < MAX_FRAME_SIDE; ++i) {
        if (entries[i] < limit && (n == 0 || entries[i] > out[n - 1])) {
            out[n++] = entries[i];
        }
    }
    return n;
}

uint32_t middle_range(uint32_t image_side, uint32_t frame_side, uint16_t* out) {
    uint32_t first = image_side > frame_side ? (image_side - frame_side) / 2 : 0;
    uint32_t n = std::min(std::min(image_side, frame_side), MAX_FRAME_SIDE);
    for (uint32_t i = 0; i < n; ++i) {
        out[i] = static_cast<uint16_t>(first + i);
    }
    return n;
}

const FrameNeeds* describe_needs(NeedLists& lists) {
    if (frame_width > MAX_FRAME_SIDE || frame_height > MAX_FRAME_SIDE) {
        return nullptr;  // every pixel, then
    }
    FrameNeeds& needs = lists.needs;
    needs.columns = lists.columns;
    needs.lines = lists.lines;
    if (scale_table != nullptr) {
        needs.column_count = distinct_entries(scale_table, frame_width, image_width, lists.columns);
        needs.line_count =
            distinct_entries(scale_table + frame_width, frame_height, image_height, lists.lines);
    } else {
        needs.column_count = middle_range(image_width, frame_width, lists.columns);
        needs.line_count = middle_range(image_height, frame_height, lists.lines);
    }
    return &needs;
}

uint16_t clamp_entry(double value) {
    return value >= 65535.0 ? 0xFFFF : static_cast<uint16_t>(value);
}

// Steps 5 to 7: saved sizes, frame line, optional scale table, line store.
int prepare_frame(const char* name) {
    image_width = image_info.width;
    image_height = image_info.height;
    image_bits = image_info.bits_per_pixel;
    image_colour_bits = image_info.colour_bits != 0 ? image_info.colour_bits : image_bits;
    line_store.line_bytes =
        static_cast<uint16_t>(image_bits == 1 ? (frame_width + 7) / 8 : frame_width);
    line_store.line_count = frame_height;
    scale_table = nullptr;
    frame_line = far_alloc(line_store.line_bytes);
    if (frame_line == nullptr) {
        return ACQUIRE_NO_MEMORY;
    }
    lines_delivered = 0;
    if (config().fit_to_frame == 1) {
        show_status(MSG_SCALING, name);
        scale_table = build_scale_table(image_info);
    }
    return line_store_allocate() ? 0 : ACQUIRE_NO_MEMORY;
}

}  // namespace

int acquire_image(const FileEntry& entry) {
    const char* name = entry.file_name;
    unload_other_modules(name, "");
    uint8_t* module = find_format_module(name);
    if (module == nullptr) {
        show_status(MSG_NO_MODULE, name);
        return ACQUIRE_NO_MODULE;
    }
    image_info.needs = nullptr;
    if (module_query_image(module, &image_info, name) != 0 || image_info.width == 0 ||
        image_info.height == 0) {
        show_status(MSG_FORMAT_ERROR, name);
        return ACQUIRE_FORMAT_ERROR;
    }
    if (image_info.bits_per_pixel != 1 && image_info.bits_per_pixel != 24) {
        build_grey_map(image_info);
    }
    int prepared = prepare_frame(name);
    if (prepared != 0) {
        show_status(MSG_NO_MEMORY, name);
        return prepared;
    }
    show_progress(0, image_info.height);
    show_status(MSG_READING, name);
    header_changed = false;
    auto* lists = new (std::nothrow) NeedLists;
    image_info.needs = lists != nullptr ? describe_needs(*lists) : nullptr;
    uint16_t result = module_read_image(module, &image_info, name, accept_line,
                                        read_size_for(image_info.bits_per_pixel));
    image_info.needs = nullptr;
    delete lists;
    if (header_changed) {
        line_store_release();
        show_status(MSG_FORMAT_ERROR, name);
        return ACQUIRE_FORMAT_ERROR;
    }
    return result;
}

void build_grey_map(const ImageInfo& info) {
    bool halftone = config().dither_method == DITHER_HALFTONE;
    for (int i = 0; i < 256; ++i) {
        uint32_t r = info.palette[i][0], g = info.palette[i][1], b = info.palette[i][2];
        grey_map[i] =
            halftone ? integer_grey(r, g, b) : static_cast<uint8_t>(0.30 * r + 0.59 * g + 0.11 * b);
    }
}

uint16_t* build_scale_table(const ImageInfo& info) {
    double w = info.width, h = info.height, fw = frame_width, fh = frame_height;
    scale_ratio = fh / h > fw / w ? w / fw : h / fh;
    auto* table = reinterpret_cast<uint16_t*>(far_alloc((frame_width + frame_height) * 2u));
    if (table == nullptr) {
        return nullptr;
    }
    double column = 0.0;
    for (uint32_t j = 0; j < frame_width; ++j) {
        table[j] = clamp_entry(column);
        column += scale_ratio;
    }
    double line = 0.0;
    for (uint32_t r = 0; r < frame_height; ++r) {
        table[frame_width + r] = line >= h ? NO_SOURCE_LINE : clamp_entry(line);
        line += scale_ratio;
    }
    return table;
}

uint16_t accept_line(const uint8_t* line, uint16_t index) {
    if (!matches_query(image_info)) {
        header_changed = true;
        return 0;
    }
    ++lines_delivered;
    show_progress(lines_delivered, 0);
    if (key_waiting() && read_key() == KEY_ESC) {
        return 0;
    }
    ColumnMap map = {scale_table, 0, frame_width, image_width};
    uint16_t crop_y = 0;
    FrameRun run = {0, 0};
    if (scale_table != nullptr) {
        run = frame_lines_showing(index);
        if (run.first == run.end) {
            return 1;  // a line that scaling skips
        }
    } else {
        map.crop_x = image_width > frame_width ? (image_width - frame_width) / 2 : 0;
        crop_y = image_height > frame_height ? (image_height - frame_height) / 2 : 0;
        map.count = image_width < frame_width ? image_width : frame_width;
        if (index < crop_y || index - crop_y >= frame_height) {
            return 1;  // above or below the frame: counted, not stored
        }
    }
    std::memset(frame_line, 0xFF, line_store.line_bytes);
    if (image_bits == 1) {
        fill_bits(line, map, frame_line);
    } else if (image_bits <= 8) {
        fill_indexed(line, map, grey_map, frame_line);
    } else {
        fill_rgb(line, map, frame_line);
    }
    if (scale_table == nullptr) {
        line_store_put(frame_line, static_cast<uint16_t>(index - crop_y));
    } else {
        for (uint32_t r = run.first; r < run.end; ++r) {
            line_store_put(frame_line, static_cast<uint16_t>(r));
        }
    }
    return 1;
}

void fit_image_size(ImageInfo& info) {
    if (scale_table == nullptr) {
        return;
    }
    double factor = 1.0 / scale_ratio;
    info.width = clamp_entry(std::ceil(info.width * factor));
    info.height = clamp_entry(std::ceil(info.height * factor));
}

}  // namespace pxr
