// Page layout: frame size, frame grid, page state, picture output and page ends.
#pragma once

#include <cstdint>

#include "pxr/print/format_module.h"

namespace pxr {

constexpr int MAX_FRAMES = 18;
constexpr double DOTS_PER_POINT = 4.16;

extern uint16_t frame_width, frame_height;
extern uint16_t frames_per_page;
extern uint16_t frame_positions[MAX_FRAMES][2];
extern uint16_t page_number, images_printed, frame_index, page_has_content;

void set_frame_size();  // from orientation
void layout_frames();
uint16_t output_picture(ImageInfo& info, const char* file_name, uint16_t total);
void end_page(int wait);

}  // namespace pxr
