/*
 * Turns decoded image lines into lines of a frame, cropped to the middle or scaled from a table,
 * as packed bits, grey levels or RGB. A caller fills the grey map and the scale table first, and
 * make_frame_shape ties them to the sizes and the pixel form. For a decoded line,
 * frame_lines_showing then gives the frame lines it belongs on, and shape_frame_line makes their
 * content. describe_needs follows the same crop and table, so the columns and lines it names are
 * those the shaping reads. Nothing is kept between calls: the shape only points at its tables and
 * palette, which must outlive it.
 */
#include "pxr/print/frame_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pxr {

namespace {

// The frame column j shows image column source(j) (the scale table's entry j, or crop_x + j
// without a table); columns past the image stay white. The fills keep the map in locals: the
// stores to the frame line could otherwise stand for any of its fields.
struct ColumnMap {
    const uint16_t* table;  // null without a scale table
    uint16_t crop_x;
    uint32_t count;  // frame columns filled
    // Source columns at or past this are skipped; with a table this is the one bound on reads from
    // the line.
    uint32_t limit;  // image_width
};

// Only clears bits, so the line must be all ones beforehand. For j = 10 showing x = 13, it tests
// bit 0x04 of line[1] and, when that is clear, clears bit 0x20 of out[1].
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

// Expects one byte a pixel at every depth from 2 to 8 bits, each byte being a palette index.
void fill_indexed(const uint8_t* line, ColumnMap map, const uint8_t* grey, uint8_t* out) {
    for (uint32_t j = 0; j < map.count; ++j) {
        uint32_t x = map.table != nullptr ? map.table[j] : map.crop_x + j;
        if (x < map.limit) {
            out[j] = grey[line[x]];
        }
    }
}

void fill_rgb(const uint8_t* line, ColumnMap map, uint8_t* out) {
    for (uint32_t j = 0; j < map.count; ++j) {
        uint32_t x = map.table != nullptr ? map.table[j] : map.crop_x + j;
        if (x < map.limit) {
            out[j] = rgb_grey(line + 3 * x);
        }
    }
}

// Colour lines: the red, green and blue of each pixel, from RGB lines or through the palette.
void fill_rgb_triples(const uint8_t* line, ColumnMap map, uint8_t* out) {
    for (uint32_t j = 0; j < map.count; ++j) {
        uint32_t x = map.table != nullptr ? map.table[j] : map.crop_x + j;
        if (x < map.limit) {
            std::memcpy(out + 3 * j, line + 3 * x, 3);
        }
    }
}

void fill_palette_triples(const uint8_t* line, ColumnMap map, const uint8_t (*palette)[3],
                          uint8_t* out) {
    for (uint32_t j = 0; j < map.count; ++j) {
        uint32_t x = map.table != nullptr ? map.table[j] : map.crop_x + j;
        if (x < map.limit) {
            std::memcpy(out + 3 * j, palette[line[x]], 3);
        }
    }
}

// Saturates first, because converting a double too large for uint16_t is undefined. The value must
// not be negative.
uint16_t clamp_entry(double value) {
    return value >= 65535.0 ? 0xFFFF : static_cast<uint16_t>(value);
}

// Relies on entries that never fall: comparing with the last one kept is enough to drop repeats.
// With limit 2, the entries 0, 0, 1, 1, 2 give 0, 1. NO_SOURCE_LINE falls to the limit test.
uint32_t distinct_entries(const uint16_t* entries, uint32_t count, uint32_t limit, uint16_t* out) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < count && n < MAX_FRAME_SIDE; ++i) {
        if (entries[i] < limit && (n == 0 || entries[i] > out[n - 1])) {
            out[n++] = entries[i];
        }
    }
    return n;
}

// An image side of 11 in a frame side of 4 gives 3, 4, 5, 6: the odd pixel is lost at the far end.
// The halving must match the crops in frame_lines_showing and shape_frame_line, or the module is
// told the wrong lines.
uint32_t middle_range(uint32_t image_side, uint32_t frame_side, uint16_t* out) {
    uint32_t first = image_side > frame_side ? (image_side - frame_side) / 2 : 0;
    uint32_t n = std::min(std::min(image_side, frame_side), MAX_FRAME_SIDE);
    for (uint32_t i = 0; i < n; ++i) {
        out[i] = static_cast<uint16_t>(first + i);
    }
    return n;
}

}  // namespace

