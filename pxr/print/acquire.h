// Image acquisition: decode a file through its format module into the line store, cropped or
// scaled to the frame and turned to grey.
#pragma once

#include <cstdint>

#include "pxr/print/frame_shape.h"
#include "pxr/services/format_module.h"

namespace pxr {

// Outcomes of acquire_image before decoding; otherwise the result of read_image. A picture
// whose header changed between the query and the read is a format error too: acquire_image
// has then given the line store back itself.
constexpr int ACQUIRE_NO_MODULE = -1;
constexpr int ACQUIRE_FORMAT_ERROR = -2;
constexpr int ACQUIRE_NO_MEMORY = -3;

extern ImageInfo image_info;
extern uint16_t image_width, image_height, image_bits;
// The file's own colour depth for the label (the module's colour_bits, else image_bits).
extern uint16_t image_colour_bits;
extern uint8_t grey_map[256];
extern uint8_t* frame_line;    // far block, or null
extern uint16_t* scale_table;  // far block, or null
extern double scale_ratio;
extern uint16_t lines_delivered;

struct FileEntry;
int acquire_image(const FileEntry& entry);
void build_grey_map(const ImageInfo& info);
uint16_t* build_scale_table(const ImageInfo& info);
uint16_t accept_line(const uint8_t* line, uint16_t index);
void fit_image_size(ImageInfo& info);

}  // namespace pxr
