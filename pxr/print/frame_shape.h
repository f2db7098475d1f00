// How a decoded image line becomes frame lines: cropped to the frame's middle, or scaled from
// a table of source positions, and turned into grey levels (packed bits stay packed bits).
// Acquisition uses it for the line store on the main thread, the read-ahead for pictures in
// host memory on worker threads; these are plain functions over the records they are given.
#pragma once

#include <cstdint>

#include "module_api/module_interface.h"

namespace pxr {

constexpr uint16_t NO_SOURCE_LINE = 0xFFFF;

// The grey of an RGB pixel: red x 30 / 100 + green x 59 / 100 + blue x 11 / 100, each quotient
// truncated on its own (white gives 254), by table.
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

inline constexpr GreyShares GREY_SHARES = make_grey_shares();

inline uint8_t rgb_grey(const uint8_t* rgb) {
    return static_cast<uint8_t>(GREY_SHARES.red[rgb[0]] + GREY_SHARES.green[rgb[1]] +
                                GREY_SHARES.blue[rgb[2]]);
}
// The longest frame side for which the frame's needs are named to the module.
constexpr uint32_t MAX_FRAME_SIDE = 4096;

// The pixels of the frame lines.
enum class FrameForm : uint8_t {
    BITS,  // packed bits, set = white: 1-bit pictures
    GREY,  // a grey level a pixel
    RGB,   // red, green and blue a pixel: colour pictures kept in colour
};

struct FrameShape {
    uint16_t image_width, image_height, image_bits;  // as the module reported them
    uint16_t frame_width, frame_height;
    uint16_t line_bytes;          // of a frame line (frame_line_bytes)
    const uint8_t* grey_map;      // 256 grey levels, for 2 to 8 bits per pixel
    const uint16_t* scale_table;  // frame_width + frame_height entries, or null: cropped
    FrameForm form;
    bool area;                    // scaled by area (area_scale.h) rather than from the table
    const uint8_t (*palette)[3];  // the palette of 2 to 8 bits, for RGB lines
};

// How the frame lines of the run's pictures are made, besides the frame: scaled pictures by
// area, colour pictures in colour.
struct ShapeRule {
    bool area = false;
    bool colour = false;
};

// True for 24-bit pictures and for palettes (of 2 to 8 bits) with an entry that is not grey.
bool has_colour(const ImageInfo& info);
// The form of a picture's frame lines: RGB for a colour picture when the rule keeps colour;
// packed bits for a 1-bit picture, unless it is reduced by area (the mean of its dots is
// grey); grey otherwise. `scaled`: fitted to the frame from a scale table.
FrameForm frame_form(const ImageInfo& info, const ShapeRule& rule, bool scaled,
                     uint16_t frame_width, uint16_t frame_height);
uint16_t frame_line_bytes(FrameForm form, uint16_t frame_width);
// The shape of a picture for the frame by the rule, with its tables (the scale table or null);
// the same for the file's turn and for a read-ahead worker.
FrameShape make_frame_shape(const ImageInfo& info, uint16_t frame_width, uint16_t frame_height,
                            const ShapeRule& rule, const uint8_t* grey_map,
                            const uint16_t* scale_table);

// The frame lines [first, end) that show image line `index`; empty when none does.
struct FrameRun {
    uint32_t first, end;
};
FrameRun frame_lines_showing(const FrameShape& shape, uint16_t index);

// Writes the frame line (line_bytes) that shows the image line; columns past the image stay
// white.
void shape_frame_line(const FrameShape& shape, const uint8_t* line, uint8_t* frame_line);

// The grey level of each palette entry; halftone: the printer's own halftoning.
void fill_grey_map(const ImageInfo& info, bool halftone, uint8_t grey_map[256]);
// Source pixels per frame pixel when fitting the image to the frame: the larger of w / FW and
// h / FH.
double frame_scale_ratio(const ImageInfo& info, uint16_t frame_width, uint16_t frame_height);
double frame_scale_ratio(uint32_t width, uint32_t height, uint16_t frame_width,
                         uint16_t frame_height);
// A side of the fitted picture as printed: the side divided by the ratio, rounded up (as
// fit_image_size makes it), at most 65535.
uint16_t fitted_side(uint32_t side, double ratio);
// Fills the frame_width + frame_height entries of a scale table; returns the scale ratio.
double fill_scale_table(const ImageInfo& info, uint16_t frame_width, uint16_t frame_height,
                        uint16_t* table);

// The image columns and lines that the frame shows, for a module that holds its picture.
struct NeedLists {
    uint16_t columns[MAX_FRAME_SIDE];
    uint16_t lines[MAX_FRAME_SIDE];
    FrameNeeds needs;
};
// Null when the frame is too large to name them (every pixel, then).
const FrameNeeds* describe_needs(const FrameShape& shape, NeedLists& lists);

}  // namespace pxr