// With a table, the line entries grow with the frame line (and NO_SOURCE_LINE ends them), so
// the frame lines showing one image line form one run, found by binary search. Without one,
// lines above the crop and below the frame show nowhere.
FrameRun frame_lines_showing(const FrameShape& shape, uint16_t index) {
    if (shape.scale_table != nullptr) {
        const uint16_t* lines = shape.scale_table + shape.frame_width;
        const uint16_t* end_of_table = lines + shape.frame_height;
        // Line entries 0, 0, 1, 1 give the run [2, 4) for index 1. An index that a reduction skips
        // finds both bounds at the same place, which makes the run empty.
        const uint16_t* first = std::lower_bound(lines, end_of_table, index);
        const uint16_t* end = std::upper_bound(first, end_of_table, index);
        return {static_cast<uint32_t>(first - lines), static_cast<uint32_t>(end - lines)};
    }
    uint32_t crop_y =
        shape.image_height > shape.frame_height ? (shape.image_height - shape.frame_height) / 2 : 0;
    if (index < crop_y || index - crop_y >= shape.frame_height) {
        return {0, 0};
    }
    return {index - crop_y, index - crop_y + 1u};
}

void shape_frame_line(const FrameShape& shape, const uint8_t* line, uint8_t* frame_line) {
    ColumnMap map = {shape.scale_table, 0, shape.frame_width, shape.image_width};
    if (shape.scale_table == nullptr) {
        map.crop_x = static_cast<uint16_t>(shape.image_width > shape.frame_width
                                               ? (shape.image_width - shape.frame_width) / 2
                                               : 0);
        map.count = std::min(shape.image_width, shape.frame_width);
    }
    // The fills skip columns without a source, and fill_bits never sets a bit, so white has to be
    // laid down first. 0xFF is white in all three forms.
    std::memset(frame_line, 0xFF, shape.line_bytes);
    if (shape.form == FrameForm::RGB) {
        if (shape.image_bits > 8) {
            fill_rgb_triples(line, map, frame_line);
        } else {
            fill_palette_triples(line, map, shape.palette, frame_line);
        }
    } else if (shape.image_bits == 1) {
        // Chosen by the image's depth, not the form: a 1-bit shape of form GREY, which is reduced
        // by area, would get packed bits here.
        fill_bits(line, map, frame_line);
    } else if (shape.image_bits <= 8) {
        fill_indexed(line, map, shape.grey_map, frame_line);
    } else {
        fill_rgb(line, map, frame_line);
    }
}

// With halftone each colour's share is truncated before adding, otherwise only the sum is. The
// entry (50, 50, 5) gives 15 + 29 + 0 = 44 with it, and 45.05, so 45, without.
void fill_grey_map(const ImageInfo& info, bool halftone, uint8_t grey_map[256]) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* c = info.palette[i];
        grey_map[i] =
            halftone ? rgb_grey(c) : static_cast<uint8_t>(0.30 * c[0] + 0.59 * c[1] + 0.11 * c[2]);
    }
}

double frame_scale_ratio(const ImageInfo& info, uint16_t frame_width, uint16_t frame_height) {
    return frame_scale_ratio(info.width, info.height, frame_width, frame_height);
}

// The side that fits more tightly decides. For 800 x 600 in 400 x 400, 400/600 is more than
// 400/800, so the ratio is 800/400 = 2 and the picture takes 400 x 300. Below 1 the picture is
// enlarged. All four sides serve as divisors and must not be zero.
double frame_scale_ratio(uint32_t width, uint32_t height, uint16_t frame_width,
                         uint16_t frame_height) {
    double w = width, h = height, fw = frame_width, fh = frame_height;
    return fh / h > fw / w ? w / fw : h / fh;
}

// Rounding up can turn a last-bit difference into a whole pixel, so multiplying by the inverse is
// not interchangeable with dividing by the ratio.
uint16_t fitted_side(uint32_t side, double ratio) {
    return clamp_entry(std::ceil(side * (1.0 / ratio)));
}

bool has_colour(const ImageInfo& info) {
    if (info.bits_per_pixel > 8) {
        return true;
    }
    if (info.bits_per_pixel < 2) {
        return false;
    }
    // Looks only at entries the depth can index, 16 for 4 bits; colours left in the rest of the
    // palette do not count.
    for (uint32_t i = 0; i < (1u << info.bits_per_pixel); ++i) {
        const uint8_t* c = info.palette[i];
        if (c[0] != c[1] || c[1] != c[2]) {
            return true;
        }
    }
    return false;
}

