// How a decoded image line becomes frame lines: cropped to the frame's middle, or scaled from
// a table of source positions, and turned into grey levels (packed bits stay packed bits).
// Acquisition uses it for the line store on the main thread, the read-ahead for pictures in
// host memory on worker threads; these are plain functions over the records they are given.
#pragma once

#include <cstdint>

#include "module_api/module_interface.h"

namespace pxr {

constexpr uint16_t NO_SOURCE_LINE = 0xFFFF;
// The longest frame side for which the frame's needs are named to the module.
constexpr uint32_t MAX_FRAME_SIDE = 4096;

struct FrameShape {
    uint16_t image_width, image_height, image_bits;  // as the module reported them
    uint16_t frame_width, frame_height;
    uint16_t line_bytes;          // of a frame line: (frame_width + 7) / 8 for 1 bit
    const uint8_t* grey_map;      // 256 grey levels, for 2 to 8 bits per pixel
    const uint16_t* scale_table;  // frame_width + frame_height entries, or null: cropped
};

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