FrameForm frame_form(const ImageInfo& info, const ShapeRule& rule, bool scaled,
                     uint16_t frame_width, uint16_t frame_height) {
    if (info.bits_per_pixel == 1) {
        // At a ratio of exactly 1 or below, no dots are averaged and the picture stays packed
        // bits.
        bool reduced =
            rule.area && scaled && frame_scale_ratio(info, frame_width, frame_height) > 1.0;
        return reduced ? FrameForm::GREY : FrameForm::BITS;
    }
    return rule.colour && has_colour(info) ? FrameForm::RGB : FrameForm::GREY;
}

// Ten columns take 2 bytes as bits, 30 as RGB and 10 as grey. An RGB width must be at most 21845
// for the product to fit 16 bits.
uint16_t frame_line_bytes(FrameForm form, uint16_t frame_width) {
    switch (form) {
        case FrameForm::BITS:
            return static_cast<uint16_t>((frame_width + 7) / 8);
        case FrameForm::RGB:
            return static_cast<uint16_t>(3 * frame_width);
        case FrameForm::GREY:
            break;
    }
    return frame_width;
}

FrameShape make_frame_shape(const ImageInfo& info, uint16_t frame_width, uint16_t frame_height,
                            const ShapeRule& rule, const uint8_t* grey_map,
                            const uint16_t* scale_table) {
    FrameShape shape;
    shape.image_width = info.width;
    shape.image_height = info.height;
    shape.image_bits = info.bits_per_pixel;
    shape.frame_width = frame_width;
    shape.frame_height = frame_height;
    // A scale table's presence is what marks the picture as scaled. The form has to be set before
    // line_bytes, which is worked out from it.
    shape.form = frame_form(info, rule, scale_table != nullptr, frame_width, frame_height);
    shape.line_bytes = frame_line_bytes(shape.form, frame_width);
    shape.grey_map = grey_map;
    shape.scale_table = scale_table;
    shape.area = rule.area && scale_table != nullptr;
    shape.palette = info.palette;
    return shape;
}

// Steps through the source by the ratio and truncates each position. For 800 x 600 in 400 x 400
// the columns are 0, 2, up to 798; the lines run 0, 2, up to 598, and the last 100 entries are
// NO_SOURCE_LINE. At ratio 0.5 positions repeat: 0, 0, 1, 1.
double fill_scale_table(const ImageInfo& info, uint16_t frame_width, uint16_t frame_height,
                        uint16_t* table) {
    double ratio = frame_scale_ratio(info, frame_width, frame_height);
    double h = info.height;
    double column = 0.0;
    for (uint32_t j = 0; j < frame_width; ++j) {
        table[j] = clamp_entry(column);
        column += ratio;
    }
    double line = 0.0;
    for (uint32_t r = 0; r < frame_height; ++r) {
        // The end mark is the largest 16-bit value, which keeps the entries in rising order for
        // the binary search. Columns get no mark and are checked against the image width instead.
        table[frame_width + r] = line >= h ? NO_SOURCE_LINE : clamp_entry(line);
        line += ratio;
    }
    return ratio;
}

// The result points into lists, so lists must live as long as the needs are in use.
const FrameNeeds* describe_needs(const FrameShape& shape, NeedLists& lists) {
    // The lists hold MAX_FRAME_SIDE entries each, so a longer side is turned away before anything
    // is written.
    if (shape.frame_width > MAX_FRAME_SIDE || shape.frame_height > MAX_FRAME_SIDE) {
        return nullptr;
    }
    FrameNeeds& needs = lists.needs;
    needs.columns = lists.columns;
    needs.lines = lists.lines;
    if (shape.scale_table != nullptr) {
        needs.column_count = distinct_entries(shape.scale_table, shape.frame_width,
                                              shape.image_width, lists.columns);
        needs.line_count = distinct_entries(shape.scale_table + shape.frame_width,
                                            shape.frame_height, shape.image_height, lists.lines);
    } else {
        needs.column_count = middle_range(shape.image_width, shape.frame_width, lists.columns);
        needs.line_count = middle_range(shape.image_height, shape.frame_height, lists.lines);
    }
    return &needs;
}

}  // namespace pxr
